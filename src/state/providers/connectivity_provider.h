#pragma once

#include "platform/state/state.h"

namespace quelmo {

// Whether the machine had a network connection when this was first read: asked once of
// appConnectivity() and kept for the life of the container. For the connectivity now, read
// appConnectivity().isOnline() (the sign-in does) or follow isOnlineStreamProvider.
//     const bool online = co_await container.future(isOnlineProvider);
extern const state::FutureProvider<bool> isOnlineProvider;

// The connectivity as it changes: the current state as soon as something watches or listens,
// then every change reported by appConnectivity(). Dropped one event-loop turn after its last
// watcher. Watchers count the machine as offline while it has no value or has failed.
//     container.watch(isOnlineStreamProvider, this, [this](const state::AsyncValue<bool> &online) {
//         m_dot->setOnline(online.hasValue() && !online.hasError() && online.value());
//     });
extern const state::StreamProvider<bool> isOnlineStreamProvider;

} // namespace quelmo
