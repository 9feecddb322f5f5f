#pragma once

#include "platform/state/state.h"

#include <QString>

#include <optional>

namespace quelmo {

// The id of the signed-in user (authUserProvider), or nothing while nobody is signed in, during
// the first load and after a failure. While the user is being loaded again (a rebuild) it keeps
// the previous id, so a new value of the same user is no change.
extern const state::Provider<std::optional<QString>> authUserIdProvider;

// The path of the side menu's active entry: "/home" while a user is signed in, nothing
// otherwise. It goes back to "/home" when the signed-in user's id changes and after every
// sign-in, not when the same user is stored again (a saved profile or picture). Screens set it:
// a side-menu entry writes its own path, the header's user block "/settings"; the side menu
// listens and switches the inner shell to that path's branch.
//     container.set(navPathProvider, u"/planning"_s);
extern const state::StateProvider<std::optional<QString>> navPathProvider;

// The same for the settings menu, with "/hotel_info": a settings entry writes its own path, the
// header's user block "/my_profile".
extern const state::StateProvider<std::optional<QString>> settingsNavPathProvider;

} // namespace quelmo
