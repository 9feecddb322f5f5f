#pragma once

#include "data/models/room_model.h"
#include "platform/async/paged.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

namespace sql {
class Connection;
}

// The rooms of the hotels. Every read sees only live rooms of a live room type, with that type
// (without its category); every list is in number order (roomNumberLess of room_model.h). Each
// write also has a synchronous form over the connection, for a caller's transaction.
class RoomDao final
{
public:
    RoomDao() = delete;

    // Adds the room, a link per id of its amenityIds (each with "room_amenity_created"), the
    // images under the new room's id and "room_created", in one transaction. A room number is
    // unique among the live rooms of its hotel: a number that another live room of the same
    // hotel holds raises RoomNumberException ("ROOM_NUMBER_TAKEN") and writes nothing; another
    // hotel may hold the same number. The stored hotel is the room's own hotelId (`hotelId`, the
    // hotel the staff are working in, stands for it when the room names none).
    static QCoro::Task<void> insertRoom(QString hotelId, RoomModel room, std::optional<QString> userId,
                                        QList<RoomImageModel> images);
    // Returns the new room's id.
    static QString insertRoom(sql::Connection &connection, const QString &hotelId, const RoomModel &room,
                              const std::optional<QString> &userId, const QList<RoomImageModel> &images);

    // Writes what describes the room (number, price, capacity, floor, type, hotel; an empty field
    // keeps its column), makes its amenity links those of amenityIds when that list is set, stores
    // the new images (each must carry the room's id) and appends "room_updated", in one
    // transaction. The housekeeping status is written when the model sets one (the room form marks
    // an edited room to be inspected); the occupancy stays as stored, for it follows the stays. A
    // number that another room of the hotel holds (the room's hotel once updated) raises
    // RoomNumberException. std::invalid_argument without an id.
    static QCoro::Task<void> updateRoom(RoomModel room, std::optional<QString> userId,
                                        std::optional<QList<RoomImageModel>> images = std::nullopt);
    static void updateRoom(sql::Connection &connection, const RoomModel &room,
                           const std::optional<QString> &userId,
                           const std::optional<QList<RoomImageModel>> &images = std::nullopt);

    // Writes the live room's housekeeping status with "room_updated", in one transaction, and
    // returns true; when the room already has that status, or is not stored or deleted, writes
    // nothing (no entry either) and returns false.
    static QCoro::Task<bool> setHousekeepingStatus(QString roomId, HKStatus status,
                                                   std::optional<QString> userId);
    static bool setHousekeepingStatus(sql::Connection &connection, const QString &roomId, HKStatus status,
                                      const std::optional<QString> &userId);

    // Soft-deletes the room and appends "room_deleted"; its links, images and tasks stay as they
    // are. Refused with RoomHasReservationsException ("ROOM_HAS_RESERVATIONS"), before anything is
    // written, while a live reservation of the room is not cancelled (past stays included) or has
    // a live payment: it and its payments would otherwise drop out of every list, of the cash desk
    // and of the revenue, which all join the room.
    static QCoro::Task<void> deleteRoom(QString roomId, std::optional<QString> userId);
    static void deleteRoom(sql::Connection &connection, const QString &roomId,
                           const std::optional<QString> &userId);

    static QCoro::Task<std::optional<RoomModel>> getRoomById(QString roomId);
    static std::optional<RoomModel> getRoomById(sql::Connection &connection, const QString &roomId);

    // The hotel's rooms, narrowed by the filter's set fields; refreshed after every write to
    // rooms or room types.
    static Stream<QList<RoomModel>> watchByHotelId(QString hotelId,
                                                   std::optional<RoomFilter> filter = std::nullopt);
    // The hotel's rooms that no live, uncancelled reservation holds over [from, to), and those that
    // at least one holds (each once). For one period every room is in exactly one of the two.
    // Refreshed after every write to rooms, room types or reservations.
    static Stream<QList<RoomModel>> watchAvailableRoomsByHotelId(QString hotelId, QDateTime from,
                                                                 QDateTime to);
    static Stream<QList<RoomModel>> watchReservedRoomsByHotelId(QString hotelId, QDateTime from,
                                                                QDateTime to);
    // What the dashboard's availability card shows of the hotel's rooms over [from, to), counted
    // by SQL: {every room (as watchByHotelId lists them), those held and occupied, those held and
    // available, those no stay holds (as watchAvailableRoomsByHotelId lists them)}. Run again for a
    // write to the rooms, the types, or a stay over the period.
    static Stream<QList<qint64>> watchRoomCounts(QString hotelId, QDateTime from, QDateTime to);

    // The inventory's cards: the hotel's rooms of a live type (of the category `categoryId` when
    // given), in the order of their numbers, as a list read page by page, each with its type and
    // its live amenities (through live links). A new first page after every write to rooms, room
    // types, room amenities or amenities.
    static Stream<Paged<RoomModel>> watchCards(QString hotelId, std::optional<QString> categoryId);

    // Every unsynchronised room, deleted ones and those of a deleted room type included, without
    // its type.
    static QCoro::Task<QList<RoomModel>> getUnsyncedRooms();
    // Marks synchronised the pushed rooms whose rows still hold what was pushed; returns their ids.
    static QCoro::Task<QStringList> markRoomSynced(QList<RoomModel> pushed);
    static QStringList markRoomSynced(sql::Connection &connection, const QList<RoomModel> &pushed);
};

} // namespace quelmo
