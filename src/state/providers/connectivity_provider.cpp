/*
 * Defines the two connectivity providers over appConnectivity(): a one-time answer the container
 * keeps, and an auto-disposed stream of changes.
 */
#include "state/providers/connectivity_provider.h"

#include "state/app_connectivity.h"
#include "platform/net/connectivity.h"

namespace quelmo {

const state::FutureProvider<bool> isOnlineProvider([](state::Ref &) -> QCoro::Task<bool> {
    co_return appConnectivity().isOnline();
});

const state::StreamProvider<bool>
    isOnlineStreamProvider([](state::Ref &) { return appConnectivity().onlineChanges(); },
                           state::AutoDispose);

} // namespace quelmo
