/*
 * Writes and reads a hotel's tasks. A new task is inserted inside an activity journal entry, under
 * a reference drawn free for the tasks table. The one-shot list and the paged watch both start
 * from the joined select that tasksOf builds, and taskOf turns each joined row into a model. The
 * sync calls hand the tasks table to shared helpers that read unsynced rows and mark pushed ones
 * synced.
 */
#include "app/data/dao/task_dao.h"

#include "app/data/dao/activity_dao.h"
#include "app/data/dao/dao_support.h"
#include "app/data/dao/paged_reads.h"
#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/room_table.h"
#include "app/data/database/tables/task_table.h"
#include "app/data/database/tables/user_table.h"
#include "utils/ref_generator.h"

namespace quelmo {

QCoro::Task<void> TaskDao::insertTask(TaskModel task, std::optional<QString> userId)
{
    // The task and user id are captured by value, so the job does not depend on the caller's frame
    // while it waits for the database.
    auto job = [task = std::move(task), userId = std::move(userId)](sql::Connection &c) {
        insertTask(c, task, userId);
    };
    co_await db().run(std::move(job));
}

QString TaskDao::insertTask(sql::Connection &connection, const TaskModel &task,
                            const std::optional<QString> &userId)
{
    // The insert runs as the body of journaled under the taskCreated code, on the same connection
    // as the journal entry. The reference the body returns is what this overload returns.
    return ActivityDao::journaled(connection, ActivityCode::taskCreated, userId, [&](sql::Connection &c) {
        // The reference drawn here is both stored in the row and returned, so the caller learns
        // the reference of the row it just made.
        const QString reference = dao::freeReference(c, TasksTable().sqlName(), &TaskRefGenerator::generate);
        // absentIfNull leaves a column out of the insert when the model field is empty. The id and
        // the common times are not set here.
        insert(c, TasksCompanion{.reference = Value(reference),
                                 .label = absentIfNull(task.label),
                                 .description = absentIfNull(task.description),
                                 .status = absentIfNull(task.status),
                                 .priority = absentIfNull(task.priority),
                                 .dueDate = absentIfNull(task.dueDate),
                                 .roomId = absentIfNull(task.roomId),
                                 .assignerId = absentIfNull(task.assignerId),
                                 .assigneeId = absentIfNull(task.assigneeId)});
        return reference;
    });
}

namespace {

// The hotel's tasks with their assignee, room, type and category, all live, narrowed by the
// filter's set fields.
JoinedSelect tasksOf(const QString &hotelId, const std::optional<TaskFilter> &filter)
{
    const UsersTable users;
    const RoomsTable rooms;
    const RoomTypesTable types;
    const RoomCategoriesTable categories;
    JoinedSelect select(TasksTable{});
    // The hotel is reached through the assignee: a task belongs to the hotel only when its
    // assignee's hotelId matches. A task whose assignee row does not join cannot meet this
    // condition.
    select.join(users, col(&User::id).eq(col(&Task::assigneeId)) && col(&User::deletedAt).isNull())
        .join(rooms, col(&Room::id).eq(col(&Task::roomId)) && col(&Room::deletedAt).isNull())
        .join(types, col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .join(categories,
              col(&RoomCategory::id).eq(col(&RoomType::categoryId)) && col(&RoomCategory::deletedAt).isNull())
        .where(col(&User::hotelId).eq(hotelId) && col(&Task::deletedAt).isNull());
    // An absent filter, or an unset field in it, adds no condition. An empty description is
    // skipped as well, so empty text never turns into a contains-everything match.
    if (filter && filter->assigneeId)
        select.where(col(&Task::assigneeId).eq(*filter->assigneeId));
    if (filter && filter->description && !filter->description->isEmpty()) {
        // The typed text as it stands, letter case ignored: "%" and "_" are plain characters.
        const QString &text = *filter->description;
        // The text may appear in either the label or the description.
        select.where(dao::containsText(col(&Task::label), text) ||
                     dao::containsText(col(&Task::description), text));
    }
    if (filter && filter->status)
        select.where(col(&Task::status).eq(*filter->status));
    if (filter && filter->priority)
        select.where(col(&Task::priority).eq(*filter->priority));
    return select;
}

// Each of the five reads takes one joined table's part of the row, passed in the order
// TaskModel::fromData expects.
TaskModel taskOf(const JoinedRow &row)
{
    return TaskModel::fromData(row.read(TasksTable()), row.read(UsersTable()), row.read(RoomsTable()),
                               row.read(RoomTypesTable()), row.read(RoomCategoriesTable()));
}

} // namespace

QCoro::Task<QList<TaskModel>> TaskDao::getTasksByHotelId(QString hotelId, std::optional<TaskFilter> filter)
{
    auto job = [hotelId = std::move(hotelId), filter = std::move(filter)](sql::Connection &c) {
        QList<TaskModel> tasks;
        // The whole result is read into one list. No ordering is set here, so the order is
        // whatever the select yields.
        for (const JoinedRow &row : tasksOf(hotelId, filter).read(c))
            tasks.append(taskOf(row));
        return tasks;
    };
    co_return co_await db().run(std::move(job));
}

Stream<Paged<TaskModel>> TaskDao::watchPages(QString hotelId, std::optional<TaskFilter> filter)
{
    // The tasks drive the scan, in the order of their index on the time of making.
    JoinedSelect select = tasksOf(hotelId, filter);
    select.keepJoinOrder();
    // The table names are taken before the select is moved into ListQuery, because the moved-from
    // select can no longer be asked for them.
    const QStringList tables = select.tables();
    // Pages go newest first by creation time, with the tasks' rowid as the second key. This gives
    // tasks made at the same instant a fixed order across page boundaries.
    auto pages = dao::modelPages<TaskModel>(
        dao::ListQuery(std::move(select), {col(&Task::createdAt), dao::rowidOf(TasksTable())},
                       sql::Order::Descending),
        &taskOf);
    return dao::watchPaged<TaskModel>(tables, std::move(pages));
}

QCoro::Task<QList<TaskModel>> TaskDao::getUnsyncedTasks()
{
    return readUnsynced<TaskModel>(db().tasks());
}

QCoro::Task<QStringList> TaskDao::markTaskSynced(QList<TaskModel> pushed)
{
    // This overload runs the check as its own awaited task; the overload below does the same work
    // on a connection the caller already holds.
    return markSyncedIfUnchanged(db().tasks(), std::move(pushed));
}

QStringList TaskDao::markTaskSynced(sql::Connection &connection, const QList<TaskModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().tasks(), pushed);
}

} // namespace quelmo
