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
    if (filter && filter->assigneeId)
        select.where(col(&Task::assigneeId).eq(*filter->assigneeId));
    if (filter && filter->description && !filter->description->isEmpty()) {
        // The typed text as it stands, letter case ignored: "%" and "_" are plain characters.
        const QString &text = *filter->description;
        const auto contains = [&](const sql::Expr &field) {
            return sql::Expr::call(QStringLiteral("contains"), {field, text}).eq(1);
        };
        select.where(contains(col(&Task::label)) || contains(col(&Task::description)));
    }
    if (filter && filter->status)
        select.where(col(&Task::status).eq(*filter->status));
    if (filter && filter->priority)
        select.where(col(&Task::priority).eq(*filter->priority));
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
    sql::Select select(TasksTable().sqlName());
    select.column(sql::countAll());
    tasksOfHotel(select, hotelId, filter);
    const std::optional<qint64> limit = filter ? filter->limit : std::nullopt;
    return db().watch(select.tables(), [statement = select.build(), limit](sql::Connection &c) {
        const qint64 count = c.selectValue(statement.sql, statement.params).toInt64();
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
