/*
 * Builds the descriptor of "hotels" once, from twelve columns passed to withTableMixin. The
 * optional text fields become nullable Text columns, bytes becomes a nullable Blob, and type
 * becomes an Enumeration.
 */
#include "data/database/tables/hotel_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Hotel, HotelsCompanion> &tableDefinition(const Hotel *)
{
    using R = Hotel;
    using C = HotelsCompanion;
    // If this list strays from Hotel's member order, the DeclaredTable constructor throws
    // logic_error during the first call's static initialisation. The next call then tries the
    // initialisation again.
    static const auto table = declareTable<R, C>(
        u"hotels", u"Hotel", u"HotelsCompanion",
        withTableMixin<R, C>(
            column(u"name", &R::name, &C::name), column(u"logo", &R::logo, &C::logo),
            column(u"bytes", &R::bytes, &C::bytes), column(u"type", &R::type, &C::type),
            column(u"description", &R::description, &C::description),
            column(u"address", &R::address, &C::address), column(u"city", &R::city, &C::city),
            column(u"email", &R::email, &C::email), column(u"phone", &R::phone, &C::phone),
            column(u"website", &R::website, &C::website), column(u"currency", &R::currency, &C::currency),
            column(u"group_id", &R::groupId, &C::groupId).references(u"\"groups\" (id)")));
    return table;
}

} // namespace quelmo
