/*
 * Provides the current hotel's room list and availability figures, and the notifier that writes
 * rooms. Watching currentHotelIdProvider rebuilds each stream when the hotel changes. Without a
 * hotel, the period streams stay loading while the filtered list gives one empty list. A period
 * lacking either bound is rejected by throwing, which surfaces as an error value. After each
 * write, the notifier invalidates the families whose results that write changes.
 */
#include "state/providers/room_provider.h"

#include "data/dao/room_dao.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"
#include "state/providers/room_amenity_provider.h"
#include "state/providers/room_image_provider.h"

#include <stdexcept>
#include <utility>

namespace quelmo {
namespace {

using RoomsOverPeriod = Stream<QList<RoomModel>> (*)(QString, QDateTime, QDateTime);

// The rooms of the current hotel over the period, through `watch`; loading without a hotel.
Stream<QList<RoomModel>> roomsOverPeriod(state::Ref &ref, const Period &period, RoomsOverPeriod watch)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId)
        return {};
    // The hotel is checked first, so a missing hotel keeps the stream loading even when a bound is
    // also missing.
    if (!period.from || !period.to)
        throw std::invalid_argument("free and reserved rooms need both bounds of their period");
    return watch(*hotelId, *period.from, *period.to);
}

} // namespace

const state::NotifierProviderFamily<RoomNotifier, std::optional<RoomFilter>>
    roomsProvider(state::AutoDispose);

const state::StreamProviderFamily<QList<RoomModel>, Period> availableRoomsProvider(
    [](state::Ref &ref, const Period &period) {
        // Both wrappers differ only in the DAO watcher they pass.
        return roomsOverPeriod(ref, period, &RoomDao::watchAvailableRoomsByHotelId);
    },
    state::AutoDispose);

const state::StreamProviderFamily<QList<RoomModel>, Period> reservedRoomsProvider(
    [](state::Ref &ref, const Period &period) {
        return roomsOverPeriod(ref, period, &RoomDao::watchReservedRoomsByHotelId);
    },
    state::AutoDispose);

const state::StreamProviderFamily<QList<qint64>, Period> roomCountsProvider(
    [](state::Ref &ref, const Period &period) -> Stream<QList<qint64>> {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        if (!hotelId)
            return {};
        if (!period.from || !period.to)
            throw std::invalid_argument("the room counts need both bounds of their period");
        return RoomDao::watchRoomCounts(*hotelId, *period.from, *period.to);
    },
    state::AutoDispose);

const state::StateProvider<bool> isSavingRoomProvider(false, state::AutoDispose);

RoomNotifier::RoomNotifier(std::optional<RoomFilter> filter)
    : m_filter(std::move(filter))
{}

Stream<QList<RoomModel>> RoomNotifier::build(state::Ref &ref)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId)
        return Stream<QList<RoomModel>>::fromValue({});
    return RoomDao::watchByHotelId(*hotelId, m_filter);
}

QCoro::Task<void> RoomNotifier::insertRoom(QString hotelId, RoomModel room, QList<RoomImageModel> images)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    // Raised for the whole coroutine; there is no explicit lower(), so the flag ends with the
    // RaisedFlag object when the coroutine finishes or throws.
    RaisedFlag saving(ref(), isSavingRoomProvider);
    co_await RoomDao::insertRoom(std::move(hotelId), std::move(room), userId, std::move(images));
    // Without an argument, every filter's and every period's member is rebuilt.
    ref().invalidate(roomsProvider);
    ref().invalidate(availableRoomsProvider);
}

QCoro::Task<void> RoomNotifier::updateRoom(RoomModel room, std::optional<QList<RoomImageModel>> images)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    // Copied before `room` is moved into the DAO call, since the id is needed for the
    // invalidations afterwards.
    const std::optional<QString> roomId = room.id;
    co_await RoomDao::updateRoom(std::move(room), userId, std::move(images));
    ref().invalidate(roomsProvider);
    // The whole family is reset, since the room's first picture may have changed.
    ref().invalidate(roomImageProvider);
    // The update may add pictures and replace the amenity links (when amenityIds is set): the
    // room's one-shot lists of both would otherwise stay as they were.
    if (roomId) {
        ref().invalidate(roomImagesProvider(*roomId));
        ref().invalidate(roomAmenitiesProvider(*roomId));
    }
}

QCoro::Task<bool> RoomNotifier::setHousekeepingStatus(QString roomId, HKStatus status)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    const bool written = co_await RoomDao::setHousekeepingStatus(std::move(roomId), status, userId);
    // A false result means nothing was written, so the lists are left as they are.
    if (written)
        ref().invalidate(roomsProvider);
    co_return written;
}

QCoro::Task<void> RoomNotifier::deleteRoom(QString roomId)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    co_await RoomDao::deleteRoom(std::move(roomId), userId);
    // The room leaves both the room lists and the free rooms of every period.
    ref().invalidate(roomsProvider);
    ref().invalidate(availableRoomsProvider);
}

} // namespace quelmo
