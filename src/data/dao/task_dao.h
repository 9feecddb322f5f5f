#pragma once

#include "data/models/task_model.h"
#include "platform/async/paged.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

namespace sql {
class Connection;
}

// Housekeeping and maintenance tasks. The write also has a synchronous form over the connection,
// for a caller's transaction.
class TaskDao final
{
public:
    TaskDao() = delete;

    // Stores the task under a fresh reference ("TSK-..."), drawn again while any task holds it
    // (deleted ones too: the reference is unique over every row), then appends "task_created", in
    // one transaction. The task's own id and reference are not used.
    static QCoro::Task<void> insertTask(TaskModel task, std::optional<QString> userId);
    // Returns the stored task's reference.
    static QString insertTask(sql::Connection &connection, const TaskModel &task,
                              const std::optional<QString> &userId);

    // The live tasks whose live assignee belongs to the hotel, on a live room of a live type and
    // category, with the assignee and the room (type and category); narrowed by the filter's set
    // fields (the search text, as typed, is looked for in the label or the description, letter
    // case ignored), at most the filter's limit of them when it has one.
    static QCoro::Task<QList<TaskModel>> getTasksByHotelId(QString hotelId,
                                                           std::optional<TaskFilter> filter = std::nullopt);
    // The same tasks again after every committed write to the tasks, their assignees, rooms, room
    // types or categories, whoever wrote it (a pull of the synchronisation included).
    static Stream<QList<TaskModel>> watchTasksByHotelId(QString hotelId, std::optional<TaskFilter> filter);
    // How many tasks getTasksByHotelId gives for the filter, counted by SQL; again after every
    // write to the tables it reads.
    static Stream<qint64> watchCountByHotelId(QString hotelId,
                                              std::optional<TaskFilter> filter = std::nullopt);

    // The same tasks as a list read page by page (Paged), the latest made first: the reception's
    // task list. A new first page after every write to the tables they join, so that a task that
    // the synchronisation brings shows at once.
    static Stream<Paged<TaskModel>> watchPages(QString hotelId, std::optional<TaskFilter> filter);

    // Every unsynchronised task, deleted ones included, without room or assignee.
    static QCoro::Task<QList<TaskModel>> getUnsyncedTasks();
    // Marks synchronised the pushed tasks whose rows still hold what was pushed; returns their ids.
    static QCoro::Task<QStringList> markTaskSynced(QList<TaskModel> pushed);
    static QStringList markTaskSynced(sql::Connection &connection, const QList<TaskModel> &pushed);
};

} // namespace quelmo
