#pragma once

#include "platform/state/state.h"

namespace quelmo {

// The application's one root state container, which every provider lives in. Start-up makes it
// (an AppContainerScope that lasts until the process ends) before the root view; screens reach
// it through appContainer(). Tests make their own containers, and install one with a scope of
// their own when the code under test calls appContainer().
//     auto *user = appContainer().watch(authUserProvider, this, [this] { refresh(); });
//
// Throws std::logic_error when no scope is alive.
state::Container &appContainer();

// Makes a container and installs it as appContainer() while the scope lives; the previous one
// (if any) comes back afterwards. Destroying the scope disposes every provider in it.
class AppContainerScope
{
public:
    AppContainerScope();
    ~AppContainerScope();
    AppContainerScope(const AppContainerScope &) = delete;
    AppContainerScope &operator=(const AppContainerScope &) = delete;

    state::Container &container() { return m_container; }

private:
    state::Container m_container;
    state::Container *m_previous;
};

} // namespace quelmo
