/*
 * Converts a task between the server's JSON, its database row and the model, and derives changed
 * copies of tasks and filters. The joined row read nests a RoomModel and a UserModel built by
 * their own fromData. A task hashes by id alone, matching its equality, while a filter hashes
 * every field.
 */
#include "data/models/task_model.h"

#include "data/database/tables/room_table.h"
#include "data/database/tables/task_table.h"
#include "data/database/tables/user_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"

namespace quelmo {

TaskModel TaskModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(
        TaskModel{.reference = readJsonText(json, u"reference"),
                  .label = readJsonText(json, u"label"),
                  .description = readJsonText(json, u"description"),
                  .status = detail::readTextJsonEnum<TaskStatus>(json, u"status"),
                  .priority = detail::readTextJsonEnum<TaskPriority>(json, u"priority"),
                  .dueDate = readJsonTime(json, u"dueDate"),
                  .roomId = readJsonText(json, u"roomId"),
                  .assigneeId = readJsonText(json, u"assigneeId"),
                  .assignerId = readJsonText(json, u"assignerId")},
        json);
}

net::OrderedJsonObject TaskModel::toOrderedJson() const
{
    // Unlike UserModel, no null entries are removed here, so a field left empty reaches the server
    // as an explicit null.
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("reference"), optionalToJson(reference)},
                               {QStringLiteral("label"), optionalToJson(label)},
                               {QStringLiteral("description"), optionalToJson(description)},
                               {QStringLiteral("status"), enumToJson(status)},
                               {QStringLiteral("priority"), enumToJson(priority)},
                               {QStringLiteral("dueDate"), timeToJson(dueDate)},
                               {QStringLiteral("roomId"), optionalToJson(roomId)},
                               {QStringLiteral("assigneeId"), optionalToJson(assigneeId)},
                               {QStringLiteral("assignerId"), optionalToJson(assignerId)}},
        *this);
}

TaskModel TaskModel::fromData(const Task &row)
{
    // Every joined part is empty, so room and assignee stay unset while roomId and assigneeId
    // still carry the row's ids.
    return fromData(row, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

TaskModel TaskModel::fromData(const Task &row, const std::optional<User> &assignee,
                              const std::optional<Room> &room, const std::optional<RoomType> &roomType,
                              const std::optional<RoomCategory> &category)
{
    // Room is nested only when a room row is given, with its type and category passed on even when
    // absent; the assignee comes only from the joined user row, never from assigneeId.
    return detail::withCommonRow(
        TaskModel{.reference = row.reference,
                  .label = row.label,
                  .description = row.description,
                  .status = row.status,
                  .priority = row.priority,
                  .dueDate = row.dueDate,
                  .roomId = row.roomId,
                  .assigneeId = row.assigneeId,
                  .assignerId = row.assignerId,
                  .room = room ? std::optional(RoomModel::fromData(*room, roomType, category)) : std::nullopt,
                  .assignee = assignee ? std::optional(UserModel::fromData(*assignee)) : std::nullopt},
        row);
}

TaskModel TaskModel::copyWith(const TaskCopy &changes) const
{
    TaskModel copy = *this;
    copy.reference = resolve(changes.reference, reference);
    copy.status = resolve(changes.status, status);
    // Cleared after the whole copy, so every copy lacks the nested room and user until a joined
    // fromData builds them again.
    copy.room.reset();
    copy.assignee.reset();
    return copy;
}

size_t qHash(const TaskModel &task, size_t seed) noexcept
{
    // Only the id feeds the hash, as operator== compares ids alone; two tasks with one id and
    // different labels hash equal.
    return detail::hashOptional(task.id, seed);
}

TaskFilter TaskFilter::copyWith(const TaskFilterCopy &changes) const
{
    // Every field is listed, so a field added to TaskFilter must be added here too or copies fall
    // back to its default.
    return {.description = resolve(changes.description, description),
            .priority = resolve(changes.priority, priority),
            .assigneeId = assigneeId,
            .status = status,
            .limit = limit};
}

size_t qHash(const TaskFilter &filter, size_t seed) noexcept
{
    // Each step feeds its seed to the next; all five fields take part, so filters equal under ==
    // hash equal.
    seed = detail::hashOptional(filter.description, seed);
    seed = detail::hashOptional(filter.priority, seed);
    seed = detail::hashOptional(filter.assigneeId, seed);
    seed = detail::hashOptional(filter.limit, seed);
    return detail::hashOptional(filter.status, seed);
}

} // namespace quelmo
