#pragma once

// The changes of a stored stay, inside a caller's transaction. Every write of a reservation goes
// through them, so that whatever the desk or the automatic run does, in whatever order, a room is
// occupied exactly while one of its stays is checked in, and is free for booking exactly where no
// stay holds it (the rules are those of data/models/stay_rules.h).

#include "data/database/tables/reservation_table.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quelmo::sql {
class Connection;
}

namespace quelmo::stays {

// The stored reservation with that id, deleted or not; nothing when no row has it.
std::optional<Reservation> stored(sql::Connection &connection, const QString &id);

// StayDatesException unless the check-out comes after the check-in (compared in whole seconds, as
// they are stored).
void ensureDatesInOrder(const QDateTime &checkIn, const QDateTime &checkOut);

// RoomAlreadyBookedException when a reservation other than `except` holds the room over
// [checkIn, checkOut).
void ensureRoomFree(sql::Connection &connection, const QString &roomId, const QDateTime &checkIn,
                    const QDateTime &checkOut, const std::optional<QString> &except = std::nullopt);

// The occupancy follows from the stays and keeps the room's stamp (the room is only marked to be
// sent): every desk settles it alike, and it never makes the room newer than a person's later
// edit of it at another desk (its housekeeping status, say).
//
// A guest of the room has come: the room becomes occupied; its housekeeping state stays.
void occupyRoom(sql::Connection &connection, const QString &roomId);
// The stay `stayId` no longer occupies the room: it becomes available and dirty, unless another
// stay still occupies it (it then stays occupied, as it is). Making it dirty is a change of the
// room, stamped `now`; a room already dirty keeps its stamp.
void releaseRoom(sql::Connection &connection, const QString &roomId, const QString &stayId,
                 const QDateTime &now);
// The occupancy of a live room made what its stored stays give (occupied while one of them
// occupies it, available otherwise), for rows written by another desk: a stay checked out there,
// a room copy sent before its stays. Writes only when it differs, keeping the stamp; the
// housekeeping state is a person's and stays as it is. Returns whether it wrote.
bool settleOccupancy(sql::Connection &connection, const QString &roomId);

// What a change of a stored stay may set; an empty field keeps the stored value.
struct Change
{
    std::optional<QDateTime> checkIn{};
    std::optional<QDateTime> checkOut{};
    std::optional<StayStatus> stayStatus{};
    std::optional<double> discount{};
    std::optional<bool> isCancelled{};
    std::optional<QString> clientId{};
    std::optional<QString> roomId{};
    // The automatic check-in or check-out: no one's edit, every desk makes it by itself from the
    // same rule. The stay keeps its "updatedAt" (it is still marked unsynchronised), so that it
    // never outranks what a person did to the stay at another desk meanwhile (a cancellation, a
    // check-out) when the copies meet.
    bool keepsStamp = false;
};

// Writes the change onto the stored stay `before` and returns the row as it is then stored. Only
// the columns that change are written (with `synced` false and `updated_at` now, kept with
// keepsStamp); a change that changes nothing writes nothing. On the way:
//   - a check-out not after the check-in is refused (StayDatesException);
//   - a stay that holds its room after the change may not start holding it again (a cancellation
//     taken back, a no-show or check-out undone), or move (dates, room), over another stay that
//     holds it (RoomAlreadyBookedException);
//   - a guest checked out by staff before the check-out leaves the time they left
//     (departedAt); a stay no longer checked out has none;
//   - the room of a stay that stops occupying it is released, the room of one that starts
//     occupying it becomes occupied (releaseRoom, occupyRoom);
//   - the payment status is recomputed when the total may have changed (dates, room, discount).
// The new stay status is taken as it is: callers check it against the lifecycle first.
Reservation apply(sql::Connection &connection, const Reservation &before, const Change &change,
                  const QDateTime &now);

} // namespace quelmo::stays
