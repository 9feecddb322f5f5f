/*
 * Checks the activity journal: UserActivity::fromTranslate turns stored activity codes into
 * English or French labels, and the AuditAndLogsPage lists and counts journal entries. The
 * JournalPageTest fixture stores a local user, seeds hotels and pins the app clock to a fixed
 * moment through a ManualClock override. Each test writes activity rows straight into the database
 * with entry, then shows the page and waits for its rows and counters. The last test moves the
 * manual clock past midnight and calls DayClock::check so the page recounts for the new day.
 */
#include "ui/pages/journal/audit_and_logs_page.h"
#include "ui/pages/journal/user_activity.h"
#include "ui/pages/settings_pages_fixture.h"
#include "platform/clock.h"
#include "platform/day_clock.h"

#include <QListView>

using namespace quelmo;

namespace {

TEST(UserActivity, translatesKnownCodesExactlyAndShowsOthersAsStored)
{
    // Each code is checked against both tables, so a label that is correct in one language but
    // missing in the other still fails.
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &fr = lookupAppLocalizations(QStringLiteral("fr"));
    struct Case
    {
        const char *code;
        const char *english;
        const char *french;
    };
    const Case cases[] = {
        {"reservation_created", "Reservation created", "Réservation créée"},
        {"room_amenity_deleted", "Room amenity removed", "Équipement de chambre supprimé"},
        {"hotel_updated", "Hotel updated", "Hôtel mis à jour"},
        {"task_deleted", "Task deleted", "Tâche supprimée"},
        {"user_created", "User added", "Utilisateur ajouté"},
        // Not in the table: as stored, case and underscores included.
        {"ROOM_CREATED", "ROOM_CREATED", "ROOM_CREATED"},
        {"room created", "room created", "room created"},
        {"checkin_done", "checkin_done", "checkin_done"},
        {"", "", ""},
    };
    // Streaming the raw code into each expectation names the failing case, which matters most for
    // the empty code.
    for (const Case &c : cases) {
        // Only exact matches are translated: a different case, spaces instead of underscores, an
        // unknown code and the empty string all come back unchanged.
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(UserActivity::fromTranslate(en, code), QString::fromUtf8(c.english)) << c.code;
        EXPECT_EQ(UserActivity::fromTranslate(fr, code), QString::fromUtf8(c.french)) << c.code;
    }
}

class JournalPageTest : public test::SettingsPagesTest
{
protected:
    // The base SetUp runs first, so the user row and hotels go into the database it prepares.
    void SetUp() override
    {
        SettingsPagesTest::SetUp();
        // The activity rows written by entry point at this user id, and the page shows this user's
        // name and role on every row.
        insertLocalUser(awaId, awaEmail, QStringLiteral("$2a$04$unused"));
        seedHotels();
    }

    // Writes one activity row with the given code, timestamp and user through a database job,
    // without going through the page.
    static void entry(const QString &code, const QDateTime &date, const QString &userId)
    {
        job([=](sql::Connection &c) {
            return insert(
                c, ActivitiesCompanion{.label = Value(code), .date = Value(date), .userId = Value(userId)});
        });
    }

    // Wednesday 16 December 2026, 15:30.
    const QDateTime now{QDate(2026, 12, 16), QTime(15, 30)};
    // Members are built in the order they are declared: now, then the manual clock that starts
    // from it, then the override that installs that clock. Reordering them would build the clock
    // or the override from a member not yet built.
    ManualClock clock{now};
    ScopedClockOverride clockOverride{clock};
};

// Entries sit at today 00:00, yesterday 23:59, tomorrow 00:00 and 1 February, so only the first
// falls inside today's midnight-to-midnight window and the count reads "01". The other three show
// that both edges are excluded and that an older date is not counted.
TEST_F(JournalPageTest, listsEveryEntryWithWhoWhatAndWhenAndCountsTodaysFromMidnightToMidnight)
{
    const QDate day = now.date();
    entry(QStringLiteral("room_created"), QDateTime(day, QTime(0, 0)), awaId); // today, first instant
    entry(QStringLiteral("client_updated"), QDateTime(day.addDays(-1), QTime(23, 59)), awaId);
    entry(QStringLiteral("Payment_Created"), QDateTime(day.addDays(1), QTime(0, 0)), awaId); // tomorrow
    entry(QStringLiteral("hotel_updated"), QDateTime(QDate(2026, 2, 1), QTime(9, 5)), awaId);

    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        auto *page = show(new AuditAndLogsPage);
        // Both values are checked in the same wait, so neither is read before the other is ready.
        ASSERT_TRUE(until(
            [&] { return page->rows().size() == 4 && page->actionsTodayText() == QStringLiteral("01"); }));
        EXPECT_EQ(page->actionsTodayText(), QStringLiteral("01"));
        EXPECT_EQ(page->activeUsersText(), QStringLiteral("01"));
        // The last-backup text matches the pinned clock's time, 15:30.
        EXPECT_EQ(page->lastBackupText(), QStringLiteral("15:30"));

        const QList<JournalRow> rows = page->rows();
        ASSERT_EQ(rows.size(), 4);
        QStringList actions;
        for (const JournalRow &row : rows) {
            EXPECT_EQ(row.userName, QStringLiteral("Local ") + awaId);
            EXPECT_EQ(row.userRole,
                      loc->isFrench() ? QStringLiteral("Réception") : QStringLiteral("Reception"));
            actions.append(row.action);
        }
        EXPECT_TRUE(actions.contains(loc->pick(u"Chambre ajoutée", u"Room added")));
        // This code is not in the table, so it is listed as stored, with its capitals.
        EXPECT_TRUE(actions.contains(QStringLiteral("Payment_Created")));
        const auto february = std::find_if(rows.begin(), rows.end(), [loc](const JournalRow &row) {
            return row.action == loc->pick(u"Hôtel mis à jour", u"Hotel updated");
        });
        ASSERT_NE(february, rows.end());
        // The same February entry formats day-first with padded fields in French and month-first
        // without padding in English. Both forms keep a 24-hour time.
        EXPECT_EQ(february->date, loc->pick(u"01/02/2026 09:05", u"2/1/2026 09:05"));
        EXPECT_EQ(page->listView()->model()->rowCount(), 4);
        // Dropping the window destroys the page, so the next locale's pass builds a fresh page
        // under that locale.
        window.reset();
    }
}

// The page starts empty with a zero count shown as "00". An entry written a minute before the
// pinned time, 15:29 today, then appears without reopening the page, and the count becomes "01".
TEST_F(JournalPageTest, followsNewEntriesWhileShown)
{
    auto *page = show(new AuditAndLogsPage);
    ASSERT_TRUE(
        until([&] { return !page->isLoading() && page->actionsTodayText() == QStringLiteral("00"); }));
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_EQ(page->actionsTodayText(), QStringLiteral("00"));
    entry(QStringLiteral("task_created"), now.addSecs(-60), awaId);
    ASSERT_TRUE(
        until([&] { return page->rows().size() == 1 && page->actionsTodayText() == QStringLiteral("01"); }));
    ASSERT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->rows().front().action, QStringLiteral("Task added"));
    EXPECT_EQ(page->actionsTodayText(), QStringLiteral("01"));
}

// Left open across midnight, "Actions today" counts the new day's entries.
TEST_F(JournalPageTest, actionsTodayMovesToTheNewDayAtMidnight)
{
    // Two entries fall on the pinned day and one at 00:00 the next day. At 23:59 the count is 2.
    // After the clock moves to 00:00:01 the next day, only the task entry counts, so the count is
    // 1.
    const QDate day = now.date();
    entry(QStringLiteral("room_created"), QDateTime(day, QTime(10, 0)), awaId);
    entry(QStringLiteral("room_updated"), QDateTime(day, QTime(11, 0)), awaId);
    entry(QStringLiteral("task_created"), QDateTime(day.addDays(1), QTime(0, 0)), awaId);
    clock.set(QDateTime(day, QTime(23, 59)));
    // The check runs before the page is built, so the day clock takes the overridden day as today.
    DayClock::instance().check();
    auto *page = show(new AuditAndLogsPage);
    ASSERT_TRUE(until([&] { return page->actionsTodayText() == QStringLiteral("02"); }));

    clock.set(QDateTime(day.addDays(1), QTime(0, 0, 1)));
    // Moving the manual clock alone does not change the day seen by the page. This check after the
    // move is what passes the new day on.
    DayClock::instance().check();
    EXPECT_TRUE(until([&] { return page->actionsTodayText() == QStringLiteral("01"); }))
        << page->actionsTodayText().toStdString();
    // The list itself is not filtered by day: all three entries stay listed.
    EXPECT_EQ(page->rows().size(), 3);
}

} // namespace
