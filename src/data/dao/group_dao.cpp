/*
 * Reads the groups not yet synchronised for the push and marks the pushed ones synced: the task
 * forms run as their own jobs on db(), the connection form inside a caller's job.
 */
#include "data/dao/group_dao.h"

#include "data/dao/sync_pairs.h"
#include "data/database/tables/group_table.h"

namespace quelmo {

QCoro::Task<QList<GroupModel>> GroupDao::getUnsyncedGroups()
{
    return readUnsynced<GroupModel>(db().groups());
}

QCoro::Task<QStringList> GroupDao::markGroupSynced(QList<GroupModel> pushed)
{
    return markSyncedIfUnchanged(db().groups(), std::move(pushed));
}

QStringList GroupDao::markGroupSynced(sql::Connection &connection, const QList<GroupModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().groups(), pushed);
}

} // namespace quelmo
