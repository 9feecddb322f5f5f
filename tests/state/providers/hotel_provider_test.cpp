/*
 * Tests the hotel state tied to the signed-in user: which hotel is current across sign-ins, how
 * hotel-scoped lists behave while the user's hotel row is missing, and rewriting hotel details.
 * The fixture provides hotels m_hotel and m_otherHotel in group m_group. keep holds a provider
 * alive across changes and settled reads its resolved value. dataWhen waits until a provider's
 * data meets a predicate and returns it.
 */
#include "state/providers/hotel_provider.h"

#include "state/providers/activity_provider.h"
#include "state/providers/client_provider.h"
#include "state/providers/extras_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "state/providers/user_provider.h"

#include "providers_fixture.h"

using namespace quelmo;
using namespace quelmo::test;

namespace {

using HotelProviderTest = ProvidersTest;

// None while loading or failed, when there is no hotel, or when the hotel has no name.
std::optional<QString> currentHotelName(const state::AsyncValue<std::optional<HotelModel>> &hotel)
{
    return hotel.hasValue() && hotel.value() ? hotel.value()->name : std::nullopt;
}

} // namespace

TEST_F(HotelProviderTest, aChosenHotelAndAHalfEnteredReservationGoWhenAnotherUserSignsIn)
{
    // A reception user whose own hotel is m_hotel.
    const QString otherReception = user(QStringLiteral("other@hotel.test"), UserRole::reception, m_hotel);
    // Kept alive so their state outlasts the sign-outs below, which is what the test checks.
    keep(hotelProvider);
    keep(newReservationProvider);
    signIn(QStringLiteral("manager@hotel.test"));
    EXPECT_EQ(currentHotelName(settled(hotelProvider)), QStringLiteral("Hôtel du Lac"));

    // The manager switches to the other hotel and starts a reservation in one of its rooms.
    container->set(hotelIdProvider, m_otherHotel);
    EXPECT_EQ(currentHotelName(settled(hotelProvider)), QStringLiteral("Hôtel de la Plage"));
    ReservationModel halfEntered;
    halfEntered.roomId = room(QStringLiteral("B1"), m_otherHotel);
    container->set(newReservationProvider, halfEntered);

    // The same user signing in again keeps the choice; another user starts in their own hotel.
    await(container->notifier(authUserProvider)->logout());
    signIn(QStringLiteral("manager@hotel.test"));
    // The same manager again: the chosen hotel and the half-entered room survive.
    EXPECT_EQ(container->read(hotelIdProvider), m_otherHotel);
    EXPECT_EQ(container->read(newReservationProvider).roomId, halfEntered.roomId);

    await(container->notifier(authUserProvider)->logout());
    signIn(QStringLiteral("other@hotel.test"));
    // A different user: the choice is cleared and the half-entered reservation emptied, so the
    // current hotel falls back to that user's own, m_hotel.
    EXPECT_EQ(container->read(hotelIdProvider), std::nullopt);
    EXPECT_EQ(container->read(newReservationProvider).roomId, std::nullopt);
    EXPECT_EQ(currentHotelName(settled(hotelProvider)), QStringLiteral("Hôtel du Lac"));
    EXPECT_EQ(container->read(authUserIdProvider), otherReception);
}

// Signed in, but the hotel row has not been pulled yet: each list is empty or stays without value
// as it says, and all of them fill in by themselves once the row arrives.
TEST_F(HotelProviderTest, withoutTheHotelRowListsAreEmptyOrWaitAndFillInWhenItArrives)
{
    // A hotel id with no hotel row; the user, a room and a stay all reference it before the row
    // exists.
    const QString pending = QStringLiteral("hotel-not-pulled-yet");
    user(QStringLiteral("new@hotel.test"), UserRole::manager, pending);
    const QString roomId = room(QStringLiteral("101"), pending);
    stay(roomId, client(QStringLiteral("CNI-1")), at(7, 1), at(7, 3));
    signIn(QStringLiteral("new@hotel.test"));
    // With no row, the current hotel settles to none rather than staying in loading.
    EXPECT_EQ(settled(hotelProvider).value(), std::nullopt);

    const Period week = getCurrentWeek();
    const Period year = getCurrentMonth();
    // Empty lists (or the figure of no hotel).
    EXPECT_TRUE(settled(reservationsProvider(std::nullopt)).value().isEmpty());
    EXPECT_TRUE(settled(roomsProvider(std::nullopt)).value().isEmpty());
    EXPECT_TRUE(settled(clientsProvider).value().isEmpty());
    EXPECT_TRUE(settled(hotelsProvider).value().isEmpty());
    EXPECT_TRUE(settled(taskListProvider(std::nullopt)).value().isEmpty());
    EXPECT_TRUE(settled(usersProvider).value().isEmpty());
    EXPECT_TRUE(settled(extrasProvider).value().isEmpty());
    EXPECT_EQ(settled(weeklyMaxRevenueProvider(week)).value(), 0.0);
    EXPECT_EQ(settled(monthlyMaxRevenueProvider(year)).value(), 0.0);
    // Without value: loading, or nothing for the figures computed from them.
    keep(activeReservationsProvider(week));
    keep(planningProvider(week));
    keep(revenusProvider(week));
    keep(availableRoomsProvider(week));
    keep(reservedRoomsProvider(week));
    keep(monthlyOccupancyRateProvider(year));
    keep(dailyOccupancyRateProvider(week));
    keep(weeklyRevenusProvider(week));
    drainEvents();
    EXPECT_TRUE(container->read(activeReservationsProvider(week)).isLoading());
    EXPECT_TRUE(container->read(planningProvider(week)).isLoading());
    EXPECT_TRUE(container->read(revenusProvider(week)).isLoading());
    EXPECT_TRUE(container->read(availableRoomsProvider(week)).isLoading());
    EXPECT_TRUE(container->read(reservedRoomsProvider(week)).isLoading());
    EXPECT_EQ(container->read(monthlyOccupancyRateProvider(year)), std::nullopt);
    EXPECT_EQ(container->read(dailyOccupancyRateProvider(week)), std::nullopt);
    EXPECT_EQ(container->read(weeklyRevenusProvider(week)), std::nullopt);
    // The total is 0.0 even though the weekly figures have no value.
    EXPECT_EQ(container->read(totalRevenusProvider(week)), 0.0);
    // The journal follows the user's own hotel id, not the hotel row.
    EXPECT_TRUE(settled(activitiesProvider(std::nullopt)).value().isEmpty());

    // The synchronisation brings the hotel row.
    job([pending, group = m_group](sql::Connection &c) {
        // The row carries the pending id, so it becomes the signed-in user's hotel.
        HotelsCompanion row{.name = Value(QStringLiteral("Hôtel Neuf")),
                            .type = Value(HotelType::hotel),
                            .groupId = Value(group)};
        row.id = Value(pending);
        insert(c, row);
    });
    // Waits for the row to reach the current hotel; the lists below then each fill with the one
    // room, stay, client and user created above.
    EXPECT_EQ(dataWhen(hotelProvider, [](const auto &h) { return h.has_value(); })->name,
              QStringLiteral("Hôtel Neuf"));
    EXPECT_EQ(dataWhen(reservationsProvider(std::nullopt), [](const auto &l) { return !l.isEmpty(); }).size(),
              1);
    EXPECT_EQ(dataWhen(activeReservationsProvider(week), [](const auto &) { return true; }).size(), 1);
    EXPECT_EQ(dataWhen(roomsProvider(std::nullopt), [](const auto &l) { return !l.isEmpty(); }).size(), 1);
    EXPECT_EQ(dataWhen(reservedRoomsProvider(week), [](const auto &) { return true; }).size(), 1);
    EXPECT_EQ(dataWhen(clientsProvider, [](const auto &l) { return !l.isEmpty(); }).size(), 1);
    EXPECT_EQ(dataWhen(usersProvider, [](const auto &l) { return !l.isEmpty(); }).size(), 1);
    // Read without a wait: occupancy has a value once the lists above have filled.
    EXPECT_TRUE(container->read(dailyOccupancyRateProvider(week)).has_value());
}

TEST_F(HotelProviderTest, updatingTheHotelRewritesItAndReloadsTheCurrentHotel)
{
    keep(hotelProvider);
    keep(hotelsProvider);
    signIn(QStringLiteral("manager@hotel.test"));
    // The group's two hotels are listed once signed in.
    EXPECT_EQ(dataWhen(hotelsProvider, [](const auto &l) { return l.size() == 2; }).size(), 2);

    // A copy of the current hotel with only the city changed.
    HotelModel edited = *settled(hotelProvider).value();
    edited.city = QStringLiteral("Kribi");
    await(container->notifier(hotelsProvider)->updateHotelInfo(edited));
    // The rewrite reloads the current hotel, which then shows the new city.
    EXPECT_EQ(dataWhen(hotelProvider, [](const auto &h) { return h && h->city; })->city,
              QStringLiteral("Kribi"));
    await(container->notifier(hotelsProvider)->updateHotelInfo(std::nullopt)); // does nothing
}
