#include "state/providers/reservation_provider.h"

#include "data/dao/reservation_dao.h"
#include "state/providers/client_provider.h"
#include "state/providers/hotel_provider.h"
#include "base/custom_exception.h"

#include "providers_fixture.h"

#include <QList>

using namespace quelmo;
using namespace quelmo::test;

namespace {

class ReservationProviderTest : public ManagerSignedInTest
{
protected:
    static QList<int> values(const OccupancyMap &map) { return map.values(); }
};

} // namespace

TEST_F(ReservationProviderTest,
       aStoredReservationRefreshesReservationsClientsAndTheFormAFailedOneKeepsTheForm)
{
    const QString roomId = room(QStringLiteral("101"));
    keep(clientsProvider);
    keep(reservationsProvider(std::nullopt));
    EXPECT_TRUE(settled(clientsProvider).value().isEmpty());
    const ReservationModel reservation = entered(roomId, at(7, 2), at(7, 4));
    container->set(newReservationProvider, reservation);

    const PaymentModel first{.amount = 5000.0, .paymentMethodId = m_method};
    const ReservationModel stored =
        await(container->notifier(reservationsProvider(std::nullopt))->insertReservation(reservation, first));
    EXPECT_TRUE(stored.reference.has_value());
    EXPECT_EQ(stored.room->number, QStringLiteral("101"));
    // The client list is one read: it holds the new client only because it was rebuilt.
    EXPECT_EQ(dataWhen(clientsProvider, [](const auto &l) { return !l.isEmpty(); }).front().name,
              QStringLiteral("Binta Sow"));
    EXPECT_EQ(
        dataWhen(reservationsProvider(std::nullopt), [](const auto &l) { return !l.isEmpty(); }).front().id,
        stored.id);
    EXPECT_EQ(container->read(newReservationProvider).roomId, std::nullopt) << "back to a blank reservation";

    // The same stay again overlaps it: nothing is reset, so the clerk keeps what was entered.
    container->set(newReservationProvider, reservation);
    EXPECT_THROW(
        await(container->notifier(reservationsProvider(std::nullopt))->insertReservation(reservation)),
        RoomAlreadyBookedException);
    EXPECT_EQ(container->read(newReservationProvider).roomId, roomId);
}

TEST_F(ReservationProviderTest, aLimitedListHoldsAtMostItsLimitAndKeepsRefreshing)
{
    const QString clientId = client(QStringLiteral("CNI-1"));
    for (int i = 0; i < 12; ++i)
        stay(room(QStringLiteral("R%1").arg(i)), clientId, at(8, 1), at(8, 3));
    const ReservationFilter latest{.limit = 10};
    const auto list = reservationsProvider(latest);
    keep(list);
    const QList<ReservationModel> first = dataWhen(list, [](const auto &) { return true; });
    EXPECT_EQ(first.size(), 10);
    // Equal filters made apart are one member: one notifier, one database watch.
    EXPECT_EQ(container->notifier(list),
              container->notifier(reservationsProvider(ReservationFilter{.limit = 10})));

    ReservationModel changed = first.front();
    changed.discount = 15.0;
    await(container->notifier(reservationsProvider(std::nullopt))->updateReservation(changed));
    stay(room(QStringLiteral("R12")), clientId, at(8, 5), at(8, 6));
    const QList<ReservationModel> later =
        dataWhen(list, [&](const auto &l) { return l.front().discount == 15.0; });
    EXPECT_EQ(later.size(), 10);
}

TEST_F(ReservationProviderTest, dailyOccupancyCountsTheStaysInHouseAtNoon)
{
    const QString clientId = client(QStringLiteral("CNI-1"));
    // Tuesday 30 June 14:00 to Thursday 2 July 10:00: in house at noon on Wednesday only.
    stay(room(QStringLiteral("101")), clientId, at(6, 30, 14), at(7, 2, 10));
    // Thursday noon to Saturday noon: Thursday and Friday, not Saturday (gone at noon).
    stay(room(QStringLiteral("102")), clientId, at(7, 2, 12), at(7, 4, 12));
    stay(room(QStringLiteral("103")), clientId, at(6, 29, 12), at(7, 6, 12), /*cancelled*/ true);

    const Period week = getCurrentWeek(); // Monday 29 June 00:00 .. Sunday 5 July 23:59:59
    keep(dailyOccupancyRateProvider(week));
    drain();
    const OccupancyMap daily = container->read(dailyOccupancyRateProvider(week)).value();
    ASSERT_EQ(daily.size(), 7);
    EXPECT_EQ(daily.firstKey(), at(6, 29));
    EXPECT_EQ(daily.lastKey(), at(7, 5));
    EXPECT_EQ(values(daily), (QList<int>{0, 0, 1, 1, 1, 0, 0}));
}

TEST_F(ReservationProviderTest, monthlyOccupancyIsRoomNightsPerMonthOfTheYearScaledToThirtyDays)
{
    const QString clientId = client(QStringLiteral("CNI-1"));
    // Across the end of last year: two nights in January (1 and 2), none in this December.
    stay(room(QStringLiteral("100")), clientId, at(12, 28, 14, 2025), at(1, 3, 10));
    // Across a month end: the night of 30 June in June, that of 1 July in July.
    stay(room(QStringLiteral("101")), clientId, at(6, 30, 14), at(7, 2, 10));
    // Ten nights in September, counted ten times, not once.
    stay(room(QStringLiteral("102")), clientId, at(9, 1, 14), at(9, 11, 10));
    // A cancelled stay holds nothing.
    stay(room(QStringLiteral("103")), clientId, at(9, 1, 14), at(9, 11, 10), /*cancelled*/ true);
    // A room let for the whole of August (31 nights) reads as a full month: 30.
    stay(room(QStringLiteral("104")), clientId, at(8, 1, 12), at(9, 1, 12));

    const Period year = getCurrentMonth();
    keep(monthlyOccupancyRateProvider(year));
    drain();
    const OccupancyMap monthly = container->read(monthlyOccupancyRateProvider(year)).value();
    ASSERT_EQ(monthly.size(), 12);
    EXPECT_EQ(monthly.firstKey(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(monthly.lastKey(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    // January: 2 x 30 / 31 rounds to 2; July: 1 x 30 / 31 rounds to 1.
    EXPECT_EQ(values(monthly), (QList<int>{2, 0, 0, 0, 0, 1, 1, 30, 10, 0, 0, 0}));
}

TEST_F(ReservationProviderTest, aStayStatusOrACancellationIsWrittenOntoTheStoredStayAndReturnsIt)
{
    const QString roomId = room(QStringLiteral("101"));
    const QString id = stay(roomId, client(QStringLiteral("CNI-1")), at(7, 1), at(7, 3));
    const auto notifier = container->notifier(reservationsProvider(std::nullopt));
    keep(reservationProvider(id));
    EXPECT_EQ(settled(reservationProvider(id)).value()->stayStatus, StayStatus::expected);

    const std::optional<ReservationModel> in = await(notifier->setStayStatus(id, StayStatus::checkedIn));
    ASSERT_TRUE(in && in->room);
    EXPECT_EQ(in->stayStatus, StayStatus::checkedIn);
    EXPECT_EQ(in->room->occStatus, OccupancyStatus::occupied);
    // The open reservation is read again.
    EXPECT_EQ(dataWhen(reservationProvider(id),
                       [](const auto &r) { return r && r->stayStatus == StayStatus::checkedIn; })
                  ->stayStatus,
              StayStatus::checkedIn);

    const std::optional<ReservationModel> out = await(notifier->setStayStatus(id, StayStatus::checkedOut));
    ASSERT_TRUE(out && out->room);
    EXPECT_EQ(out->stayStatus, StayStatus::checkedOut);
    EXPECT_EQ(out->room->hkStatus, HKStatus::dirty);
    EXPECT_EQ(out->room->occStatus, OccupancyStatus::available);
    const std::optional<ReservationModel> cancelled = await(notifier->cancelReservation(id));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->isCancelled);
    EXPECT_EQ(cancelled->stayStatus, StayStatus::checkedOut);
    EXPECT_THROW(await(notifier->setStayStatus(QStringLiteral("none"), StayStatus::checkedIn)),
                 ReservationNotFoundException);
}
