/*
 * Builds the one shared descriptor of "amenities", with label as its only declared column.
 */
#include "data/database/tables/amenity_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

// The unnamed pointer is never read; only its type selects this overload of tableDefinition.
const TableDefinition<Amenity, AmenitiesCompanion> &tableDefinition(const Amenity *)
{
    using R = Amenity;
    using C = AmenitiesCompanion;
    static const auto table =
        declareTable<R, C>(u"amenities", u"Amenity", u"AmenitiesCompanion",
                           withTableMixin<R, C>(column(u"label", &R::label, &C::label)));
    return table;
}

} // namespace quelmo
