#include "state/providers/nav_provider.h"

#include "state/providers/auth_provider.h"
#include "state/providers/provider_support.h"

namespace quelmo {
namespace {

// The path while someone is signed in. Built from the id alone, so equal ids leave the path as the
// screens set it.
auto pathWhileSignedIn(QString path)
{
    return [path = std::move(path)](state::Ref &ref) -> std::optional<QString> {
        if (ref.watch(authUserIdProvider))
            return path;
        return std::nullopt;
    };
}

} // namespace

const state::Provider<std::optional<QString>> authUserIdProvider([](state::Ref &ref) {
    return fieldOf(ref.watch(authUserProvider), &UserModel::id);
});

const state::StateProvider<std::optional<QString>>
    navPathProvider(pathWhileSignedIn(QStringLiteral("/home")));
const state::StateProvider<std::optional<QString>>
    settingsNavPathProvider(pathWhileSignedIn(QStringLiteral("/hotel_info")));

} // namespace quelmo
