/*
 * Reads room categories: every live one for lists, and the unsynchronised ones for the push. It
 * also marks pushed categories synchronised, either as an async task or over a connection the
 * caller already holds. Every method hands off to a shared dao helper over db().roomCategories().
 */
#include "data/dao/room_category_dao.h"

#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/room_table.h"

namespace quelmo {

QCoro::Task<QList<RoomCategoryModel>> RoomCategoryDao::getAllRoomCategories()
{
    return dao::readLive<RoomCategoryModel>(db().roomCategories());
}

QCoro::Task<QList<RoomCategoryModel>> RoomCategoryDao::getUnsyncedRoomCategories()
{
    return readUnsynced<RoomCategoryModel>(db().roomCategories());
}

QCoro::Task<QStringList> RoomCategoryDao::markRoomCategorySynced(QList<RoomCategoryModel> pushed)
{
    return markSyncedIfUnchanged(db().roomCategories(), std::move(pushed));
}

QStringList RoomCategoryDao::markRoomCategorySynced(sql::Connection &connection,
                                                    const QList<RoomCategoryModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().roomCategories(), pushed);
}

} // namespace quelmo
