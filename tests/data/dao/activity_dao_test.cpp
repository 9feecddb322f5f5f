/*
 * Tests the activity journal's data-access object. ActivityDaoTest writes entries through
 * ActivityDao::insertActivity itself, and labels reduces a result to sorted labels so the checks
 * do not depend on row order. The first test places entries around a one-day period and checks
 * that the watched list and the watched count agree on which entries are in. It then checks that
 * soft-deleting a user drops that user's entries from both. The second test checks that a missing
 * date is filled in on storage, and that an entry without a label or without a user is refused.
 */
#include "data/dao/activity_dao.h"

#include "dao_fixture.h"

using namespace quelmo;

namespace {

class ActivityDaoTest : public test::DaoTest
{
protected:
    static void entry(const QString &label, const QString &userId, const std::optional<QDateTime> &date)
    {
        // The insert is awaited, so the row exists before the next line runs. A nullopt date
        // leaves the date for the store to fill, which the second test relies on.
        test::await(
            ActivityDao::insertActivity(ActivityModel{.label = label, .date = date, .userId = userId}));
    }
};

QStringList labels(const QList<ActivityModel> &entries)
{
    // A missing label becomes an empty string, and sorting makes the comparison independent of the
    // order the query returns rows in.
    QStringList out;
    for (const ActivityModel &e : entries)
        out.append(e.label.value_or(QString()));
    out.sort();
    return out;
}

} // namespace

TEST_F(ActivityDaoTest, hotelJournalTakesTheHotelOfTheUserAndAHalfOpenPeriod)
{
    const QString hotel = seedHotel(QStringLiteral("Lac"), seedGroup());
    const QString awa = seedUser(QStringLiteral("awa@example.org"), hotel);
    const QString ali = seedUser(QStringLiteral("ali@example.org"), hotel);
    const QString elsewhere = seedUser(QStringLiteral("x@example.org"), QStringLiteral("other-hotel"));
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 0));
    // The period is half-open: from 00:00 on 1 March up to, but not including, 00:00 on 2 March.
    const QDateTime to = from.addDays(1);
    // Three of these seven entries are in the period for live users of the hotel: b on the opening
    // bound, c just before the closing bound, and f of the second user. Entry a is one second
    // early, d sits on the excluded closing bound, e belongs to a user of another hotel, and g is
    // soft-deleted below.
    entry(QStringLiteral("a_before"), awa, from.addSecs(-1));
    entry(QStringLiteral("b_at_from"), awa, from);
    entry(QStringLiteral("c_last_fraction"), awa, to.addMSecs(-100)); // 23:59:59.900: stored as 23:59:59
    entry(QStringLiteral("d_at_to"), awa, to);
    entry(QStringLiteral("e_other_hotel"), elsewhere, from.addSecs(60));
    entry(QStringLiteral("f_ali"), ali, from.addSecs(60));
    entry(QStringLiteral("g_deleted"), awa, from.addSecs(120));
    job([](sql::Connection &c) {
        // Marks g deleted by a direct update, so only the data-access object's own deletedAt
        // filter keeps it out of the results.
        return update(c, ActivitiesCompanion{.deletedAt = Value(QDateTime::fromSecsSinceEpoch(1'700'000'000))},
                      col(&Activity::label).eq(QStringLiteral("g_deleted")));
    });
    const ActivityFilter day{.from = from, .to = to};

    test::Watcher<QList<ActivityModel>> today(ActivityDao::watchByHotelId(hotel, day));
    // The count of the same entries, read by SQLite alone, follows the same writes.
    test::Watcher<qint64> counted(ActivityDao::watchCountByHotelId(hotel, day));
    EXPECT_EQ(counted.latest(), 3);
    // With no period the count is 5: every entry except e, which is of another hotel, and g, which
    // is deleted.
    EXPECT_EQ(test::firstValue(ActivityDao::watchCountByHotelId(hotel, std::nullopt)), 5);
    EXPECT_EQ(labels(today.latest()),
              (QStringList{QStringLiteral("b_at_from"), QStringLiteral("c_last_fraction"),
                           QStringLiteral("f_ali")}));
    EXPECT_EQ(today.latest().front().user->email, QStringLiteral("awa@example.org"));
    EXPECT_EQ(labels(test::firstValue(ActivityDao::watchByHotelId(hotel, std::nullopt))).size(), 5);

    softDelete<User>(ali);
    // No new query is made: the predicate waits until the running watch pushes a list of two, once
    // f's user is deleted.
    EXPECT_EQ(labels(today.latest([](const QList<ActivityModel> &l) { return l.size() == 2; })),
              (QStringList{QStringLiteral("b_at_from"), QStringLiteral("c_last_fraction")}));
    EXPECT_EQ(counted.latest([](qint64 n) { return n == 2; }), 2);
}

TEST_F(ActivityDaoTest, entryWithoutDateIsStoredAtTheCurrentTimeAndOneWithoutUserIsRefused)
{
    // No user u1 is seeded, yet the insert succeeds.
    entry(QStringLiteral("client_created"), QStringLiteral("u1"), std::nullopt);
    const QList<ActivityModel> stored = test::await(ActivityDao::getUnsyncedActivities());
    ASSERT_EQ(stored.size(), 1);
    ASSERT_TRUE(stored.front().date.has_value());
    EXPECT_EQ(stored.front().date, stored.front().createdAt) << "both take the database's current time";

    EXPECT_THROW(
        test::await(ActivityDao::insertActivity(ActivityModel{.label = QStringLiteral("client_created")})),
        InvalidDataException);
    // Both refused inserts wrote nothing, so only the first row is in the table.
    EXPECT_THROW(test::await(ActivityDao::insertActivity(ActivityModel{.userId = QStringLiteral("u1")})),
                 InvalidDataException);
    EXPECT_EQ(count(QStringLiteral("activities")), 1);
}
