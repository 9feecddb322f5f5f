/*
 * Declares the "tasks" table for Task: the common columns, then its own in member order, with
 * room_id referencing rooms and both assigner_id and assignee_id referencing users.
 */
#include "data/database/tables/task_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Task, TasksCompanion> &tableDefinition(const Task *)
{
    using R = Task;
    using C = TasksCompanion;
    // Built on the first call and returned by reference to every later caller.
    static const auto table = declareTable<R, C>(
        u"tasks", u"Task", u"TasksCompanion",
        withTableMixin<R, C>(
            column(u"reference", &R::reference, &C::reference), column(u"label", &R::label, &C::label),
            column(u"description", &R::description, &C::description),
            column(u"status", &R::status, &C::status), column(u"priority", &R::priority, &C::priority),
            column(u"due_date", &R::dueDate, &C::dueDate),
            column(u"room_id", &R::roomId, &C::roomId).references(u"rooms (id)"),
            column(u"assigner_id", &R::assignerId, &C::assignerId).references(u"users (id)"),
            column(u"assignee_id", &R::assigneeId, &C::assigneeId).references(u"users (id)")));
    return table;
}

} // namespace quelmo
