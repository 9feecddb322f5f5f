#include "data/dao/stay_lifecycle.h"

#include "data/dao/dao_support.h"
#include "data/dao/reservation_dao.h"
#include "data/database/table_access.h"
#include "data/database/tables/room_table.h"
#include "data/models/stay_rules.h"
#include "base/custom_exception.h"

namespace quelmo::stays {
namespace {

bool sameTime(const QDateTime &a, const QDateTime &b)
{
    return a.toSecsSinceEpoch() == b.toSecsSinceEpoch();
}

bool holds(const Reservation &row)
{
    return holdsItsRoom(ReservationModel::fromData(row));
}

bool occupies(const Reservation &row)
{
    return occupiesItsRoom(ReservationModel::fromData(row));
}

// Another stay than `stayId` whose guest is in the room.
bool occupiedByAnother(sql::Connection &c, const QString &roomId, const QString &stayId)
{
    const sql::Statement occupant = sql::Select(ReservationsTable().sqlName())
                                        .column(sql::Expr::raw(QStringLiteral("1")))
                                        .where(col(&Reservation::roomId).eq(roomId) &&
                                               col(&Reservation::id).ne(stayId) && dao::occupiesItsRoom())
                                        .limit(1);
    return c.selectOne(occupant).has_value();
}

} // namespace

std::optional<Reservation> stored(sql::Connection &connection, const QString &id)
{
    const ReservationsTable table;
    return readRecord(connection, table, table.select().where(col(&Reservation::id).eq(id)).limit(1));
}

void ensureDatesInOrder(const QDateTime &checkIn, const QDateTime &checkOut)
{
    if (checkOut.toSecsSinceEpoch() <= checkIn.toSecsSinceEpoch())
        throw StayDatesException();
}

void ensureRoomFree(sql::Connection &connection, const QString &roomId, const QDateTime &checkIn,
                    const QDateTime &checkOut, const std::optional<QString> &except)
{
    const sql::Statement holder =
        sql::Select(ReservationsTable().sqlName())
            .column(sql::Expr::raw(QStringLiteral("1")))
            .where(col(&Reservation::roomId).eq(roomId) && dao::holdsItsRoomOver(checkIn, checkOut) &&
                   (except ? col(&Reservation::id).ne(*except) : sql::Expr()))
            .limit(1);
    if (connection.selectOne(holder))
        throw RoomAlreadyBookedException::instance();
}

namespace {

// The room's occupancy written as its stays give it. The occupancy is no one's edit of the room:
// every desk settles it from the same stays after its pull, so it keeps the room's stamp (only
// marked to be sent). A new stamp would make this desk's copy of the whole room, housekeeping
// status included, newer than what a person set at another desk meanwhile.
void writeOccupancy(sql::Connection &connection, const QString &roomId, OccupancyStatus status)
{
    update(connection, RoomsCompanion{.synced = Value(false), .occStatus = Value(status)},
           col(&Room::id).eq(roomId) && col(&Room::occStatus).ne(status));
}

} // namespace

void occupyRoom(sql::Connection &connection, const QString &roomId)
{
    writeOccupancy(connection, roomId, OccupancyStatus::occupied);
}

void releaseRoom(sql::Connection &connection, const QString &roomId, const QString &stayId,
                 const QDateTime &now)
{
    if (occupiedByAnother(connection, roomId, stayId))
        return;
    const RoomsTable rooms;
    const std::optional<Room> room =
        readRecord(connection, rooms, rooms.select().where(col(&Room::id).eq(roomId)).limit(1));
    if (!room)
        return;
    if (room->hkStatus == HKStatus::dirty) {
        writeOccupancy(connection, roomId, OccupancyStatus::available);
        return;
    }
    // A guest who leaves leaves the room to be cleaned: that is a change of the room, stamped now;
    // the occupancy comes with it.
    update(connection,
           dao::changed(RoomsCompanion{.hkStatus = Value(HKStatus::dirty),
                                       .occStatus = Value(OccupancyStatus::available)},
                        now),
           col(&Room::id).eq(roomId));
}

bool settleOccupancy(sql::Connection &connection, const QString &roomId)
{
    const RoomsTable rooms;
    const std::optional<Room> room = readRecord(
        connection, rooms,
        rooms.select().where(col(&Room::id).eq(roomId) && col(&Room::deletedAt).isNull()).limit(1));
    if (!room)
        return false;
    const OccupancyStatus status = occupiedByAnother(connection, roomId, QString())
                                       ? OccupancyStatus::occupied
                                       : OccupancyStatus::available;
    if (room->occStatus == status)
        return false;
    writeOccupancy(connection, roomId, status);
    return true;
}

Reservation apply(sql::Connection &connection, const Reservation &before, const Change &change,
                  const QDateTime &now)
{
    Reservation after = before;
    ReservationsCompanion row;
    if (change.checkIn && !sameTime(*change.checkIn, before.checkIn))
        row.checkIn = Value(after.checkIn = *change.checkIn);
    if (change.checkOut && !sameTime(*change.checkOut, before.checkOut))
        row.checkOut = Value(after.checkOut = *change.checkOut);
    if (change.stayStatus && *change.stayStatus != before.stayStatus)
        row.stayStatus = Value(after.stayStatus = *change.stayStatus);
    if (change.discount && *change.discount != before.discount)
        row.discount = Value(after.discount = *change.discount);
    if (change.isCancelled && *change.isCancelled != before.isCancelled)
        row.isCancelled = Value(after.isCancelled = *change.isCancelled);
    if (change.clientId && *change.clientId != before.clientId)
        row.clientId = Value(after.clientId = *change.clientId);
    if (change.roomId && *change.roomId != before.roomId)
        row.roomId = Value(after.roomId = *change.roomId);
    if (!row.checkIn.present() && !row.checkOut.present() && !row.stayStatus.present() &&
        !row.discount.present() && !row.isCancelled.present() && !row.clientId.present() &&
        !row.roomId.present())
        return before;

    ensureDatesInOrder(after.checkIn, after.checkOut);
    // The time the guest left goes with the stay when staff check a guest out before the
    // check-out; a stay checked out at or after it ended at its check-out, and one no longer
    // checked out (checked in again) has left no more. The check-out itself stays: what the guest
    // owes is reckoned on it.
    if (row.stayStatus.present()) {
        const bool leavesEarly = before.stayStatus == StayStatus::checkedIn &&
                                 after.stayStatus == StayStatus::checkedOut && !change.keepsStamp &&
                                 now < after.checkOut;
        const std::optional<QDateTime> departure = leavesEarly ? std::optional(now) : std::nullopt;
        if (departure != before.departedAt)
            row.departedAt = Value(after.departedAt = departure);
    }
    const bool movesRoom = after.roomId != before.roomId;
    const bool moves = movesRoom || row.checkIn.present() || row.checkOut.present();
    // Only a stay that starts holding its room, or moves, is checked, so that an overlap already
    // stored (two pulled reservations, say) does not block every other change of either.
    if (holds(after) && (!holds(before) || moves))
        ensureRoomFree(connection, after.roomId, after.checkIn, after.checkOut, before.id);

    if (change.keepsStamp)
        row.synced = Value(false);
    else
        row = dao::changed(row, now);
    update(connection, row, col(&Reservation::id).eq(before.id));

    if (occupies(before) && (!occupies(after) || movesRoom))
        releaseRoom(connection, before.roomId, before.id, now);
    if (occupies(after) && (!occupies(before) || movesRoom))
        occupyRoom(connection, after.roomId);
    if (moves || row.discount.present())
        ReservationDao::recomputePaymentStatus(connection, before.id);
    return *stored(connection, before.id);
}

} // namespace quelmo::stays
