/*
 * Looks up one synchronisation bookmark by key. The read runs as a job on the database, and the
 * stored row is turned into a model.
 */
#include "app/data/dao/sync_dao.h"

#include "app/data/database/app_database.h"
#include "app/data/database/table_access.h"
#include "app/data/database/tables/sync_table.h"

namespace quelmo {

QCoro::Task<std::optional<SyncMetaModel>> SyncMetaDao::getSyncMetaByKey(QString key)
{
    auto job = [key = std::move(key)](sql::Connection &c) -> std::optional<SyncMetaModel> {
        const SyncMetaTable table;
        // limit(1) takes at most one row; with no match the result stays empty rather than holding
        // a default model.
        const std::optional<SyncMetaData> row =
            readRecord(c, table, table.select().where(col(&SyncMetaData::key).eq(key)).limit(1));
        return row ? std::optional(SyncMetaModel::fromData(*row)) : std::nullopt;
    };
    co_return co_await db().run(std::move(job));
}

} // namespace quelmo
