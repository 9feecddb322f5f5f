/*
 * Tests the payment and revenue providers with the manager signed in and one stored reservation
 * that takes every payment. They check which end of a period each figure counts, the zero series
 * and empty maximums when nothing is paid, and the reload of a reservation and its payment list
 * after a payment is inserted. They also check that payment methods and extras follow their
 * tables, and that a new payment re-runs the dashboard figures with a fixed number of aggregate
 * queries. Providers are kept observed, then drained or waited on before they are read.
 */
#include "state/providers/payment_provider.h"

#include "state/providers/extras_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/payment_method_provider.h"
#include "state/providers/reservation_provider.h"

#include "providers_fixture.h"

#include <QRegularExpression>

#include <memory>
#include <mutex>

using namespace quelmo;
using namespace quelmo::test;

namespace {

class PaymentProviderTest : public ManagerSignedInTest
{
protected:
    void SetUp() override
    {
        ManagerSignedInTest::SetUp();
        // This single reservation receives every payment the tests below store.
        m_reservation =
            stay(room(QStringLiteral("101")), client(QStringLiteral("CNI-1")), at(6, 28), at(7, 8));
    }

    static QList<double> amounts(const QList<RevenueEntry> &series)
    {
        QList<double> result;
        for (const RevenueEntry &entry : series)
            result.append(entry.amount);
        return result;
    }

    QString m_reservation;
};

} // namespace

// The list and its total take [from, to); the best day and month take both ends.
TEST_F(PaymentProviderTest, theListExcludesThePeriodsEndWhileTheMaximumsIncludeIt)
{
    const Period week = getCurrentWeek();      // Monday 29 June 00:00 .. Sunday 5 July 23:59:59
    payment(m_reservation, 100.0, *week.from); // Monday, at the start
    payment(m_reservation, 40.0, at(7, 5, 23).addSecs(30 * 60)); // Sunday 23:30
    // This one lands exactly on the period's end: the list and total leave it out, while the best
    // day and month count it.
    payment(m_reservation, 500.0, *week.to);                     // exactly at the end
    // Outside the week, but inside July, so only the monthly figures see it.
    payment(m_reservation, 900.0, at(7, 6, 0));                  // the next Monday
    // Each figure stays watched, so it keeps following the database while the test drains.
    keep(revenusProvider(week));
    keep(weeklyMaxRevenueProvider(week));
    keep(totalRevenusProvider(week));
    keep(weeklyRevenusProvider(week));

    // Two entries, 100 and 40; the 500 at the end and the 900 after it are left out.
    EXPECT_EQ(dataWhen(revenusProvider(week), [](const auto &) { return true; }).size(), 2);
    drain();
    EXPECT_EQ(container->read(totalRevenusProvider(week)), 140.0);
    // One entry per day, Monday first: 100 on Monday and 40 on Sunday, with zeros for the days
    // between.
    EXPECT_EQ(amounts(*container->read(weeklyRevenusProvider(week))),
              (QList<double>{100, 0, 0, 0, 0, 0, 40}));
    EXPECT_EQ(container->read(weeklyRevenusProvider(week))->front().date, *week.from);
    // The best day is Sunday, 40 + 500 = 540, because the end of the week counts here.
    EXPECT_EQ(dataWhen(weeklyMaxRevenueProvider(week), [](const auto &) { return true; }), 540.0);

    // The period from getCurrentMonth yields twelve monthly entries starting in January.
    const Period year = getCurrentMonth();
    keep(monthlyRevenusProvider(year));
    drain();
    const QList<RevenueEntry> months = *container->read(monthlyRevenusProvider(year));
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.front().date, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(months[5].amount, 100.0);  // June: Monday 29
    EXPECT_EQ(months[6].amount, 1440.0); // July: 40 + 500 + 900
    EXPECT_EQ(settled(monthlyMaxRevenueProvider(year)).value(), 1440.0);
}

TEST_F(PaymentProviderTest, withoutPaymentsTheSeriesAreZerosAndTheMaximumsNothing)
{
    const Period week = getCurrentWeek();
    keep(weeklyRevenusProvider(week));
    keep(totalRevenusProvider(week));
    drain();
    // With nothing stored the series still holds seven days, each at zero, rather than being
    // empty.
    EXPECT_EQ(amounts(*container->read(weeklyRevenusProvider(week))), QList<double>(7, 0.0));
    EXPECT_EQ(container->read(totalRevenusProvider(week)), 0.0);
    // The maximum is nullopt rather than zero when there is nothing to compare.
    EXPECT_EQ(settled(weeklyMaxRevenueProvider(week)).value(), std::nullopt);
}

TEST_F(PaymentProviderTest, aPaymentReloadsItsReservationAndThePaymentsList)
{
    keep(reservationProvider(m_reservation));
    keep(paymentsProvider(m_reservation));
    EXPECT_TRUE(settled(reservationProvider(m_reservation)).value()->payments->isEmpty());
    EXPECT_TRUE(settled(paymentsProvider(m_reservation)).value().isEmpty());

    const PaymentModel cash{.amount = 2500.0, .reservationId = m_reservation, .paymentMethodId = m_method};
    // Only the payment list's notifier is called; the reservation provider's reload is checked
    // next.
    await(container->notifier(paymentsProvider(m_reservation))->insertPayment(cash));
    // This waits until the reservation has been read again with its new payment.
    const auto reloaded =
        dataWhen(reservationProvider(m_reservation), [](const auto &r) { return !r->payments->isEmpty(); });
    EXPECT_EQ(reloaded->payments->front().amount, 2500.0);
    EXPECT_EQ(reloaded->paymentStatus, PaymentStatus::partial);
    EXPECT_EQ(dataWhen(paymentsProvider(m_reservation), [](const auto &l) { return !l.isEmpty(); }).size(),
              1);
}

// Payment methods and extras arrive through the synchronisation's pull after the first start.
TEST_F(PaymentProviderTest, paymentMethodsAndExtrasFollowTheirTablesAfterTheFirstRead)
{
    keep(paymentMethodProvider);
    keep(extrasProvider);
    EXPECT_EQ(dataWhen(paymentMethodProvider, [](const auto &) { return true; }).size(), 1);
    EXPECT_TRUE(dataWhen(extrasProvider, [](const auto &) { return true; }).isEmpty());

    const QString hotelId = m_hotel;
    // The rows are written straight onto the worker's connection, as a synchronisation pull would,
    // without any notifier.
    job([hotelId](sql::Connection &c) {
        insert(c, PaymentMethodsCompanion{.label = Value(QStringLiteral("Mobile Money"))});
        insert(c, ExtrasCompanion{.label = Value(QStringLiteral("Petit déjeuner")),
                                  .price = Value(3000.0),
                                  .hotelId = Value(hotelId)});
    });
    // This waits for the seeded method plus the new one, two in all.
    EXPECT_EQ(dataWhen(paymentMethodProvider, [](const auto &l) { return l.size() == 2; }).size(), 2);
    EXPECT_EQ(dataWhen(extrasProvider, [](const auto &l) { return !l.isEmpty(); }).front().label,
              QStringLiteral("Petit déjeuner"));
}

// The dashboard's figures follow a new payment with the same few aggregate queries, whatever the
// payments already stored: each series is read with its best period, and no payment row is read.
TEST_F(PaymentProviderTest, aPaymentReRunsTheFiguresWithAFixedNumberOfAggregateQueries)
{
    const Period week = getCurrentWeek(), year = getCurrentMonth();
    const Period today{.from = QDateTime(QDate(2026, 7, 1), QTime(0, 0)), .to = QDateTime(QDate(2026, 7, 2), QTime(0, 0))};
    keep(weeklyRevenusProvider(week));
    keep(weeklyMaxRevenueProvider(week));
    keep(monthlyRevenusProvider(year));
    keep(monthlyMaxRevenueProvider(year));
    keep(totalRevenusProvider(today));
    // Counts the SELECTs on payments or takings_by_day that one new payment triggers. The trace is
    // installed after a drain and removed after the next one, and the list is filtered at the end.
    const auto statementsAfterOnePayment = [&] {
        drain();
        auto statements = std::make_shared<QStringList>();
        // The trace callback runs in the worker's jobs, so the mutex guards the shared list, which
        // is read here at the end.
        auto mutex = std::make_shared<std::mutex>();
        job([=](sql::Connection &c) {
            c.setTrace([=](const QString &sql) {
                std::lock_guard lock(*mutex);
                statements->append(sql);
            });
        });
        payment(m_reservation, 10.0, at(7, 1, 10));
        drain();
        job([](sql::Connection &c) { c.setTrace({}); });
        std::lock_guard lock(*mutex);
        return statements->filter(
            QRegularExpression(QStringLiteral("^SELECT .*FROM (\"payments\"|takings_by_day)")));
    };
    const QStringList few = statementsAfterOnePayment();
    // 28 days with 5 payments each gives 140 payments of 100 in June, or 14000.
    for (int day = 1; day <= 28; ++day)
        for (int i = 0; i < 5; ++i)
            payment(m_reservation, 100.0, at(6, day, 8 + i));
    const QStringList many = statementsAfterOnePayment();
    // Storing 140 more rows must not add a single query.
    EXPECT_EQ(many.size(), few.size());
    // The week's, the year's and the day's sums kept per day, and the payments at the last second
    // of the week and of the year, which their best day and month count.
    EXPECT_EQ(many.filter(QStringLiteral("takings_by_day")).size(), 3) << many.join(u'\n').toStdString();
    const QStringList atTheEnd = many.filter(QStringLiteral("FROM \"payments\""));
    EXPECT_EQ(atTheEnd.size(), 2) << many.join(u'\n').toStdString();
    for (const QString &statement : atTheEnd)
        EXPECT_TRUE(statement.contains(QStringLiteral("TOTAL("))) << statement.toStdString();
    EXPECT_EQ(settled(monthlyMaxRevenueProvider(year)).value(), 14000.0) << "June: 140 payments of 100";
}
