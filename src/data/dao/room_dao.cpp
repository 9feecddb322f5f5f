#include "data/dao/room_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/room_amenity_dao.h"
#include "data/dao/room_image_dao.h"
#include "data/dao/sync_pairs.h"
#include "data/dao/watch_scopes.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "platform/clock.h"
#include "base/custom_exception.h"

namespace quelmo {
namespace {

// What describes the room, each set field present and an empty one absent: what the room form
// edits.
RoomsCompanion descriptionSlots(const RoomModel &room)
{
    return {.number = absentIfNull(room.number),
            .price = absentIfNull(room.price),
            .capacity = absentIfNull(room.capacity),
            .floor = absentIfNull(room.floor),
            .typeId = absentIfNull(room.typeId),
            .hotelId = absentIfNull(room.hotelId)};
}

// What an edit writes: the room's description and its housekeeping status when set.
RoomsCompanion editedSlots(const RoomModel &room)
{
    RoomsCompanion row = descriptionSlots(room);
    row.hkStatus = absentIfNull(room.hkStatus);
    return row;
}

// A new room's columns: those of an edit, occStatus always.
RoomsCompanion roomSlots(const RoomModel &room)
{
    RoomsCompanion row = editedSlots(room);
    row.occStatus = Value(room.occStatus);
    return row;
}

// A reservation that deleting its room would hide from every list and total that joins the room:
// one still in use (not cancelled), or one with a live payment.
bool hasReservationsThatCount(sql::Connection &c, const QString &roomId)
{
    const sql::Statement paid = sql::Select(PaymentsTable().sqlName())
                                    .column(sql::Expr::raw(QStringLiteral("1")))
                                    .where(col(&Payment::reservationId).eq(col(&Reservation::id)) &&
                                           col(&Payment::deletedAt).isNull())
                                    .build();
    const sql::Statement counting =
        sql::Select(ReservationsTable().sqlName())
            .column(sql::Expr::raw(QStringLiteral("1")))
            .where(col(&Reservation::roomId).eq(roomId) && col(&Reservation::deletedAt).isNull() &&
                   (col(&Reservation::isCancelled).eq(false) ||
                    sql::Expr::raw(QStringLiteral("EXISTS (") + paid.sql + QLatin1Char(')'), paid.params)))
            .limit(1);
    return c.selectOne(counting).has_value();
}

// A number is unique among the live rooms of its hotel. The file itself holds every room the
// server holds (two desks may have numbered a room alike): the check is made here, where staff
// create or renumber a room. An update that leaves the number or the hotel out keeps the stored
// one, so the pair is checked as it will be stored, and only when it changes.
void ensureNumberFree(sql::Connection &c, std::optional<QString> number, std::optional<QString> hotelId,
                      const std::optional<QString> &roomId = std::nullopt)
{
    if (roomId) {
        const std::optional<sql::Row> stored = c.selectOne(sql::Select(RoomsTable().sqlName())
                                                               .column(col(&Room::number))
                                                               .column(col(&Room::hotelId))
                                                               .where(col(&Room::id).eq(*roomId))
                                                               .limit(1));
        if (!stored)
            return;
        number = number.value_or((*stored)[0].toText());
        hotelId = hotelId.value_or((*stored)[1].toText());
        // A room that keeps its number and hotel is not checked: two desks may have numbered a
        // room alike, and either copy stays editable until one is renumbered.
        if (*number == (*stored)[0].toText() && *hotelId == (*stored)[1].toText())
            return;
    }
    if (!number || !hotelId)
        return;
    const sql::Expr other = roomId ? col(&Room::id).ne(*roomId) : sql::Expr();
    const sql::Statement taken =
        sql::Select(RoomsTable().sqlName())
            .column(sql::Expr::raw(QStringLiteral("1")))
            .where(col(&Room::hotelId).eq(*hotelId) && col(&Room::number).eq(*number) &&
                   col(&Room::deletedAt).isNull() && other)
            .limit(1);
    if (c.selectOne(taken))
        throw CustomException::roomNumberTaken();
}

// Rooms with their live room type: every column of both, read back by prefix.
sql::Select roomsWithTypes()
{
    const RoomsTable rooms;
    const RoomTypesTable types;
    sql::Select select(rooms.sqlName());
    select.columns(rooms.statementName(), rooms.info().sqlNames())
        .columns(types.statementName(), types.info().sqlNames())
        .join(types.sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull());
    return select;
}

QList<RoomModel> readRoomsWithTypes(sql::Connection &c, const sql::Statement &statement)
{
    RoomsTable::RowReader room(RoomsTable().statementName());
    RoomTypesTable::RowReader type(RoomTypesTable().statementName());
    QList<RoomModel> rooms;
    c.forEach(statement.sql, statement.params, [&](const sql::Row &row) {
        rooms.append(RoomModel::fromData(room(row), type(row), std::nullopt));
    });
    return rooms;
}

// The rooms of the select in number order (dao::roomNumberOrder), each keeping its place when it
// changes; run again for any write to the select's tables and for those `alsoRead` lets through.
Stream<QList<RoomModel>> watchRooms(sql::Select select, sql::WatchScope alsoRead = {})
{
    for (const sql::Expr &term : dao::roomNumberOrder())
        select.orderBy(term);
    select.orderBy(col(&Room::id));
    for (const QString &table : select.tables())
        alsoRead.table(table);
    return db().watch(std::move(alsoRead), [statement = select.build()](sql::Connection &c) {
        return readRoomsWithTypes(c, statement);
    });
}

// The stays whose holding of their room over [from, to) can change a free or held room's list.
sql::WatchScope staysOver(const QDateTime &from, const QDateTime &to)
{
    return std::move(sql::WatchScope().rows(ReservationsTable().sqlName(), dao::staysOverlapping(from, to)));
}

sql::Expr liveRoomsOf(const QString &hotelId)
{
    return col(&Room::hotelId).eq(hotelId) && col(&Room::deletedAt).isNull();
}

// Some reservation holds the room over [from, to). A subquery rather than a join: it stops at the
// first reservation that holds the room, and lists each room once without grouping.
sql::Expr heldOver(const QDateTime &from, const QDateTime &to)
{
    const sql::Statement holder =
        sql::Select(ReservationsTable().sqlName())
            .column(sql::Expr::raw(QStringLiteral("1")))
            .where(col(&Reservation::roomId).eq(col(&Room::id)) && dao::holdsItsRoomOver(from, to))
            .build();
    return sql::Expr::raw(QStringLiteral("EXISTS (") + holder.sql + QLatin1Char(')'), holder.params);
}

} // namespace

QCoro::Task<void> RoomDao::insertRoom(QString hotelId, RoomModel room, std::optional<QString> userId,
                                      QList<RoomImageModel> images)
{
    auto job = [hotelId = std::move(hotelId), room = std::move(room), userId = std::move(userId),
                images = std::move(images)](sql::Connection &c) {
        insertRoom(c, hotelId, room, userId, images);
    };
    co_await db().run(std::move(job));
}

QString RoomDao::insertRoom(sql::Connection &connection, const QString &hotelId, const RoomModel &room,
                            const std::optional<QString> &userId, const QList<RoomImageModel> &images)
{
    return ActivityDao::journaled(connection, ActivityCode::roomCreated, userId, [&](sql::Connection &c) {
        ensureNumberFree(c, room.number, room.hotelId ? room.hotelId : std::optional(hotelId));
        const QString id = insert(c, roomSlots(room));
        if (room.amenityIds) {
            for (const QString &amenityId : *room.amenityIds)
                RoomAmenityDao::insertRoomAmenity(c, id, amenityId, userId);
        }
        if (!images.isEmpty()) {
            QList<RoomImageModel> ofRoom;
            ofRoom.reserve(images.size());
            for (const RoomImageModel &image : images)
                ofRoom.append(image.copyWith({.roomId = id}));
            RoomImageDao::insertImages(c, ofRoom);
        }
        return id;
    });
}

QCoro::Task<void> RoomDao::updateRoom(RoomModel room, std::optional<QString> userId,
                                      std::optional<QList<RoomImageModel>> images)
{
    auto job = [room = std::move(room), userId = std::move(userId),
                images = std::move(images)](sql::Connection &c) { updateRoom(c, room, userId, images); };
    co_await db().run(std::move(job));
}

void RoomDao::updateRoom(sql::Connection &connection, const RoomModel &room,
                         const std::optional<QString> &userId,
                         const std::optional<QList<RoomImageModel>> &images)
{
    const QString &id = dao::requireId(room.id, "updateRoom");
    ActivityDao::journaled(connection, ActivityCode::roomUpdated, userId, [&](sql::Connection &c) {
        if (room.number || room.hotelId)
            ensureNumberFree(c, room.number, room.hotelId, id);
        update(c, dao::changed(editedSlots(room), currentDateTime()), col(&Room::id).eq(id));
        // The room form sends the ticked amenities; a room read from the database has no list
        // (nothing to change).
        if (room.amenityIds)
            RoomAmenityDao::replaceRoomAmenities(c, id, *room.amenityIds, userId);
        if (images && !images->isEmpty())
            RoomImageDao::insertImages(c, *images);
    });
}

QCoro::Task<void> RoomDao::deleteRoom(QString roomId, std::optional<QString> userId)
{
    auto job = [roomId = std::move(roomId), userId = std::move(userId)](sql::Connection &c) {
        deleteRoom(c, roomId, userId);
    };
    co_await db().run(std::move(job));
}

void RoomDao::deleteRoom(sql::Connection &connection, const QString &roomId,
                         const std::optional<QString> &userId)
{
    ActivityDao::journaled(connection, ActivityCode::roomDeleted, userId, [&](sql::Connection &c) {
        // Checked inside the transaction, so no reservation can be added between check and write.
        if (hasReservationsThatCount(c, roomId))
            throw RoomHasReservationsException();
        update(c, dao::softDeleted<RoomsCompanion>(currentDateTime()), col(&Room::id).eq(roomId));
    });
}

QCoro::Task<bool> RoomDao::setHousekeepingStatus(QString roomId, HKStatus status,
                                                 std::optional<QString> userId)
{
    auto job = [roomId = std::move(roomId), status, userId = std::move(userId)](sql::Connection &c) {
        return setHousekeepingStatus(c, roomId, status, userId);
    };
    co_return co_await db().run(std::move(job));
}

bool RoomDao::setHousekeepingStatus(sql::Connection &connection, const QString &roomId, HKStatus status,
                                    const std::optional<QString> &userId)
{
    // The stored text, not the status it reads as: a value from the server that this desk cannot
    // read shows as the first status, and choosing that status must still replace it.
    const std::optional<sql::Row> stored =
        connection.selectOne(sql::Select(RoomsTable().sqlName())
                                 .column(col(&Room::hkStatus))
                                 .where(col(&Room::id).eq(roomId) && col(&Room::deletedAt).isNull())
                                 .limit(1));
    if (!stored || (*stored)[0] == toSqlValue(status))
        return false;
    ActivityDao::journaled(connection, ActivityCode::roomUpdated, userId, [&](sql::Connection &c) {
        update(c, dao::changed(RoomsCompanion{.hkStatus = Value(status)}, currentDateTime()),
               col(&Room::id).eq(roomId));
    });
    return true;
}

QCoro::Task<std::optional<RoomModel>> RoomDao::getRoomById(QString roomId)
{
    auto job = [roomId = std::move(roomId)](sql::Connection &c) { return getRoomById(c, roomId); };
    co_return co_await db().run(std::move(job));
}

std::optional<RoomModel> RoomDao::getRoomById(sql::Connection &connection, const QString &roomId)
{
    sql::Select select = roomsWithTypes();
    select.where(col(&Room::id).eq(roomId) && col(&Room::deletedAt).isNull()).limit(1);
    QList<RoomModel> rooms = readRoomsWithTypes(connection, select.build());
    return rooms.isEmpty() ? std::nullopt : std::optional(std::move(rooms.front()));
}

Stream<QList<RoomModel>> RoomDao::watchByHotelId(QString hotelId, std::optional<RoomFilter> filter)
{
    sql::Select select = roomsWithTypes();
    select.where(col(&Room::hotelId).eq(hotelId));
    if (filter && filter->hkStatus)
        select.where(col(&Room::hkStatus).eq(*filter->hkStatus));
    if (filter && filter->occStatus)
        select.where(col(&Room::occStatus).eq(*filter->occStatus));
    if (filter && filter->floor)
        select.where(col(&Room::floor).eq(*filter->floor));
    select.where(col(&Room::deletedAt).isNull());
    return watchRooms(select);
}

Stream<QList<RoomModel>> RoomDao::watchAvailableRoomsByHotelId(QString hotelId, QDateTime from, QDateTime to)
{
    sql::Select select = roomsWithTypes();
    select.where(liveRoomsOf(hotelId) && !heldOver(from, to));
    return watchRooms(select, staysOver(from, to));
}

Stream<QList<RoomModel>> RoomDao::watchReservedRoomsByHotelId(QString hotelId, QDateTime from, QDateTime to)
{
    sql::Select select = roomsWithTypes();
    select.where(liveRoomsOf(hotelId) && heldOver(from, to));
    return watchRooms(select, staysOver(from, to));
}

Stream<QList<qint64>> RoomDao::watchRoomCounts(QString hotelId, QDateTime from, QDateTime to)
{
    // Each room once, with whether a stay holds it: the rooms that the period's stays hold (sought
    // by their arrival, once) are looked up, not each room's stays in turn. The LIMIT keeps the
    // rooms a subquery of their own, so that "held" is worked out once per room, not once per sum.
    const sql::Statement holders = sql::Select(ReservationsTable().sqlName())
                                       .column(col(&Reservation::roomId))
                                       .where(dao::holdsItsRoomOver(from, to))
                                       .build();
    sql::Select rooms(RoomsTable().sqlName());
    rooms.join(RoomTypesTable().sqlName(),
               col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .column(col(&Room::occStatus), QStringLiteral("occ"))
        .column(sql::Expr::raw(col(&Room::id).sql() + QStringLiteral(" IN (") + holders.sql + QLatin1Char(')'),
                               holders.params),
                QStringLiteral("held"))
        .where(liveRoomsOf(hotelId))
        .limit(-1);
    const sql::Statement inner = rooms.build();
    std::vector<sql::Value> params{toSqlValue(OccupancyStatus::occupied), toSqlValue(OccupancyStatus::available)};
    params.insert(params.end(), inner.params.begin(), inner.params.end());
    sql::Statement statement{
        QStringLiteral("SELECT COUNT(*), TOTAL(\"held\" AND \"occ\" = ?), TOTAL(\"held\" AND \"occ\" = ?), "
                       "TOTAL(NOT \"held\") FROM (") +
            inner.sql + QLatin1Char(')'),
        std::move(params)};
    sql::WatchScope scope = staysOver(from, to);
    for (const QString &table : rooms.tables())
        scope.table(table);
    return db().watch(std::move(scope), [statement = std::move(statement)](sql::Connection &c) {
        QList<qint64> counts;
        if (const std::optional<sql::Row> row = c.selectOne(statement))
            for (const sql::Value &value : row->values())
                counts.append(value.isNull() ? 0 : value.toInt64());
        return counts;
    });
}

QCoro::Task<QList<RoomModel>> RoomDao::getUnsyncedRooms()
{
    return readUnsynced<RoomModel>(db().rooms());
}

QCoro::Task<QStringList> RoomDao::markRoomSynced(QList<RoomModel> pushed)
{
    return markSyncedIfUnchanged(db().rooms(), std::move(pushed));
}

QStringList RoomDao::markRoomSynced(sql::Connection &connection, const QList<RoomModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().rooms(), pushed);
}

} // namespace quelmo
