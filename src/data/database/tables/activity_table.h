#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"

#include <optional>

namespace quelmo {

// A row of "activities": one entry of the activity journal; `label` holds the activity code
// ("reservation_created"), `date` its moment, `user_id` the acting user.
struct Activity
{
    using Companion = ActivitiesCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString label{};
    std::optional<QString> description{};
    QDateTime date{};
    QString userId{};
};

struct ActivitiesCompanion
{
    using Record = Activity;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> label{};
    ColumnValue<std::optional<QString>> description{};
    ColumnValue<QDateTime> date{};
    ColumnValue<QString> userId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Activity, ActivitiesCompanion> &tableDefinition(const Activity *);

} // namespace quelmo
