#pragma once

#include "data/models/task_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace quelmo {

// The tasks of the current hotel (those whose assignee belongs to it), narrowed by the filter's
// set fields. It follows the tables it reads, so a task written anywhere (this notifier, another
// screen, a pull of the synchronisation) shows at once; rebuilt by another hotel. Empty without a
// hotel.
class TaskNotifier final : public state::StreamNotifier<QList<TaskModel>>
{
public:
    explicit TaskNotifier(std::optional<TaskFilter> filter);
    Stream<QList<TaskModel>> build(state::Ref &ref) override;

    // Stores the task under a fresh reference with "task_created", raising savingTaskProvider
    // (lowered on every path); every member of taskListProvider follows the write.
    QCoro::Task<void> createTask(TaskModel task);

private:
    std::optional<TaskFilter> m_filter;
};
// AsyncValue<QList<TaskModel>> per filter (std::nullopt: every task); auto-disposing.
//     co_await container.notifier(taskListProvider(std::nullopt))->createTask(task);
extern const state::NotifierProviderFamily<TaskNotifier, std::optional<TaskFilter>> taskListProvider;

// How many tasks taskListProvider holds for the filter, counted by SQL without reading them; it
// follows every write to the tasks and their relations by itself. 0 without a hotel.
// Auto-disposing.
extern const state::StreamProviderFamily<qint64, std::optional<TaskFilter>> taskCountProvider;

// True while createTask runs; lives for the process.
extern const state::StateProvider<bool> savingTaskProvider;

} // namespace quelmo
