/*
 * Builds the descriptor of "clients" once. Its type and fidelity_status fields are enumerations,
 * so those columns accept only known JSON names, and group_id refers to groups.
 */
#include "data/database/tables/client_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Client, ClientsCompanion> &tableDefinition(const Client *)
{
    using R = Client;
    using C = ClientsCompanion;
    // keeping adds name_key as a nullable text column after the declared ones. It stays out of
    // TableInfo::columns, so read, columnMap and text never touch it. The quotes around groups
    // reach the SQL unchanged.
    static const auto table = declareTable<R, C>(
        u"clients", u"Client", u"ClientsCompanion",
        withTableMixin<R, C>(column(u"id_number", &R::idNumber, &C::idNumber),
                             column(u"name", &R::name, &C::name), column(u"type", &R::type, &C::type),
                             column(u"phone", &R::phone, &C::phone), column(u"email", &R::email, &C::email),
                             column(u"fidelity_status", &R::fidelityStatus, &C::fidelityStatus),
                             column(u"preferences", &R::preferences, &C::preferences),
                             column(u"group_id", &R::groupId, &C::groupId).references(u"\"groups\" (id)")))
                                  .keeping(QStringLiteral("name_key"));
    return table;
}

} // namespace quelmo
