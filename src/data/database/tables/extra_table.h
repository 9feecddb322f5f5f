#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"

namespace quelmo {

// A row of "extras": a billable extra service of a hotel (booked through "reservation_extras").
struct Extra
{
    using Companion = ExtrasCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString label{};
    double price = 0;
    QString hotelId{};
};

struct ExtrasCompanion
{
    using Record = Extra;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> label{};
    ColumnValue<double> price{};
    ColumnValue<QString> hotelId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Extra, ExtrasCompanion> &tableDefinition(const Extra *);

} // namespace quelmo
