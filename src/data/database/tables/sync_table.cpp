/*
 * Declares "sync_meta" with only its key and value columns: a plain tuple stands where the other
 * tables call withTableMixin, so it gets none of the common columns.
 */
#include "data/database/tables/sync_table.h"

#include "data/database/table_definition.h"

namespace quelmo {

const TableDefinition<SyncMetaData, SyncMetaCompanion> &tableDefinition(const SyncMetaData *)
{
    using R = SyncMetaData;
    using C = SyncMetaCompanion;
    static const auto table = declareTable<R, C>(
        u"sync_meta", u"SyncMetaData", u"SyncMetaCompanion",
        std::tuple{column(u"key", &R::key, &C::key), column(u"value", &R::value, &C::value)});
    return table;
}

} // namespace quelmo
