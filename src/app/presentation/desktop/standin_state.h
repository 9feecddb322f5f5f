#pragma once

// State that the screens use and that the application's state layer does not offer yet: the
// synchronisation status with its "start a run" action, and the remembered profiles with their
// removal. Everything here is the smallest form the screens need, declared in this one place;
// when the real providers land, this file includes their headers instead and the stand-ins go.

#include "app/data/models/user_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace quelmo {

// The state of the synchronisation, as the header's indicator shows it.
enum class SyncStatus { pending, syncing, success, error };

// What the header's synchronisation button needs: the status, a watch on it and the action that
// starts a run. The application's binding reads the synchronisation notifier of appContainer();
// tests hand the header their own.
struct SyncControl
{
    // The status now.
    std::function<SyncStatus()> status;
    // Calls onChange after every change of the status, for as long as `owner` lives.
    std::function<void(QObject *owner, std::function<void()> onChange)> watch;
    // One synchronisation run; fails as the run fails (after the status shows the error).
    std::function<QCoro::Task<void>()> trySync;
};

// The synchronisation of appContainer(). Until the synchronisation notifier exists the status
// stays pending and a run does nothing.
SyncControl appSyncControl();

// The profiles remembered on this machine (StorageService::getSavedUsers), in their stored order;
// read afresh whenever it is watched anew or invalidated. Reading rethrows a store that cannot be
// read.
extern const state::Provider<QList<UserModel>> savedUsersProvider;

// Forgets the remembered profile `id` on this machine (the account is untouched) and refreshes
// savedUsersProvider.
QCoro::Task<void> unsaveUser(const state::Container &container, QString id);

} // namespace quelmo
