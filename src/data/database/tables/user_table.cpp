/*
 * Declares the "users" table for User: the common columns, then its own in member order, with
 * hotel_id referencing hotels.
 */
#include "data/database/tables/user_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<User, UsersCompanion> &tableDefinition(const User *)
{
    using R = User;
    using C = UsersCompanion;
    // is_active takes falseDefault on the client when an insert carries none, as id takes
    // generateUuid, rather than a default in SQL.
    static const auto table = declareTable<R, C>(
        u"users", u"User", u"UsersCompanion",
        withTableMixin<R, C>(
            column(u"name", &R::name, &C::name), column(u"phone", &R::phone, &C::phone),
            column(u"role", &R::role, &C::role), column(u"email", &R::email, &C::email),
            column(u"picture", &R::picture, &C::picture), column(u"bytes", &R::bytes, &C::bytes),
            column(u"password", &R::password, &C::password),
            column(u"is_active", &R::isActive, &C::isActive).withClientDefault(&falseDefault),
            column(u"hotel_id", &R::hotelId, &C::hotelId).references(u"hotels (id)")));
    return table;
}

} // namespace quelmo
