#pragma once

#include "data/database/column_value.h"
#include "data/database/schema_fwd.h"
#include "data/database/table.h"

namespace quelmo {

// A row of "sync_meta": a synchronisation bookmark, a text value under a text key (the primary
// key). This table has none of the five common columns.
struct SyncMetaData
{
    using Companion = SyncMetaCompanion;
    QString key{};
    QString value{};
};

struct SyncMetaCompanion
{
    using Record = SyncMetaData;
    ColumnValue<QString> key{};
    ColumnValue<QString> value{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<SyncMetaData, SyncMetaCompanion> &tableDefinition(const SyncMetaData *);

} // namespace quelmo
