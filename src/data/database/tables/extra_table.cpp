/*
 * Builds the descriptor of "extras" once: a text label, a price held in a Real column, and
 * hotel_id referring to hotels (id).
 */
#include "data/database/tables/extra_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Extra, ExtrasCompanion> &tableDefinition(const Extra *)
{
    using R = Extra;
    using C = ExtrasCompanion;
    // Every call after the first returns this same static object.
    static const auto table = declareTable<R, C>(
        u"extras", u"Extra", u"ExtrasCompanion",
        withTableMixin<R, C>(column(u"label", &R::label, &C::label), column(u"price", &R::price, &C::price),
                             column(u"hotel_id", &R::hotelId, &C::hotelId).references(u"hotels (id)")));
    return table;
}

} // namespace quelmo
