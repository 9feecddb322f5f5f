/*
 * Builds the descriptor of "activities" once, on the first call, and returns that same instance on
 * every later call.
 */
#include "data/database/tables/activity_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Activity, ActivitiesCompanion> &tableDefinition(const Activity *)
{
    using R = Activity;
    using C = ActivitiesCompanion;
    // Columns follow Activity's member order. date carries an SQL default, and user_id a
    // REFERENCES constraint to users (id).
    static const auto table = declareTable<R, C>(
        u"activities", u"Activity", u"ActivitiesCompanion",
        withTableMixin<R, C>(column(u"label", &R::label, &C::label),
                             column(u"description", &R::description, &C::description),
                             column(u"date", &R::date, &C::date).withSqlDefault(SqlDefault::currentTime()),
                             column(u"user_id", &R::userId, &C::userId).references(u"users (id)")));
    return table;
}

} // namespace quelmo
