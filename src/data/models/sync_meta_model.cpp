/*
 * Builds a sync bookmark model from its stored row's value.
 */
#include "data/models/sync_meta_model.h"

#include "data/database/tables/sync_table.h"

namespace quelmo {

SyncMetaModel SyncMetaModel::fromData(const SyncMetaData &row)
{
    return {.since = row.value};
}

} // namespace quelmo
