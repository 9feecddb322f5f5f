#pragma once

#include "data/models/room_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

namespace sql {
class Connection;
}

// The pictures of rooms. Writes append no journal entry; each has a synchronous form over the
// connection, for a caller's transaction (the room's insert and update call insertImages).
class RoomImageDao final
{
public:
    RoomImageDao() = delete;

    // The live images of the room, with their bytes (possibly an empty list).
    static QCoro::Task<QList<RoomImageModel>> getByRoomId(QString roomId);
    // One live image of the room, or nothing.
    static QCoro::Task<std::optional<RoomImageModel>> getFirstByRoomId(QString roomId);

    // Stores the pictures, all or none, each under the room id it carries (required) with a new id
    // and no link; the images' own ids are ignored.
    static QCoro::Task<void> insertImages(QList<RoomImageModel> images);
    static void insertImages(sql::Connection &connection, const QList<RoomImageModel> &images);

    // Soft-deletes the picture (an unknown id changes nothing).
    static QCoro::Task<void> deleteRoomImage(QString imageId);
    static void deleteRoomImage(sql::Connection &connection, const QString &imageId);

    // Every unsynchronised picture, deleted ones included, with its bytes.
    static QCoro::Task<QList<RoomImageModel>> getUnsyncedRoomImages();
    // Marks synchronised the pushed pictures whose rows still hold what was pushed; returns their
    // ids.
    static QCoro::Task<QStringList> markRoomImageSynced(QList<RoomImageModel> pushed);
    static QStringList markRoomImageSynced(sql::Connection &connection, const QList<RoomImageModel> &pushed);
};

} // namespace quelmo
