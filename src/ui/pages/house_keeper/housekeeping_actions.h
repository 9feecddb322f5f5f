#pragma once

#include "data/models/room_model.h"
#include "data/models/task_model.h"
#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quelmo {

class AppLocalizations;

// What the housekeeping board writes, through the notifiers, with the outcome shown as a toast.
// None of these throws: a failure shows the error toast of exToString.
//
// Every action acts on the room as it is stored now, read again by id just before the write: a
// card can still show a room that another screen or a synchronisation pull has deleted or changed
// (the board rebuilds only once its query has run again), and writing the card's copy back would
// revive the deleted room or undo the other change. A room no longer stored (or soft-deleted) gets
// the warning toast roomGoneMessage() and nothing is written.

// "This room no longer exists", in the language of `loc`.
QString roomGoneMessage(const AppLocalizations &loc);

// The stored room with that id, with its type; nothing when it is missing or deleted.
QCoro::Task<std::optional<RoomModel>> liveRoom(QString roomId);

// Writes the room's housekeeping status, and nothing else of it ("Update successful"); a room that
// already has that status is left as it is.
//     fireAndForget(changeRoomStatus(roomId, HKStatus::clean));
QCoro::Task<void> changeRoomStatus(QString roomId, HKStatus status);

// The cleaning task of a room for a cleaner: "Room cleaning" as label and description in the
// active language, due now, priority low, status todo, given by the signed-in user (none when
// nobody is signed in). No id and no reference: the data layer gives them.
TaskModel cleaningTask(const QString &roomId, const QString &cleanerId, const AppLocalizations &loc);

// Gives the room's cleaning to the cleaner ("Task added") and returns whether the task was
// stored. Ignored while a task is being saved (savingTaskProvider), so a second choice made
// meanwhile adds no second task.
QCoro::Task<bool> assignCleaning(QString roomId, QString cleanerId);

// The entries of a people dropdown: the users that have an id (a task must name its assignee),
// each as its id and its name (empty when it has none), in the given order.
struct PersonEntry
{
    QString id;
    QString name;
};
QList<PersonEntry> personEntries(const QList<UserModel> &users);

} // namespace quelmo
