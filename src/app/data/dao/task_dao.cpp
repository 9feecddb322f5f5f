#include "app/data/dao/task_dao.h"

#include "app/data/dao/activity_dao.h"
#include "app/data/dao/dao_support.h"
#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/room_table.h"
#include "app/data/database/tables/task_table.h"
#include "app/data/database/tables/user_table.h"
#include "utils/ref_generator.h"

namespace quelmo {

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

QCoro::Task<QList<TaskModel>> TaskDao::getTasksByHotelId(QString hotelId, std::optional<TaskFilter> filter)
{
    auto job = [hotelId = std::move(hotelId), filter = std::move(filter)](sql::Connection &c) {
        const UsersTable users;
        const RoomsTable rooms;
        const RoomTypesTable types;
        const RoomCategoriesTable categories;
        JoinedSelect select(TasksTable{});
        select.join(users, col(&User::id).eq(col(&Task::assigneeId)) && col(&User::deletedAt).isNull())
            .join(rooms, col(&Room::id).eq(col(&Task::roomId)) && col(&Room::deletedAt).isNull())
            .join(types, col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
            .join(categories, col(&RoomCategory::id).eq(col(&RoomType::categoryId)) &&
                                  col(&RoomCategory::deletedAt).isNull())
            .where(col(&User::hotelId).eq(hotelId) && col(&Task::deletedAt).isNull());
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
        QList<TaskModel> tasks;
        for (const JoinedRow &row : select.read(c))
            tasks.append(TaskModel::fromData(row.read(TasksTable()), row.read(users), row.read(rooms),
                                             row.read(types), row.read(categories)));
        return tasks;
    };
    co_return co_await db().run(std::move(job));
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
