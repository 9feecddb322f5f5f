// The takings per hotel and local day that triggers keep beside the payments, and the figures
// read from them.

#include "data/dao/payment_dao.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"
#include "platform/local_zone.h"
#include "dao_fixture.h"
#include "support/scoped_time_zone.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>

using namespace quelmo;

namespace {

// A hotel's day (its local day number) and what it took: the total and the number of payments.
using Key = std::pair<QString, qint64>;
using Sums = std::map<Key, std::pair<double, qint64>>;

QDateTime at(int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute, second));
}

class TakingsTest : public test::SeededDaoTest
{
protected:
    void SetUp() override
    {
        SeededDaoTest::SetUp();
        m_other = seedHotel(QStringLiteral("Hôtel de la Plage"), m_group);
        m_room2 = seedRoom(QStringLiteral("102"), m_hotel);
        m_otherRoom = seedRoom(QStringLiteral("201"), m_other);
        m_client = seedClient(QStringLiteral("CNI-1"), m_group);
        m_guest = seedClient(QStringLiteral("CNI-2"), m_group);
        m_stay = seedReservation(QStringLiteral("25-AAAA-1"), m_client, m_room);
        m_stay2 = seedReservation(QStringLiteral("25-AAAA-2"), m_guest, m_room2);
        m_otherStay = seedReservation(QStringLiteral("25-AAAA-3"), m_client, m_otherRoom);
        m_method = seedMethod();
    }

    // The kept sums, as stored.
    static Sums kept()
    {
        return job([](sql::Connection &c) {
            Sums sums;
            c.forEach(QStringLiteral("SELECT hotel_id, day, amount, payments FROM takings_by_day"), {},
                      [&](const sql::Row &row) {
                          sums[{row[0].toText(), row[1].toInt64()}] = {row[2].toDouble(), row[3].toInt64()};
                      });
            return sums;
        });
    }

    // The same sums straight from the payments: each live payment whose stay, room and client are
    // live, for the hotel of the room, its amount counted 0 when not finite.
    static Sums straight()
    {
        return job([](sql::Connection &c) {
            Sums sums;
            c.forEach(
                QStringLiteral("SELECT m.hotel_id, p.date, p.amount FROM payments p "
                               "JOIN reservations r ON r.id = p.reservation_id "
                               "JOIN rooms m ON m.id = r.room_id JOIN clients c ON c.id = r.client_id "
                               "WHERE p.deleted_at IS NULL AND r.deleted_at IS NULL "
                               "AND m.deleted_at IS NULL AND c.deleted_at IS NULL"),
                {}, [&](const sql::Row &row) {
                    auto &[amount, count] = sums[{row[0].toText(), LocalZone::localDay(row[1].toInt64())}];
                    const double value = row[2].toDouble();
                    amount += std::isfinite(value) ? value : 0.0;
                    ++count;
                });
            return sums;
        });
    }

    // Runs a statement of SQL with its values.
    static void exec(const QString &statement, std::vector<sql::Value> params = {})
    {
        job([=](sql::Connection &c) { c.execute(statement, params); });
    }

    QString m_other, m_room2, m_otherRoom, m_client, m_guest, m_stay, m_stay2, m_otherStay, m_method;
};

} // namespace

// Whoever writes - a payment, a stay, a room or a client, added, edited, deleted or restored -
// the kept sums are those of the payments themselves, no emptied day left behind.
TEST_F(TakingsTest, theKeptSumsFollowEveryWriteOfThePaymentsStaysRoomsAndClients)
{
    const QString first = seedPayment(m_stay, m_method, 1000, at(3, 2, 9));
    seedPayment(m_stay, m_method, 250.5, at(3, 2, 23, 59, 59));
    seedPayment(m_stay2, m_method, 4000, at(3, 3, 0));
    seedPayment(m_otherStay, m_method, 75.25, at(3, 2, 10));
    const QString moved = seedPayment(m_stay2, m_method, 600, at(3, 4, 18));
    ASSERT_EQ(kept(), straight());
    ASSERT_EQ(kept().size(), 4u);

    const QString stamp = QStringLiteral("1700000000");
    struct Case
    {
        const char *name;
        std::function<void()> write;
        bool changes; // the sums are not what they were
    };
    const Case cases[] = {
        {"a payment added", [&] { seedPayment(m_stay, m_method, 125, at(3, 5, 8)); }, true},
        {"an amount edited",
         [&] { exec(QStringLiteral("UPDATE payments SET amount = 1500 WHERE id = ?"), {first}); }, true},
        {"a date moved to another day",
         [&] {
             exec(QStringLiteral("UPDATE payments SET date = ? WHERE id = ?"),
                  {sql::Value(at(3, 6, 7)), moved});
         },
         true},
        {"a payment moved to another hotel's stay",
         [&] {
             exec(QStringLiteral("UPDATE payments SET reservation_id = ? WHERE id = ?"),
                  {m_otherStay, moved});
         },
         true},
        {"a payment deleted",
         [&] {
             exec(QStringLiteral("UPDATE payments SET deleted_at = %1 WHERE id = ?").arg(stamp), {first});
         },
         true},
        {"a deleted payment edited",
         [&] {
             exec(QStringLiteral("UPDATE payments SET amount = 9, deleted_at = 1 WHERE id = ?"), {first});
         },
         false},
        {"a payment restored",
         [&] { exec(QStringLiteral("UPDATE payments SET deleted_at = NULL WHERE id = ?"), {first}); }, true},
        {"an infinite amount (a day with a payment, counted 0)",
         [&] { seedPayment(m_stay, m_method, std::numeric_limits<double>::infinity(), at(3, 20, 12)); },
         true},
        {"a change of method only",
         [&] { exec(QStringLiteral("UPDATE payments SET payment_method_id = 'x'")); }, false},
        {"a stay deleted", [&] { softDelete<Reservation>(m_stay); }, true},
        {"a stay restored",
         [&] { exec(QStringLiteral("UPDATE reservations SET deleted_at = NULL WHERE id = ?"), {m_stay}); },
         true},
        {"a stay moved to another hotel's room",
         [&] {
             exec(QStringLiteral("UPDATE reservations SET room_id = ? WHERE id = ?"), {m_otherRoom, m_stay2});
         },
         true},
        {"a stay given a deleted client",
         [&] {
             const QString gone = seedClient(QStringLiteral("CNI-9"), m_group);
             softDelete<Client>(gone);
             exec(QStringLiteral("UPDATE reservations SET client_id = ? WHERE id = ?"), {gone, m_stay2});
         },
         true},
        {"a stay's status changed",
         [&] { exec(QStringLiteral("UPDATE reservations SET stay_status = 'checkedIn'")); }, false},
        {"a room deleted", [&] { softDelete<Room>(m_room); }, true},
        {"a room restored",
         [&] { exec(QStringLiteral("UPDATE rooms SET deleted_at = NULL WHERE id = ?"), {m_room}); }, true},
        {"a room moved to another hotel",
         [&] {
             exec(QStringLiteral("UPDATE rooms SET hotel_id = ? WHERE id = ?"), {m_other, m_room});
         },
         true},
        {"a client deleted", [&] { softDelete<Client>(m_client); }, true},
        {"a client restored",
         [&] { exec(QStringLiteral("UPDATE clients SET deleted_at = NULL WHERE id = ?"), {m_client}); },
         true},
        {"a payment stored before its stay",
         [&] { seedPayment(QStringLiteral("late-stay"), m_method, 333, at(3, 7, 11)); }, false},
        {"then its stay",
         [&] {
             exec(QStringLiteral("INSERT INTO reservations (id, reference, check_in, check_out, stay_status, "
                                 "payment_status, is_cancelled, client_id, room_id) VALUES ('late-stay', "
                                 "'25-AAAA-4', 1, 2, 'expected', 'pending', 0, ?, ?)"),
                  {m_guest, m_room});
         },
         true},
        {"a payment removed for good",
         [&] { exec(QStringLiteral("DELETE FROM payments WHERE id = ?"), {first}); }, true},
        {"a stay removed for good",
         [&] { exec(QStringLiteral("DELETE FROM reservations WHERE id = 'late-stay'")); }, true},
        {"a room removed for good",
         [&] { exec(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {m_otherRoom}); }, true},
        {"a client removed for good",
         [&] { exec(QStringLiteral("DELETE FROM clients WHERE id = ?"), {m_client}); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Sums before = kept();
        c.write();
        const Sums after = kept();
        EXPECT_EQ(after, straight());
        EXPECT_EQ(after != before, c.changes);
    }
    EXPECT_TRUE(kept().empty()) << "nothing counts any more";
}

namespace {

// The zone is set before the database opens, so that the sums are keyed in it.
class TakingsInParisTest : public TakingsTest
{
protected:
    test::ScopedTimeZone m_paris{"Europe/Paris"};
};

struct Paid
{
    QDateTime date;
    double amount;
};

// What the reads must give for [start, end] over `paid`, all of one hotel: the sums per day or
// month before the end and up to it, and the best of the latter.
QHash<qint64, PeriodRevenue> expectedSums(const std::vector<Paid> &paid, const QDateTime &start,
                                          const QDateTime &end, bool byDay)
{
    QHash<qint64, PeriodRevenue> sums;
    for (const Paid &p : paid) {
        if (p.date < start || p.date > end)
            continue;
        const qint64 secs = p.date.toSecsSinceEpoch();
        const QDate date = LocalZone::localDate(secs);
        PeriodRevenue &sum =
            sums[byDay ? LocalZone::localDay(secs) : qint64(date.year()) * 12 + date.month() - 1];
        if (p.date < end)
            sum.halfOpen += p.amount;
        sum.closed += p.amount;
    }
    return sums;
}

double expectedTotal(const std::vector<Paid> &paid, const std::optional<QDateTime> &start,
                     const std::optional<QDateTime> &end)
{
    double total = 0;
    for (const Paid &p : paid)
        if ((!start || p.date >= *start) && (!end || p.date < *end))
            total += p.amount;
    return total;
}

} // namespace

// Periods of every shape - whole days, a part of a day at either end, within one day, days of 23
// and 25 hours, a closed end on a payment - give the payments' own sums, read from the kept days
// and from the payments for the parts; and the same once the zone changes under a running
// application (the sums keyed in the former one are then passed over).
TEST_F(TakingsInParisTest, everyPeriodGivesThePaymentsOwnSums)
{
    // Instants, which stay the same when the zone changes (a local date-time would not).
    const auto paris = [](int y, int mo, int d, int h, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toUTC();
    };
    std::vector<Paid> paid{
        {paris(2024, 12, 31, 23, 59, 59), 1},
        {paris(2025, 3, 29, 23, 59, 59), 2},
        {paris(2025, 3, 30, 0), 4},
        {paris(2025, 3, 30, 1, 30), 8},
        {paris(2025, 3, 30, 3, 30), 16},
        {paris(2025, 3, 30, 23), 32},
        {paris(2025, 3, 31, 0), 64},
        {paris(2025, 3, 31, 12), 128},
        {paris(2025, 4, 1, 0, 0, 1), 256},
        {paris(2025, 6, 15, 12), 512},
        {paris(2025, 10, 26, 0, 30), 1024},
        {paris(2025, 10, 26, 2, 30), 2048},
        {paris(2025, 10, 26, 23, 59), 4096},
        {paris(2025, 10, 27, 0), 8192},
        {paris(2025, 12, 31, 23, 59, 59), 0.5},
        {paris(2026, 1, 1, 0), 0.25},
    };
    for (const Paid &p : paid)
        seedPayment(m_stay, m_method, p.amount, p.date);
    // Another hotel's payment on the same days counts for that hotel only.
    seedPayment(m_otherStay, m_method, 1e6, paris(2025, 3, 30, 12));
    EXPECT_TRUE(job([](sql::Connection &c) { return takings::keyedInLocalZone(c); }));

    const std::pair<QDateTime, QDateTime> periods[] = {
        {paris(2025, 3, 24, 0), paris(2025, 3, 31, 0)},       // a week, a payment at its end
        {paris(2025, 1, 1, 0), paris(2026, 1, 1, 0)},         // a year
        {paris(2025, 3, 29, 12), paris(2025, 4, 1, 0, 0, 1)}, // a part of a day at both ends
        {paris(2025, 3, 30, 1), paris(2025, 3, 30, 23)},      // within one day, ending on a payment
        {paris(2025, 3, 30, 0), paris(2025, 3, 30, 0).addSecs(24 * 3600)}, // 24 hours of a 23-hour day
        {paris(2025, 10, 26, 0), paris(2025, 10, 27, 0)},                  // a day of 25 hours
        {paris(2025, 3, 30, 0, 0, 1), paris(2025, 10, 27, 0)},             // a second after midnight
        {paris(2024, 12, 1, 0), paris(2026, 2, 1, 0)},                     // across years
        {paris(2025, 3, 24, 0), paris(2025, 3, 29, 23, 59, 59)}, // to a last second, a payment at it
        {paris(2025, 3, 29, 0), paris(2025, 3, 29, 23, 59, 59)}, // one whole day, so given
        {paris(2025, 1, 1, 0), paris(2025, 12, 31, 23, 59, 59)}, // a year as the dashboard gives it
    };
    const auto check = [&] {
        for (const auto &[start, end] : periods) {
            SCOPED_TRACE((start.toString(Qt::ISODate) + u' ' + end.toString(Qt::ISODate)).toStdString());
            for (const bool byDay : {true, false}) {
                SCOPED_TRACE(byDay ? "by day" : "by month");
                const QHash<qint64, PeriodRevenue> expected = expectedSums(paid, start, end, byDay);
                EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByPeriod(m_hotel, start, end, byDay)),
                          expected);
                std::optional<double> best;
                for (const PeriodRevenue &sum : expected)
                    best = std::max(best.value_or(sum.closed), sum.closed);
                EXPECT_EQ(test::firstValue(PaymentDao::watchMaxRevenueByHotelId(m_hotel, start, end, byDay)),
                          best);
            }
            for (const auto &[from, to] : {std::pair{std::optional(start), std::optional(end)},
                                           std::pair{std::optional(start), std::optional<QDateTime>()},
                                           std::pair{std::optional<QDateTime>(), std::optional(end)}})
                EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByHotelId(m_hotel, from, to)),
                          expectedTotal(paid, from, to));
        }
        EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByHotelId(m_hotel, std::nullopt, std::nullopt)),
                  expectedTotal(paid, std::nullopt, std::nullopt));
    };
    check();

    // Three hours ahead of UTC, all year: other days for the payments near midnight.
    test::ScopedTimeZone moved("QLM-3");
    EXPECT_FALSE(job([](sql::Connection &c) { return takings::keyedInLocalZone(c); }));
    check();
}

// The figures' watches read the kept days and, for the parts of days at a period's ends, the
// payments, yet watch the kept days only: every write that may change either writes them too, so
// each open figure follows a payment inside a part of a day, a stay moved away, a room or a
// client deleted.
TEST_F(TakingsTest, theFiguresFollowEveryWriteThatChangesThem)
{
    const QDateTime start = at(3, 2, 12), end = at(3, 9, 12); // a part of a day at each end
    seedPayment(m_stay, m_method, 100, at(3, 5, 10));
    test::Watcher<double> total(PaymentDao::watchRevenueByHotelId(m_hotel, start, end));
    test::Watcher<QHash<qint64, PeriodRevenue>> byDay(
        PaymentDao::watchRevenueByPeriod(m_hotel, start, end, true));
    test::Watcher<std::optional<double>> best(
        PaymentDao::watchMaxRevenueByHotelId(m_hotel, start, end, false));
    test::Watcher<double> ever(PaymentDao::watchRevenueByHotelId(m_hotel, std::nullopt, std::nullopt));
    const auto expect = [&](double inPeriod, double atEnd, double all) {
        const auto is = [](double wanted) { return [wanted](const double &v) { return v == wanted; }; };
        EXPECT_EQ(total.latest(is(inPeriod)), inPeriod);
        byDay.latest([&](const QHash<qint64, PeriodRevenue> &sums) {
            double halfOpen = 0, closed = 0;
            for (const PeriodRevenue &sum : sums) {
                halfOpen += sum.halfOpen;
                closed += sum.closed;
            }
            return halfOpen == inPeriod && closed == inPeriod + atEnd;
        });
        best.latest([&](const std::optional<double> &v) {
            return inPeriod + atEnd == 0 ? !v.has_value() : v == inPeriod + atEnd;
        });
        EXPECT_EQ(ever.latest(is(all)), all);
    };
    expect(100, 0, 100);
    seedPayment(m_stay, m_method, 20, at(3, 2, 15)); // after the start, on its day
    expect(120, 0, 120);
    seedPayment(m_stay2, m_method, 3, end); // at the end itself
    expect(120, 3, 123);
    seedPayment(m_stay2, m_method, 4, at(3, 9, 11)); // before the end, on its day
    expect(124, 3, 127);
    job([this](sql::Connection &c) {
        c.execute(QStringLiteral("UPDATE reservations SET room_id = ? WHERE id = ?"), {m_otherRoom, m_stay2});
    });
    expect(120, 0, 120);
    softDelete<Room>(m_room);
    expect(0, 0, 0);
    job([this](sql::Connection &c) {
        c.execute(QStringLiteral("UPDATE rooms SET deleted_at = NULL WHERE id = ?"), {m_room});
    });
    expect(120, 0, 120);
    softDelete<Client>(m_client);
    expect(0, 0, 0);
}

// The sums are keyed in the zone of the machine: a database opened in another zone keys them
// again in it, and records it.
TEST_F(TakingsTest, aDatabaseOpenedInAnotherZoneKeysItsSumsAgain)
{
    // 23:30 and 00:30 in the zone of the tests: other days three hours east.
    seedPayment(m_stay, m_method, 10, at(3, 2, 23, 30));
    seedPayment(m_stay, m_method, 20, at(3, 3, 0, 30));
    seedPayment(m_stay, m_method, 40, at(3, 3, 20, 30));
    const Sums before = kept();
    ASSERT_EQ(before, straight());
    {
        test::ScopedTimeZone moved("QLM-3");
        AppDatabase::resetForTesting(m_dir.path());
        EXPECT_EQ(kept(), straight());
        EXPECT_NE(kept(), before);
        EXPECT_EQ(job([](sql::Connection &c) {
                      return c.selectValue(QStringLiteral("SELECT zone FROM takings_zone")).toText();
                  }),
                  QString::fromUtf8(LocalZone::id()));
        EXPECT_TRUE(job([](sql::Connection &c) { return takings::keyedInLocalZone(c); }));
    }
    AppDatabase::resetForTesting(m_dir.path());
    EXPECT_EQ(kept(), before) << "back in the first zone";
}

// A file of version 6 gets the kept sums filled from its stored payments, in its zone.
TEST_F(TakingsTest, aVersionSixFileGetsItsSumsFromItsPayments)
{
    seedPayment(m_stay, m_method, 10, at(3, 2, 9));
    seedPayment(m_stay2, m_method, 20, at(3, 3, 10));
    seedPayment(m_otherStay, m_method, 40, at(3, 4, 10));
    const Sums expected = straight();
    ASSERT_EQ(expected.size(), 3u);
    job([](sql::Connection &c) {
        for (const SchemaEntity &entity : takings::entities())
            if (entity.kind == SchemaEntity::Kind::Trigger)
                c.executeOnce(QStringLiteral("DROP TRIGGER ") + entity.name);
        c.executeOnce(QStringLiteral("DROP TABLE takings_by_day"));
        c.executeOnce(QStringLiteral("DROP TABLE takings_zone"));
        const std::vector<SchemaEntity> stays = stayDays::entities(); // version 13's, tables last
        for (auto entity = stays.rbegin(); entity != stays.rend(); ++entity)
            c.executeOnce(QStringLiteral("DROP %1 %2")
                              .arg(entity->kind == SchemaEntity::Kind::Table ? "TABLE" : "TRIGGER", entity->name));
        c.executeOnce(QStringLiteral("ALTER TABLE reservations DROP COLUMN departed_at")); // version 12's
        c.setUserVersion(6);
    });
    AppDatabase::resetForTesting(m_dir.path());
    EXPECT_EQ(job([](sql::Connection &c) { return c.userVersion(); }), AppDatabase::schemaVersion);
    EXPECT_EQ(kept(), expected);
    seedPayment(m_stay, m_method, 80, at(3, 2, 11));
    EXPECT_EQ(kept(), straight()) << "kept from then on";
}
