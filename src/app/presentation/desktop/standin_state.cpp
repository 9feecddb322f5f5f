/*
 * Supplies the synchronisation control and the remembered-profiles provider, both backed by
 * appContainer(). The status provider starts at pending.
 */
#include "app/presentation/desktop/standin_state.h"

#include "app/data/local_storage/storage_service.h"
#include "app/providers/app_container.h"

namespace quelmo {
namespace {

const state::StateProvider<SyncStatus> s_syncStatus(SyncStatus::pending);

} // namespace

SyncControl appSyncControl()
{
    return SyncControl{
        .status = [] { return appContainer().read(s_syncStatus); },
        .watch =
            [](QObject *owner, std::function<void()> onChange) {
                // The watch is tied to owner; the handle that watch returns is not kept here.
                appContainer().watch(s_syncStatus, owner, std::move(onChange));
            },
        .trySync = []() -> QCoro::Task<void> { co_return; },
    };
}

const state::Provider<QList<UserModel>>
    savedUsersProvider([](state::Ref &) { return StorageService::getSavedUsers(); }, state::AutoDispose);

QCoro::Task<void> unsaveUser(const state::Container &container, QString id)
{
    co_await StorageService::removeSavedUser(id);
    // The provider is invalidated only after the removal completes, so its next read no longer
    // sees the profile; if the removal throws, no refresh happens.
    container.invalidate(savedUsersProvider);
}

} // namespace quelmo
