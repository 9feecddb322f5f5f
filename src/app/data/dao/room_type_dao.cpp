/*
 * Reads and sync bookkeeping for room types. A category's live types are read in a job run on the
 * database. The unsynced and mark-synced calls hand the roomTypes table to shared sync helpers:
 * one overload awaits its own job, the other works on a connection the caller already holds.
 */
#include "app/data/dao/room_type_dao.h"

#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/room_table.h"

namespace quelmo {

QCoro::Task<QList<RoomTypeModel>> RoomTypeDao::getRoomTypesByCatId(QString categoryId)
{
    // A type matches only when it has the category and no deletion time, so soft-deleted types
    // never appear.
    auto job = [categoryId = std::move(categoryId)](sql::Connection &c) {
        QList<RoomTypeModel> types;
        for (const RoomType &row :
             readRecords(c, RoomTypesTable(),
                         col(&RoomType::categoryId).eq(categoryId) && col(&RoomType::deletedAt).isNull()))
            types.append(RoomTypeModel::fromData(row));
        return types;
    };
    co_return co_await db().run(std::move(job));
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
