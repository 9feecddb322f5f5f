#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"

namespace quelmo {

// A row of "amenities": an amenity that rooms can offer (linked through "room_amenities").
struct Amenity
{
    using Companion = AmenitiesCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString label{};
};

struct AmenitiesCompanion
{
    using Record = Amenity;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> label{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Amenity, AmenitiesCompanion> &tableDefinition(const Amenity *);

} // namespace quelmo
