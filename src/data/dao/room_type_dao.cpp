/*
 * Read-side access to room types. It filters the live types by category and passes the sync reads
 * and marks on to the shared helpers, with the asynchronous mark going through the database and
 * the synchronous one using the caller's connection.
 */
#include "data/dao/room_type_dao.h"

#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/room_table.h"

namespace quelmo {

QCoro::Task<QList<RoomTypeModel>> RoomTypeDao::getRoomTypesByCatId(QString categoryId)
{
    // Only the category id is matched; the category row itself is not read.
    return dao::readLive<RoomTypeModel>(db().roomTypes(), col(&RoomType::categoryId).eq(categoryId));
}

QCoro::Task<QList<RoomTypeModel>> RoomTypeDao::getUnsyncedRoomTypes()
{
    return readUnsynced<RoomTypeModel>(db().roomTypes());
}

QCoro::Task<QStringList> RoomTypeDao::markRoomTypeSynced(QList<RoomTypeModel> pushed)
{
    return markSyncedIfUnchanged(db().roomTypes(), std::move(pushed));
}

QStringList RoomTypeDao::markRoomTypeSynced(sql::Connection &connection, const QList<RoomTypeModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().roomTypes(), pushed);
}

} // namespace quelmo
