/*
 * Binds each SyncControl function to appContainer()'s synchronisation providers and the
 * held-record services. Every lambda looks up the container when it is called, so nothing is
 * captured.
 */
#include "ui/sync_control.h"

#include "state/providers/app_container.h"

namespace quelmo {

SyncControl appSyncControl()
{
    return SyncControl{
        .status = [] { return appContainer().read(syncProvider); },
        .watch =
            [](QObject *owner, std::function<void()> onChange) {
                appContainer().watch(syncProvider, owner, std::move(onChange));
            },
        .signInCause = [] { return appContainer().read(syncSignInCauseProvider); },
        .trySync = []() -> QCoro::Task<void> {
            // Named first: the notifier stays alive through the run.
            const auto sync = appContainer().notifier(syncProvider);
            // A failed run throws out of this task to whoever awaits it.
            co_await sync->trySync();
        },
        .heldCounts = [] { return heldRecordCounts(); },
        .heldItems = [] { return heldRecordItems(); },
        .setAside = [](QString collection, QString id) {
            // Both strings are moved into the service call.
            return setHeldRecordAside(std::move(collection), std::move(id));
        },
    };
}

} // namespace quelmo
