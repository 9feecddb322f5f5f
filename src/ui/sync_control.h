#pragma once

// What the header's synchronisation button needs of the synchronisation: its status, a watch on
// it and the action that starts a run. The application's binding is appSyncControl(), over the
// synchronisation notifier of appContainer(); tests hand the header their own.

#include "state/providers/sync_provider.h"
#include "state/services/held_records.h"

#include <QCoro/QCoroTask>

#include <functional>

class QObject;

namespace quelmo {

struct SyncControl
{
    // The status now.
    std::function<SyncStatus()> status;
    // Calls onChange after every change of the status, for as long as `owner` lives.
    std::function<void(QObject *owner, std::function<void()> onChange)> watch;
    // Why the runs wait for an online sign-in, while the status says they do. A control without it
    // says the server refused the session.
    std::function<SignInCause()> signInCause = {};
    // One synchronisation run; fails as the run fails (after the status shows the error).
    std::function<QCoro::Task<void>()> trySync;
    // The records received from the server that wait to be stored: how many, the list, and
    // setting one aside. A control without them shows no count.
    std::function<QCoro::Task<HeldRecordCounts>()> heldCounts = {};
    std::function<QCoro::Task<QList<HeldRecordItem>>()> heldItems = {};
    std::function<QCoro::Task<bool>(QString collection, QString id)> setAside = {};
};

// The synchronisation of appContainer(). Reading the status makes the notifier, which then starts
// its runs (at once when someone is signed in, and every two minutes).
SyncControl appSyncControl();

} // namespace quelmo
