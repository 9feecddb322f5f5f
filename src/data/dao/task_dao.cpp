#include "data/dao/task_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/live_reads.h"
#include "data/dao/paged_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/room_table.h"
#include "data/database/tables/task_table.h"
#include "data/database/tables/user_table.h"
#include "base/ref_generator.h"

#include <algorithm>

namespace quelmo {
namespace {

// The filter's set fields (its limit aside), on the tasks' own columns.
sql::Expr filterConditions(const std::optional<TaskFilter> &filter)
{
    sql::Expr where;
    if (!filter)
        return where;
    if (filter->assigneeId)
        where = where && col(&Task::assigneeId).eq(*filter->assigneeId);
    if (filter->description && !filter->description->isEmpty()) {
        // The typed text as it stands, letter case ignored: "%" and "_" are plain characters.
        const QString &text = *filter->description;
        const auto contains = [&](const sql::Expr &field) {
            return sql::Expr::call(QStringLiteral("contains"), {field, text}).eq(1);
        };
        where = where && (contains(col(&Task::label)) || contains(col(&Task::description)));
    }
    if (filter->status)
        where = where && col(&Task::status).eq(*filter->status);
    if (filter->priority)
        where = where && col(&Task::priority).eq(*filter->priority);
    return where;
}

// The live tasks whose live assignee belongs to the hotel, on a live room of a live type and
// category, narrowed by the filter's set fields (its limit aside).
template<class Query>
void tasksOfHotel(Query &select, const QString &hotelId, const std::optional<TaskFilter> &filter)
{
    dao::joinTo(select, UsersTable(),
                col(&User::id).eq(col(&Task::assigneeId)) && col(&User::deletedAt).isNull());
    dao::joinTo(select, RoomsTable(),
                col(&Room::id).eq(col(&Task::roomId)) && col(&Room::deletedAt).isNull());
    dao::joinTo(select, RoomTypesTable(),
                col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull());
    dao::joinTo(select, RoomCategoriesTable(),
                col(&RoomCategory::id).eq(col(&RoomType::categoryId)) &&
                    col(&RoomCategory::deletedAt).isNull());
    select.where(col(&User::hotelId).eq(hotelId) && col(&Task::deletedAt).isNull());
    select.where(filterConditions(filter));
}

} // namespace

QCoro::Task<void> TaskDao::insertTask(TaskModel task, std::optional<QString> userId)
{
    auto job = [task = std::move(task), userId = std::move(userId)](sql::Connection &c) {
        insertTask(c, task, userId);
    };
    co_await db().run(std::move(job));
}

QString TaskDao::insertTask(sql::Connection &connection, const TaskModel &task,
                            const std::optional<QString> &userId)
{
    return ActivityDao::journaled(connection, ActivityCode::taskCreated, userId, [&](sql::Connection &c) {
        const QString reference = dao::freeReference(c, TasksTable().sqlName(), &TaskRefGenerator::generate);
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

TaskModel taskOf(const JoinedRow &row)
{
    return TaskModel::fromData(row.read(TasksTable()), row.read(UsersTable()), row.read(RoomsTable()),
                               row.read(RoomTypesTable()), row.read(RoomCategoriesTable()));
}

// The hotel's tasks of the filter, at most its limit.
JoinedSelect selectTasks(const QString &hotelId, const std::optional<TaskFilter> &filter)
{
    JoinedSelect select(TasksTable{});
    tasksOfHotel(select, hotelId, filter);
    if (filter && filter->limit)
        select.limit(std::max<qint64>(*filter->limit, 0));
    return select;
}

QList<TaskModel> readTasks(sql::Connection &c, const JoinedSelect &select)
{
    QList<TaskModel> tasks;
    for (const JoinedRow &row : select.read(c))
        tasks.append(taskOf(row));
    return tasks;
}

} // namespace

QCoro::Task<QList<TaskModel>> TaskDao::getTasksByHotelId(QString hotelId, std::optional<TaskFilter> filter)
{
    auto job = [select = selectTasks(hotelId, filter)](sql::Connection &c) { return readTasks(c, select); };
    co_return co_await db().run(std::move(job));
}

Stream<QList<TaskModel>> TaskDao::watchTasksByHotelId(QString hotelId, std::optional<TaskFilter> filter)
{
    JoinedSelect select = selectTasks(hotelId, filter);
    const QStringList tables = select.tables();
    return db().watch(tables,
                      [select = std::move(select)](sql::Connection &c) { return readTasks(c, select); });
}

Stream<Paged<TaskModel>> TaskDao::watchPages(QString hotelId, std::optional<TaskFilter> filter)
{
    // The tasks drive the scan, in the order of their index on the time of making.
    JoinedSelect select(TasksTable{});
    select.keepJoinOrder();
    tasksOfHotel(select, hotelId, filter);
    const QStringList tables = select.tables();
    auto pages = dao::modelPages<TaskModel>(
        dao::ListQuery(std::move(select), {col(&Task::createdAt), dao::rowidOf(TasksTable())},
                       sql::Order::Descending),
        &taskOf);
    return dao::watchPaged<TaskModel>(tables, std::move(pages));
}

Stream<qint64> TaskDao::watchCountByHotelId(QString hotelId, std::optional<TaskFilter> filter)
{
    // The rows tasksOfHotel() joins, counted from the tasks alone. The assignees and rooms that
    // tasks name but the hotel's list would not show (another hotel's staff, a deleted user, a
    // deleted room, type or category, one not received yet) are found first, each once through
    // its index; the tasks are then counted in one pass, tested against those few ids only (none
    // in a hotel's own file). With too many, the joins count.
    sql::Select assignees(UsersTable().sqlName());
    assignees.column(col(&User::id)).where(col(&User::hotelId).eq(hotelId) && col(&User::deletedAt).isNull());
    sql::Select rooms(RoomsTable().sqlName());
    rooms.column(col(&Room::id))
        .join(RoomTypesTable().sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .join(RoomCategoriesTable().sqlName(),
              col(&RoomCategory::id).eq(col(&RoomType::categoryId)) && col(&RoomCategory::deletedAt).isNull())
        .where(col(&Room::deletedAt).isNull());
    const sql::Expr ownRows = col(&Task::deletedAt).isNull() && filterConditions(filter);
    sql::Select joined(TasksTable().sqlName());
    joined.column(sql::countAll());
    tasksOfHotel(joined, hotelId, filter);

    const QStringList tables = joined.tables();
    const std::optional<qint64> limit = filter ? filter->limit : std::nullopt;
    const std::vector<dao::WantedId> ids{{col(&Task::assigneeId), assignees.build()},
                                         {col(&Task::roomId), rooms.build()}};
    return db().watch(tables, [joined = joined.build(), ownRows, ids, limit](sql::Connection &c) {
        const qint64 count = dao::countWanted(c, TasksTable().sqlName(), ownRows, ids, joined);
        return limit ? std::min(count, std::max<qint64>(*limit, 0)) : count;
    });
}

QCoro::Task<QList<TaskModel>> TaskDao::getUnsyncedTasks()
{
    return readUnsynced<TaskModel>(db().tasks());
}

QCoro::Task<QStringList> TaskDao::markTaskSynced(QList<TaskModel> pushed)
{
    return markSyncedIfUnchanged(db().tasks(), std::move(pushed));
}

QStringList TaskDao::markTaskSynced(sql::Connection &connection, const QList<TaskModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().tasks(), pushed);
}

} // namespace quelmo
