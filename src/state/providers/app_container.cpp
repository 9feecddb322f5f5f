/*
 * Keeps a stack of scopes through one pointer: each scope installs its container and puts back the
 * one before it, so scopes must end in reverse order.
 */
#include "state/providers/app_container.h"

#include <stdexcept>

namespace quelmo {
namespace {

state::Container *s_current = nullptr;

} // namespace

state::Container &appContainer()
{
    if (!s_current)
        throw std::logic_error("the application's state container does not exist yet: start-up makes it");
    return *s_current;
}

AppContainerScope::AppContainerScope()
    : m_previous(s_current)
{
    s_current = &m_container;
}

AppContainerScope::~AppContainerScope()
{
    // Restores the previous container rather than clearing the pointer.
    s_current = m_previous;
}

} // namespace quelmo
