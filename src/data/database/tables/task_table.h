/*
 * Declares the task record, its partial row whose ColumnValue slots mirror the record's fields one
 * for one, and the lookup of the tasks table's definition.
 */
#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"
#include "data/models/enums.h"

namespace quelmo {

// A row of "tasks": a housekeeping or maintenance task on a room, assigned by one user to another.
struct Task
{
    using Companion = TasksCompanion;
    // Expands to the five common fields first, matching the column order that withTableMixin
    // declares.
    QUELMO_TABLE_MIXIN_FIELDS
    QString reference{};
    QString label{};
    QString description{};
    TaskStatus status = TaskStatus::todo;
    TaskPriority priority = TaskPriority::low;
    QDateTime dueDate{};
    QString roomId{};
    QString assignerId{};
    QString assigneeId{};
};

struct TasksCompanion
{
    using Record = Task;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> reference{};
    ColumnValue<QString> label{};
    ColumnValue<QString> description{};
    ColumnValue<TaskStatus> status{};
    ColumnValue<TaskPriority> priority{};
    ColumnValue<QDateTime> dueDate{};
    ColumnValue<QString> roomId{};
    ColumnValue<QString> assignerId{};
    ColumnValue<QString> assigneeId{};
    // Only the partial row carries rowid; Task has no field for it.
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Task, TasksCompanion> &tableDefinition(const Task *);

} // namespace quelmo
