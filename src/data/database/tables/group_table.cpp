/*
 * Builds the descriptor of "groups" once. logo, address and website are std::optional fields, so
 * their columns are nullable and read back as std::nullopt on NULL.
 */
#include "data/database/tables/group_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Group, GroupsCompanion> &tableDefinition(const Group *)
{
    using R = Group;
    using C = GroupsCompanion;
    // name is a plain QString, so a NULL there makes read throw NullValueError.
    static const auto table =
        declareTable<R, C>(u"groups", u"Group", u"GroupsCompanion",
                           withTableMixin<R, C>(column(u"name", &R::name, &C::name),          //
                                                column(u"logo", &R::logo, &C::logo),          //
                                                column(u"address", &R::address, &C::address), //
                                                column(u"website", &R::website, &C::website)));
    return table;
}

} // namespace quelmo
