/*
 * Reads, stores and soft-deletes room pictures. Each write has an asynchronous form that moves its
 * arguments into a job for db().run and calls the synchronous form over that connection, so
 * callers already inside a transaction can use the synchronous form directly. The synchronisation
 * reads the unsynchronised rows and marks them synchronised once pushed.
 */
#include "data/dao/room_image_dao.h"

#include "data/dao/dao_support.h"
#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/room_image.h"
#include "platform/clock.h"

namespace quelmo {
QCoro::Task<QList<RoomImageModel>> RoomImageDao::getByRoomId(QString roomId)
{
    // The filter is only on the room id; readLive is handed the table and that condition.
    return dao::readLive<RoomImageModel>(db().roomImages(), col(&RoomImage::roomId).eq(roomId));
}

QCoro::Task<std::optional<RoomImageModel>> RoomImageDao::getFirstByRoomId(QString roomId)
{
    // The room id is moved into the job so it outlives this call while the job runs on the
    // database.
    auto job = [roomId = std::move(roomId)](sql::Connection &c) -> std::optional<RoomImageModel> {
        const RoomImagesTable images;
        const std::optional<RoomImage> row =
            readRecord(c, images,
                       images.select()
                           .where(col(&RoomImage::roomId).eq(roomId) && col(&RoomImage::deletedAt).isNull())
                           .limit(1));
        return row ? std::optional(RoomImageModel::fromData(*row)) : std::nullopt;
    };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<void> RoomImageDao::insertImages(QList<RoomImageModel> images)
{
    auto job = [images = std::move(images)](sql::Connection &c) { insertImages(c, images); };
    co_await db().run(std::move(job));
}

// All rows go into one batch that is run once. An empty list runs nothing.
void RoomImageDao::insertImages(sql::Connection &connection, const QList<RoomImageModel> &images)
{
    WriteBatch batch;
    for (const RoomImageModel &image : images)
        batch.insert(RoomImagesCompanion{.image = Value(std::optional(image.image.value_or(QByteArray()))),
                                         .roomId = absentIfNull(image.roomId)});
    if (!batch.isEmpty())
        batch.run(connection);
}

QCoro::Task<void> RoomImageDao::deleteRoomImage(QString imageId)
{
    auto job = [imageId = std::move(imageId)](sql::Connection &c) { deleteRoomImage(c, imageId); };
    co_await db().run(std::move(job));
}

void RoomImageDao::deleteRoomImage(sql::Connection &connection, const QString &imageId)
{
    // Only the soft-delete columns are written, stamped with the current time. An id matching no
    // row updates nothing.
    update(connection, dao::softDeleted<RoomImagesCompanion>(currentDateTime()),
           col(&RoomImage::id).eq(imageId));
}

QCoro::Task<QList<RoomImageModel>> RoomImageDao::getUnsyncedRoomImages()
{
    return readUnsynced<RoomImageModel>(db().roomImages());
}

QCoro::Task<QStringList> RoomImageDao::markRoomImageSynced(QList<RoomImageModel> pushed)
{
    return markSyncedIfUnchanged(db().roomImages(), std::move(pushed));
}

QStringList RoomImageDao::markRoomImageSynced(sql::Connection &connection,
                                              const QList<RoomImageModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().roomImages(), pushed);
}

} // namespace quelmo
