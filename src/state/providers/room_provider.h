#pragma once

#include "data/models/room_model.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// The current hotel's live rooms of a live type, each with its type, narrowed by the filter's
// floor, housekeeping and occupancy status where set; follows the rooms and room types. While
// there is no hotel: one empty list. Screens call the operations on the member for std::nullopt.
class RoomNotifier final : public state::StreamNotifier<QList<RoomModel>>
{
public:
    explicit RoomNotifier(std::optional<RoomFilter> filter);
    Stream<QList<RoomModel>> build(state::Ref &ref) override;

    // Stores the room with its amenity links and images ("room_created") while raising
    // isSavingRoomProvider (lowered on every path), then rebuilds roomsProvider and
    // availableRoomsProvider (every member). A number that any room holds, deleted ones included,
    // fails with RoomNumberException ("ROOM_NUMBER_TAKEN") and stores nothing.
    QCoro::Task<void> insertRoom(QString hotelId, RoomModel room, QList<RoomImageModel> images);
    // Writes what describes the room ("room_updated"; RoomNumberException for a number another
    // room holds; its housekeeping and occupancy status stay as stored) and adds the given new
    // images, then rebuilds roomsProvider, roomImageProvider (every member), and
    // roomImagesProvider and roomAmenitiesProvider of this room. No saving flag.
    QCoro::Task<void> updateRoom(RoomModel room, std::optional<QList<RoomImageModel>> images = std::nullopt);
    // Writes the room's housekeeping status ("room_updated"), then rebuilds roomsProvider; a room
    // that already has it, or is gone, is left as it is, without an entry (returns false).
    QCoro::Task<bool> setHousekeepingStatus(QString roomId, HKStatus status);
    // Soft-deletes the room ("room_deleted"), then rebuilds roomsProvider and availableRoomsProvider.
    // RoomHasReservationsException ("This room still has reservations and cannot be deleted")
    // while a reservation of the room is in use or paid; nothing is deleted then.
    QCoro::Task<void> deleteRoom(QString roomId);

private:
    std::optional<RoomFilter> m_filter;
};
// AsyncValue<QList<RoomModel>> per filter; auto-disposing.
//     co_await container.notifier(roomsProvider(std::nullopt))->insertRoom(hotelId, room, images);
extern const state::NotifierProviderFamily<RoomNotifier, std::optional<RoomFilter>> roomsProvider;

// The current hotel's rooms that no live, uncancelled stay holds over [from, to), and those that
// at least one holds (each once). Both bounds are required (an error value otherwise). Stay
// loading without a hotel. Auto-disposing; equal periods share one database watch.
extern const state::StreamProviderFamily<QList<RoomModel>, Period> availableRoomsProvider;
extern const state::StreamProviderFamily<QList<RoomModel>, Period> reservedRoomsProvider;
// What the availability card shows of the current hotel's rooms over the period, counted by SQL:
// {all, held and occupied, held and available, free} (RoomDao::watchRoomCounts). Both bounds are
// required; loading without a hotel. Auto-disposing.
extern const state::StreamProviderFamily<QList<qint64>, Period> roomCountsProvider;
// The places of roomCountsProvider's counts.
enum class RoomCount : qsizetype { all = 0, occupied = 1, reserved = 2, free = 3 };
// One of roomCountsProvider's counts; none while they load or failed.
inline std::optional<qint64> roomCountOf(const state::AsyncValue<QList<qint64>> &counts, RoomCount which)
{
    const QList<qint64> *list = counts.valueOrNull();
    const auto index = static_cast<qsizetype>(which);
    if (!list || counts.hasError() || index >= list->size())
        return std::nullopt;
    return list->at(index);
}

// True while insertRoom runs; auto-disposing.
extern const state::StateProvider<bool> isSavingRoomProvider;

} // namespace quelmo
