#pragma once

#include "platform/widgets/router_host.h"

namespace quelmo {

// What each path and shell of the route table shows: the one place where the screens plug into
// the router. The shells are AppPage (header), BodyApp (side menu) and SettingsPage (settings
// menu); "/login" and "/login_profile" show the sign-in screens. Every path of the route table
// has its screen here.
widgets::RouterHost::Factories appPageFactories();

} // namespace quelmo
