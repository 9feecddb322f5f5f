#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/enums.h"
#include "data/models/model_hash.h"
#include "data/models/room_model.h"
#include "data/models/undifined.h"
#include "data/models/user_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// Housekeeping and maintenance tasks, and the filter of the task lists.

namespace quelmo {

struct TaskCopy
{
    Arg<std::optional<QString>> reference{};
    Arg<std::optional<TaskStatus>> status{};
};

// One task on one room, given by one user (the assigner) to another (the assignee). Two tasks
// are equal when their ids are. No status or priority is implied: a new task names its own.
struct TaskModel
{
    std::optional<QString> id{};
    std::optional<QString> reference{}; // "TSK-" and six characters
    std::optional<QString> label{};
    std::optional<QString> description{};
    std::optional<TaskStatus> status{};
    std::optional<TaskPriority> priority{};
    std::optional<QDateTime> dueDate{};
    std::optional<QString> roomId{};
    std::optional<QString> assigneeId{};
    std::optional<QString> assignerId{};
    std::optional<RoomModel> room{};     // with its type and category; set only by joined reads
    std::optional<UserModel> assignee{}; // set only by joined reads
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "status" and "priority" text or null: an unknown or missing one gives todo / low. Throws
    // JsonConversionError.
    static TaskModel fromJson(const QJsonObject &json);
    // "id", "reference", "label", "description", "status", "priority", "dueDate", "roomId",
    // "assigneeId", "assignerId" and the times, null values included; never room or assignee.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static TaskModel fromData(const Task &row);
    // With the assignee and the room (with its type and the type's category) when given.
    static TaskModel fromData(const Task &row, const std::optional<User> &assignee,
                              const std::optional<Room> &room, const std::optional<RoomType> &roomType,
                              const std::optional<RoomCategory> &category);

    // Carries every own field and the three times; drops room and assignee.
    TaskModel copyWith(const TaskCopy &changes = {}) const;

    friend bool operator==(const TaskModel &a, const TaskModel &b) { return a.id == b.id; }
};
size_t qHash(const TaskModel &task, size_t seed = 0) noexcept;

struct TaskFilterCopy
{
    Arg<std::optional<QString>> description{};
    Arg<std::optional<TaskPriority>> priority{};
};

// The selection of a task list; an empty field selects every task. Compared and hashed by value,
// so it keys the task providers.
struct TaskFilter
{
    std::optional<QString> description{}; // the search text, in the label or the description
    std::optional<TaskPriority> priority{};
    std::optional<QString> assigneeId{};
    std::optional<TaskStatus> status{};
    // A cap on the tasks read (the dashboard's card shows 5): applied by the list's query.
    std::optional<qint64> limit{};

    // Carries assigneeId, status and limit.
    TaskFilter copyWith(const TaskFilterCopy &changes = {}) const;

    friend bool operator==(const TaskFilter &, const TaskFilter &) = default;
};
size_t qHash(const TaskFilter &filter, size_t seed = 0) noexcept;

} // namespace quelmo

template<>
struct std::hash<quelmo::TaskModel> : quelmo::HashByQHash<quelmo::TaskModel>
{};

template<>
struct std::hash<quelmo::TaskFilter> : quelmo::HashByQHash<quelmo::TaskFilter>
{};
