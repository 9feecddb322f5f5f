/*
 * Tests the payment queries against a seeded database: the hotel lists keep a half-open range
 * while the best-period revenue counts both ends, and periods are local calendar days or months.
 * It also checks which deletions drop a payment from which list, how inserts are dated and the
 * open watchers notified, that the methods list leaves out deleted ones, and that paging by key
 * and by offset agree. The seeded fixture supplies the hotel, group, room, actor and temporary
 * directory. `SetUp` adds one client, reservation and method, and each test adds payments to that
 * reservation.
 */
#include "data/dao/payment_dao.h"

#include "data/dao/payment_method_dao.h"
#include "data/models/reservation_model.h"
#include "dao_fixture.h"
#include "support/scoped_time_zone.h"

#include <functional>

using namespace quelmo;

namespace {

// Missing ids become empty strings. The result is sorted, so comparisons ignore the order the
// query returned.
QStringList ids(const QList<PaymentModel> &payments)
{
    QStringList out;
    for (const PaymentModel &p : payments)
        out.append(p.id.value_or(QString()));
    out.sort();
    return out;
}

// Sorts a copy so an expected list can be compared with `ids`' output.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class PaymentDaoTest : public test::SeededDaoTest
{
protected:
    void SetUp() override
    {
        SeededDaoTest::SetUp();
        m_client = seedClient(QStringLiteral("CNI-1"), m_group);
        m_reservation = seedReservation(QStringLiteral("25-AAAA-2"), m_client, m_room);
        m_method = seedMethod();
    }

    // Only the stream's first value is read, the best period's sum, or no value when nothing falls
    // in range.
    std::optional<double> best(const QDateTime &start, const QDateTime &end, bool byDay)
    {
        return test::firstValue(PaymentDao::watchMaxRevenueByHotelId(m_hotel, start, end, byDay));
    }

    QString m_client, m_reservation, m_method;
};

// The date and time are read as local time, so tests that set the time zone move the UTC instant
// too.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

TEST_F(PaymentDaoTest, hotelListIsHalfOpenAndRevenueIncludesBothEnds)
{
    const QDateTime start = at(2025, 3, 1, 0);
    const QDateTime end = at(2025, 3, 8, 0);
    struct Case
    {
        const char *name;
        QDateTime date;
        bool inList;
        bool inRevenue;
    };
    // The list keeps [start, end) while the best revenue keeps [start, end]; the payment exactly
    // at `end` tells them apart.
    const Case cases[] = {
        {"a second before the start", start.addSecs(-1), false, false},
        {"at the start", start, true, true},
        {"inside", at(2025, 3, 4), true, true},
        {"at the end", end, false, true},
        {"a second after the end", end.addSecs(1), false, false},
    };
    QStringList expectedList;
    double expectedRevenue = 0;
    double listedTotal = 0;
    // Amounts run 1, 10, 100, 1000, 10000, so each digit of a sum shows whether that payment
    // counted: revenue 10 + 100 + 1000 = 1110, listed total 10 + 100 = 110.
    double amount = 1;
    for (const Case &c : cases) {
        const QString id = seedPayment(m_reservation, m_method, amount, c.date);
        if (c.inList) {
            expectedList.append(id);
            listedTotal += amount;
        }
        if (c.inRevenue)
            expectedRevenue += amount;
        amount *= 10; // each payment shows in the sum on its own digit
    }
    EXPECT_EQ(ids(test::firstValue(PaymentDao::watchByHotelId(m_hotel, start, end))), sorted(expectedList));
    // All counted payments fall in March 2025, one month, so the best month is their whole sum,
    // 1110.
    EXPECT_EQ(best(start, end, /*byDay*/ false), expectedRevenue);
    // The totals and the sums per period count what the list holds, computed apart from it.
    EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByHotelId(m_hotel, start, end)), listedTotal);
    // Each period's entry carries both sums, so adding them across periods must give the list's
    // total and the both-ends total.
    double halfOpen = 0, closed = 0;
    for (const PeriodRevenue &sum :
         test::firstValue(PaymentDao::watchRevenueByPeriod(m_hotel, start, end, true))) {
        halfOpen += sum.halfOpen;
        closed += sum.closed;
    }
    EXPECT_EQ(halfOpen, listedTotal);
    EXPECT_EQ(closed, expectedRevenue) << "both ends, as the best period counts";
    // Without bounds all five payments count: 1 + 10 + 100 + 1000 + 10000 = 11111.
    EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByHotelId(m_hotel, std::nullopt, std::nullopt)),
              11111.0);
    EXPECT_EQ(ids(test::firstValue(PaymentDao::watchByHotelId(m_hotel, std::nullopt, std::nullopt))).size(),
              5)
        << "no bounds, no limit";
    EXPECT_TRUE(ids(test::firstValue(PaymentDao::watchByHotelId(QStringLiteral("other-hotel"), start, end)))
                    .isEmpty());
}

TEST_F(PaymentDaoTest, bestPeriodGroupsByCalendarDayOrByMonthOfItsYear)
{
    // Months: March 2024 gives 100, March 2025 gives 150, April 2025 gives 120 + 70 = 190.
    // Grouping by month name alone would wrongly give March 250.
    seedPayment(m_reservation, m_method, 100, at(2024, 3, 10));
    seedPayment(m_reservation, m_method, 150, at(2025, 3, 10));
    seedPayment(m_reservation, m_method, 120, at(2025, 4, 2));
    seedPayment(m_reservation, m_method, 70, at(2025, 4, 2, 18));
    const QDateTime from = at(2024, 1, 1, 0);
    const QDateTime to = at(2025, 12, 31, 23);

    EXPECT_EQ(best(from, to, /*byDay*/ false), 190.0) << "March 2024 and March 2025 are two months";
    // By day, 2 April gathers 120 and 70 (noon and 18:00), again 190.
    EXPECT_EQ(best(from, to, /*byDay*/ true), 190.0);
    // Ending at 1 April 00:00 leaves out both April payments, so March 2025's 150 beats March
    // 2024's 100.
    EXPECT_EQ(best(from, at(2025, 4, 1, 0), /*byDay*/ false), 150.0);
    EXPECT_EQ(best(at(2026, 1, 1), at(2026, 2, 1), /*byDay*/ true), std::nullopt)
        << "no payment: no value, not 0";
}

TEST_F(PaymentDaoTest, bestDayIsTheLocalCalendarDay)
{
    // The zone stays set until the guard leaves scope, and `at` builds local times from it.
    test::ScopedTimeZone douala("WAT-1"); // UTC+1 all year
    // 00:30 local on 5 March is still 4 March in UTC.
    seedPayment(m_reservation, m_method, 100, at(2025, 3, 5, 0, 30));
    // 5 March local holds 100 at 00:30 and 100 at 15:00, so 200 beats 4 March's 150, though 00:30
    // is 4 March in UTC.
    seedPayment(m_reservation, m_method, 100, at(2025, 3, 5, 15));
    seedPayment(m_reservation, m_method, 150, at(2025, 3, 4, 15));
    EXPECT_EQ(best(at(2025, 3, 1, 0), at(2025, 3, 31, 0), /*byDay*/ true), 200.0);
    // Day keys count local days since 1 January 1970, and each period shows equal half-open and
    // closed sums because no payment sits on a bound.
    const QDate epoch(1970, 1, 1);
    EXPECT_EQ(test::firstValue(
                  PaymentDao::watchRevenueByPeriod(m_hotel, at(2025, 3, 1, 0), at(2025, 3, 31, 0), true)),
              (QHash<qint64, PeriodRevenue>{{epoch.daysTo(QDate(2025, 3, 4)), {150.0, 150.0}},
                                            {epoch.daysTo(QDate(2025, 3, 5)), {200.0, 200.0}}}));
    // 31 March 23:30 local is 22:30 UTC: still March here.
    seedPayment(m_reservation, m_method, 40, at(2025, 3, 31, 23, 30));
    // Month keys are year * 12 + month - 1: March 2025 is 2025 * 12 + 2 and holds 100 + 100 + 150
    // + 40 = 390, and April holds the 60.
    seedPayment(m_reservation, m_method, 60, at(2025, 4, 1, 0, 30));
    EXPECT_EQ(test::firstValue(
                  PaymentDao::watchRevenueByPeriod(m_hotel, at(2025, 1, 1, 0), at(2026, 1, 1, 0), false)),
              (QHash<qint64, PeriodRevenue>{{2025 * 12 + 2, {390.0, 390.0}}, {2025 * 12 + 3, {60.0, 60.0}}}));
}

TEST_F(PaymentDaoTest, listsFollowTheLivenessOfReservationRoomAndClientWhateverBecameOfTheMethod)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &reservation, const QString &method, const QString &room,
                           const QString &client)>
            change;
        bool inReservationList;
        bool inHotelListAndRevenue;
        // True by default. Only the case whose method row is removed expects no method on the
        // payment.
        bool methodAttached = true;
    };
    // Each case names which lists keep the payment. The reservation's own list keeps it in every
    // case, while the hotel list and revenue drop it when the reservation, room or client is
    // deleted.
    const Case cases[] = {
        {"all live", [](auto &, auto &, auto &, auto &) {}, true, true},
        // A method withdrawn later leaves the money received with it in every list and takings.
        {"deleted method", [](auto &, auto &method, auto &, auto &) { softDelete<PaymentMethod>(method); },
         true, true},
        {"a method not stored here",
         [](auto &, auto &method, auto &, auto &) {
             // The method row is removed outright, so the payment refers to a method id the
             // database no longer holds. It stays listed, with no method attached.
             job([method](sql::Connection &c) {
                 return c.execute(QStringLiteral("DELETE FROM payment_methods WHERE id = ?"), {method});
             });
         },
         true, true, false},
        {"deleted reservation",
         [](auto &reservation, auto &, auto &, auto &) { softDelete<Reservation>(reservation); }, true,
         false},
        {"cancelled reservation",
         [](auto &reservation, auto &, auto &, auto &) {
             job([reservation](sql::Connection &c) {
                 // Cancelling only sets the flag. The payment still counts, unlike a deleted
                 // reservation.
                 return update(c, ReservationsCompanion{.isCancelled = Value(true)},
                               col(&Reservation::id).eq(reservation));
             });
         },
         true, true},
        {"deleted room", [](auto &, auto &, auto &room, auto &) { softDelete<Room>(room); }, true, false},
        {"deleted client", [](auto &, auto &, auto &, auto &client) { softDelete<Client>(client); }, true,
         false},
    };
    const QDateTime start = at(2025, 3, 1, 0);
    const QDateTime end = at(2025, 4, 1, 0);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on its own fresh database file, so one case's deletions never reach the
        // next.
        AppDatabase::resetForTesting(m_dir.filePath(QString::number(++n)));
        const QString hotel = seedHotel(QStringLiteral("H"), seedGroup());
        const QString room = seedRoom(QStringLiteral("1"), hotel);
        const QString client = seedClient(QStringLiteral("C"), QStringLiteral("g"));
        const QString reservation = seedReservation(QStringLiteral("R"), client, room);
        const QString method = seedMethod();
        const QString payment = seedPayment(reservation, method, 500, at(2025, 3, 3));
        c.change(reservation, method, room, client);

        // The one-shot read and the watched list of the reservation must give the same ids.
        const QList<PaymentModel> own = test::await(PaymentDao::getPaymentsByResId(reservation));
        EXPECT_EQ(ids(own), c.inReservationList ? QStringList{payment} : QStringList());
        const auto methodOf = [](const PaymentModel &p) {
            // A payment with no method loaded gives no id, matching the expectation for a method
            // no longer stored.
            return p.paymentMethod ? p.paymentMethod->id : std::nullopt;
        };
        const std::optional<QString> attached = c.methodAttached ? std::optional(method) : std::nullopt;
        if (!own.isEmpty()) {
            EXPECT_EQ(methodOf(own.front()), attached);
        }
        EXPECT_EQ(ids(test::firstValue(PaymentDao::watchByResId(reservation))), ids(own));

        const QList<PaymentModel> hotelWide = test::firstValue(PaymentDao::watchByHotelId(hotel, start, end));
        EXPECT_EQ(ids(hotelWide), c.inHotelListAndRevenue ? QStringList{payment} : QStringList());
        if (!hotelWide.isEmpty()) {
            EXPECT_EQ(hotelWide.front().reservation->id, reservation);
            EXPECT_EQ(methodOf(hotelWide.front()), attached);
        }
        // When nothing counts, the best period gives no value while the total gives 0 and the
        // periods map is empty.
        EXPECT_EQ(test::firstValue(PaymentDao::watchMaxRevenueByHotelId(hotel, start, end, false)),
                  c.inHotelListAndRevenue ? std::optional(500.0) : std::nullopt);
        EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByHotelId(hotel, start, end)),
                  c.inHotelListAndRevenue ? 500.0 : 0.0);
        EXPECT_EQ(test::firstValue(PaymentDao::watchRevenueByPeriod(hotel, start, end, false)).size(),
                  c.inHotelListAndRevenue ? 1 : 0);
    }
}

TEST_F(PaymentDaoTest, insertStoresTheDateOrNowAndOpenListsEmitAgain)
{
    // The clock is fixed at 700 ms past the second, so the stored time shows whether insertion
    // drops the milliseconds.
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0, 0, 700)));
    ScopedClockOverride useClock(clock);
    // Both watchers open before the inserts, so the later lists prove they emit again on their
    // own.
    test::Watcher<QList<PaymentModel>> ofReservation(PaymentDao::watchByResId(m_reservation));
    test::Watcher<QList<PaymentModel>> ofHotel(
        PaymentDao::watchByHotelId(m_hotel, std::nullopt, std::nullopt));
    EXPECT_TRUE(ofReservation.latest().isEmpty());
    EXPECT_TRUE(ofHotel.latest().isEmpty());

    // The given date carries 900 ms that must not be stored.
    const QDateTime given = at(2025, 3, 3, 10, 15).addMSecs(900);
    test::await(PaymentDao::insertPayment(
        PaymentModel{.amount = 2500.0, .reservationId = m_reservation, .paymentMethodId = m_method},
        m_actor));
    test::await(PaymentDao::insertPayment(
        PaymentModel{
            .amount = 1000.0, .date = given, .reservationId = m_reservation, .paymentMethodId = m_method},
        m_actor));

    // The watchers are asked for a list holding both payments, since an earlier emission may show
    // only one.
    const auto hasTwo = [](const QList<PaymentModel> &list) { return list.size() == 2; };
    const QList<PaymentModel> listed = ofReservation.latest(hasTwo);
    ASSERT_EQ(listed.size(), 2);
    QList<QDateTime> dates{*listed[0].date, *listed[1].date};
    std::sort(dates.begin(), dates.end());
    // Sorted dates put 2025 before the 2030 clock. 10:15:00.900 is kept as 10:15:00, and the
    // clock's 09:00:00.700 as 09:00:00.
    EXPECT_EQ(dates[0], given.addMSecs(-900)) << "kept to the second";
    EXPECT_EQ(dates[1], clock.now().addMSecs(-700)) << "no date: now";
    EXPECT_EQ(ofHotel.latest(hasTwo).size(), 2);
    // Each insert writes one journal entry.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("payment_created"), QStringLiteral("payment_created")}));

    // A payment without a method is refused, and the refused insert leaves the table at two rows.
    EXPECT_THROW(test::await(PaymentDao::insertPayment(
                     PaymentModel{.amount = 5.0, .reservationId = m_reservation}, m_actor)),
                 InvalidDataException);
    EXPECT_EQ(count(QStringLiteral("payments")), 2);
}

TEST_F(PaymentDaoTest, paymentMethodsListLeavesOutDeletedOnes)
{
    // A second method is added and soft-deleted, so only the fixture's method should come back.
    softDelete<PaymentMethod>(seedMethod(QStringLiteral("Cheque")));
    const QList<PaymentMethodModel> methods = test::await(PaymentMethodDao::getAllPaymentMethods());
    ASSERT_EQ(methods.size(), 1);
    EXPECT_EQ(methods.front().id, m_method);
}

// The payments read a page at a time, each page from the key of the row above or from its offset,
// give every payment once, latest first, also when many share a date: the date alone does not
// order them.
TEST_F(PaymentDaoTest, pagesGiveEveryPaymentOnceLatestFirstEvenWhenDatesTie)
{
    // Every fifth payment falls a day earlier and the rest share one date, so most rows tie on
    // date and only a further key keeps their order stable.
    const QDateTime tie = at(2025, 3, 4);
    QStringList stored;
    for (int i = 0; i < 2 * pageRows + 7; ++i)
        stored.append(seedPayment(m_reservation, m_method, 1, i % 5 == 0 ? tie.addDays(-1) : tie));
    const Paged<PaymentModel> look =
        test::firstValue(PaymentDao::watchPages(m_hotel, std::nullopt, std::nullopt));
    ASSERT_FALSE(look.complete);
    ASSERT_EQ(look.head.rows.size(), pageRows);

    QList<PaymentModel> byKey = look.head.rows;
    QList<PaymentModel> byOffset = look.head.rows;
    QVariantList after = look.head.lastKey;
    // Each page is read twice, once after the previous page's last key and once by offset alone.
    // With 2 * pageRows + 7 rows the page at offset 2 * pageRows holds 7 rows and ends the loop.
    for (qint64 offset = pageRows; offset < 4 * pageRows; offset += pageRows) {
        const Page<PaymentModel> keyed = test::await(look.page({.offset = offset, .after = after}, pageRows));
        const Page<PaymentModel> counted = test::await(look.page({.offset = offset, .after = {}}, pageRows));
        byKey += keyed.rows;
        byOffset += counted.rows;
        after = keyed.lastKey;
        if (keyed.rows.size() < pageRows)
            break;
    }
    // Each payment appears once across the keyed pages, with no skips or repeats at page edges
    // among tied dates.
    EXPECT_EQ(ids(byKey), sorted(stored));
    QStringList keyOrder, offsetOrder;
    for (qsizetype i = 0; i < byKey.size(); ++i) {
        keyOrder.append(byKey[i].id.value_or(QString()));
        if (i > 0) {
            // Dates never rise down the list: latest first.
            EXPECT_GE(*byKey[i - 1].date, *byKey[i].date) << i;
        }
    }
    for (const PaymentModel &payment : byOffset)
        offsetOrder.append(payment.id.value_or(QString()));
    // Both ways of paging give the same order, so ties are broken the same way every time.
    EXPECT_EQ(keyOrder, offsetOrder);
}
