/*
 * Each TaskNotifier keeps the filter it was made with and, in build, watches the current hotel id,
 * so a change of hotel rebuilds it. Without a hotel it gives an empty list; otherwise it gives the
 * DAO's live stream of that hotel's filtered tasks. taskCountProvider follows the same rule and
 * gives 0 without a hotel. createTask reads the signed-in user id, then raises savingTaskProvider
 * while the insert runs.
 */
#include "state/providers/task_provider.h"

#include "data/dao/task_dao.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"

#include <utility>

namespace quelmo {

const state::NotifierProviderFamily<TaskNotifier, std::optional<TaskFilter>>
    taskListProvider(state::AutoDispose);
const state::StateProvider<bool> savingTaskProvider(false);

const state::StreamProviderFamily<qint64, std::optional<TaskFilter>> taskCountProvider(
    [](state::Ref &ref, const std::optional<TaskFilter> &filter) {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        // A constant stream of 0 rather than an error, so counts read as zero until a hotel is
        // chosen.
        if (!hotelId)
            return Stream<qint64>::fromValue(0);
        return TaskDao::watchCountByHotelId(*hotelId, filter);
    },
    state::AutoDispose);

TaskNotifier::TaskNotifier(std::optional<TaskFilter> filter)
    : m_filter(std::move(filter))
{}

Stream<QList<TaskModel>> TaskNotifier::build(state::Ref &ref)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId)
        return Stream<QList<TaskModel>>::fromValue({});
    return TaskDao::watchTasksByHotelId(*hotelId, m_filter);
}

QCoro::Task<void> TaskNotifier::createTask(TaskModel task)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    // The flag is held for the rest of the coroutine, so a failed insert lowers it too.
    RaisedFlag saving(ref(), savingTaskProvider);
    co_await TaskDao::insertTask(std::move(task), userId);
}

} // namespace quelmo
