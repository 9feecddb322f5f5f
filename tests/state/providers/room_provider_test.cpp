/*
 * Tests the room providers as the room form and the availability lists use them. A taken number
 * fails with its own exception, leaves the saving flag off and stores nothing, while a stored or
 * deleted room refreshes both the room list and the free rooms. A room whose stay ends on the
 * first morning of a period counts as taken, and the form's category, type and amenity selections
 * behave as the screen expects.
 */
#include "state/providers/room_provider.h"

#include "state/providers/amenity_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/room_category_provider.h"
#include "state/providers/room_type_provider.h"
#include "base/custom_exception.h"

#include "providers_fixture.h"

using namespace quelmo;
using namespace quelmo::test;

namespace {

using RoomProviderTest = ManagerSignedInTest;

} // namespace

TEST_F(RoomProviderTest, aTakenRoomNumberReachesTheFormAsItsOwnErrorAndStoresNothing)
{
    room(QStringLiteral("101"));
    const auto rooms = roomsProvider(std::nullopt);
    keep(rooms);
    // Kept watched so the free rooms can be checked to refresh after the insert as well.
    keep(availableRoomsProvider(getCurrentWeek()));
    EXPECT_EQ(dataWhen(rooms, [](const auto &) { return true; }).size(), 1);

    const auto notifier = container->notifier(rooms);
    // Number 101 is already stored, so the insert fails with RoomNumberException.
    EXPECT_THROW(await(notifier->insertRoom(m_hotel, newRoom(QStringLiteral("101")), {})),
                 RoomNumberException);
    // The saving flag is off again after the failure, so the form is not left busy.
    EXPECT_FALSE(container->read(isSavingRoomProvider));
    await(notifier->insertRoom(m_hotel, newRoom(QStringLiteral("102")), {}));
    EXPECT_EQ(dataWhen(rooms, [](const auto &l) { return l.size() == 2; }).size(), 2);
    EXPECT_EQ(dataWhen(availableRoomsProvider(getCurrentWeek()), [](const auto &l) { return l.size() == 2; })
                  .size(),
              2);

    // The test takes the list's last entry as the room just added.
    const QString added = container->read(rooms).value().back().id.value();
    await(notifier->deleteRoom(added));
    EXPECT_EQ(dataWhen(rooms, [](const auto &l) { return l.size() == 1; }).size(), 1);
}

TEST_F(RoomProviderTest, aRoomStayingUntilTheStartOfThePeriodIsTakenNotFreeAndListedOnce)
{
    const QString taken = room(QStringLiteral("101"));
    room(QStringLiteral("102"));
    const QString clientId = client(QStringLiteral("CNI-1"));
    const Period today{.from = at(7, 1, 0), .to = at(7, 2, 0)};
    // Room 101 is taken on the period's first morning until 10:00 and again from 14:00, so it is
    // never free that day.
    stay(taken, clientId, at(6, 29), at(7, 1, 10));
    stay(taken, clientId, at(7, 1, 14), at(7, 3));
    keep(availableRoomsProvider(today));
    keep(reservedRoomsProvider(today));
    const QList<RoomModel> free = dataWhen(availableRoomsProvider(today), [](const auto &) { return true; });
    const QList<RoomModel> reserved =
        dataWhen(reservedRoomsProvider(today), [](const auto &) { return true; });
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free.front().number, QStringLiteral("102"));
    ASSERT_EQ(reserved.size(), 1);
    // Two stays overlap the day, yet room 101 appears only once in the reserved list.
    EXPECT_EQ(reserved.front().id, taken);
}

TEST_F(RoomProviderTest, theRoomFormSelectionsStartEmptyAndToggleAmenities)
{
    keep(roomTypesProvider);
    keep(selectedAmenitiesProvider);
    // With no category chosen the types list is empty rather than loading.
    EXPECT_TRUE(settled(roomTypesProvider).value().isEmpty()) << "no category chosen: empty, not loading";
    const QString category = settled(roomCatsProvider).value().front().id.value();
    container->set(selectedRoomCatProvider, category);
    EXPECT_EQ(dataWhen(roomTypesProvider, [](const auto &l) { return !l.isEmpty(); }).front().id, m_type);

    const auto amenities = container->notifier(selectedAmenitiesProvider);
    const std::optional<QString> wifi = QStringLiteral("wifi"), tv = QStringLiteral("tv");
    amenities->toggle(wifi);
    amenities->toggle(tv);
    // Toggling nullopt changes nothing, as the check below shows.
    amenities->toggle(std::nullopt);
    EXPECT_EQ(container->read(selectedAmenitiesProvider),
              (QStringList{QStringLiteral("wifi"), QStringLiteral("tv")}));
    // Toggling an amenity already selected removes it and keeps the order of the others.
    amenities->toggle(wifi);
    EXPECT_EQ(container->read(selectedAmenitiesProvider), QStringList{QStringLiteral("tv")});
}
