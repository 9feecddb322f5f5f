#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"

#include <optional>

namespace quelmo {

// A row of "groups": a group of hotels; hotels and clients belong to one group each.
struct Group
{
    using Companion = GroupsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString name{};
    std::optional<QString> logo{};
    std::optional<QString> address{};
    std::optional<QString> website{};
};

struct GroupsCompanion
{
    using Record = Group;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> name{};
    ColumnValue<std::optional<QString>> logo{};
    ColumnValue<std::optional<QString>> address{};
    ColumnValue<std::optional<QString>> website{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Group, GroupsCompanion> &tableDefinition(const Group *);

} // namespace quelmo
