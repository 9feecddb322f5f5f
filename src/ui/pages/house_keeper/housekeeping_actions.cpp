#include "ui/pages/house_keeper/housekeeping_actions.h"

#include "data/dao/room_dao.h"
#include "ui/common/toasts.h"
#include "state/providers/app_container.h"
#include "state/providers/nav_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "base/l10n/app_localizations.h"
#include "platform/clock.h"

namespace quelmo {

QString roomGoneMessage(const AppLocalizations &loc)
{
    return loc.pick(u"Cette chambre n'existe plus", u"This room no longer exists");
}

QCoro::Task<std::optional<RoomModel>> liveRoom(QString roomId)
{
    // Read from the database itself: the watched lists follow a write only after their query has
    // run again, and the change must start from what is stored at this moment.
    co_return co_await RoomDao::getRoomById(roomId);
}

QCoro::Task<void> changeRoomStatus(QString roomId, HKStatus status)
{
    const AppLocalizations &loc = AppLocalizations::of();
    try {
        const std::optional<RoomModel> stored = co_await liveRoom(roomId);
        if (!stored) {
            displayToast(roomGoneMessage(loc), ToastKind::warning);
            co_return;
        }
        // Only the status is written, onto the stored row: a check-in or check-out made meanwhile
        // keeps the occupancy it set. A room that already has it writes nothing.
        const auto rooms = appContainer().notifier(roomsProvider(std::nullopt));
        co_await rooms->setHousekeepingStatus(roomId, status);
        displayToast(loc.pick(u"Mise à jour effectuée avec succès", u"Update successful"));
    } catch (...) {
        displayErrorToast(std::current_exception(), loc);
    }
}

TaskModel cleaningTask(const QString &roomId, const QString &cleanerId, const AppLocalizations &loc)
{
    const QString label = loc.pick(u"Nettoyage de chambre", u"Room cleaning");
    return TaskModel{.label = label,
                     .description = label,
                     .status = TaskStatus::todo,
                     .priority = TaskPriority::low,
                     .dueDate = currentDateTime(),
                     .roomId = roomId,
                     .assigneeId = cleanerId,
                     .assignerId = appContainer().read(authUserIdProvider)};
}

QCoro::Task<bool> assignCleaning(QString roomId, QString cleanerId)
{
    const AppLocalizations &loc = AppLocalizations::of();
    if (appContainer().read(savingTaskProvider))
        co_return false;
    try {
        const std::optional<RoomModel> stored = co_await liveRoom(roomId);
        if (!stored) {
            displayToast(roomGoneMessage(loc), ToastKind::warning);
            co_return false;
        }
        // Checked again: another choice may have started saving while the rooms were read.
        if (appContainer().read(savingTaskProvider))
            co_return false;
        const TaskModel task = cleaningTask(roomId, cleanerId, loc);
        const auto tasks = appContainer().notifier(taskListProvider(std::nullopt));
        co_await tasks->createTask(task);
        displayToast(loc.pick(u"Tâche ajoutée", u"Task added"));
        co_return true;
    } catch (...) {
        displayErrorToast(std::current_exception(), loc);
    }
    co_return false;
}

QList<PersonEntry> personEntries(const QList<UserModel> &users)
{
    QList<PersonEntry> entries;
    for (const UserModel &user : users) {
        if (user.id && !user.id->isEmpty())
            entries.append({*user.id, user.name.value_or(QString())});
    }
    return entries;
}

} // namespace quelmo
