#include "app/providers/nav_provider.h"

#include "app/providers/auth_provider.h"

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

const state::Provider<std::optional<QString>>
    authUserIdProvider([](state::Ref &ref) -> std::optional<QString> {
        const state::AsyncValue<std::optional<UserModel>> user = ref.watch(authUserProvider);
        if (user.hasError())
            return std::nullopt;
        const std::optional<UserModel> *current = user.valueOrNull();
        if (!current || !*current)
            return std::nullopt;
        return (*current)->id;
    });

const state::StateProvider<std::optional<QString>>
    navPathProvider(pathWhileSignedIn(QStringLiteral("/home")));
const state::StateProvider<std::optional<QString>>
    settingsNavPathProvider(pathWhileSignedIn(QStringLiteral("/hotel_info")));

} // namespace quelmo
