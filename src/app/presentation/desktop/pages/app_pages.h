#pragma once

#include "platform/widgets/router_host.h"

namespace quelmo {

// What each path and shell of the route table shows: the one place where the screens plug into
// the router. Until a screen exists its path shows a PlaceholderPage, and the shells
// (AppPage, BodyApp, SettingsPage) show placeholder frames; replace the line of a path or shell
// here when its screen arrives.
widgets::RouterHost::Factories appPageFactories();

} // namespace quelmo
