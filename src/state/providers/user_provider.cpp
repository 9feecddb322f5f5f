#include "state/providers/user_provider.h"

#include "data/dao/user_dao.h"
#include "data/local_storage/storage_service.h"
#include "state/services/auth_service.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"
#include "base/custom_exception.h"

#include <optional>
#include <utility>

namespace quelmo {
namespace {

bool managesUsers(const std::optional<UserRole> &role)
{
    return role == UserRole::admin || role == UserRole::manager || role == UserRole::owner;
}

std::optional<UserModel> signedInUser(const state::Ref &ref)
{
    const state::AsyncValue<std::optional<UserModel>> user = ref.read(authUserProvider);
    if (user.hasError() || !user.valueOrNull())
        return std::nullopt;
    return *user.valueOrNull();
}

// The signed-in user as the permission checks see them: their live local row, nothing without
// one. The signed-in copy kept in the preferences can be edited by hand, so it never grants a
// right: a user whose row has not been pulled yet (or is deleted) holds none until it is.
QCoro::Task<std::optional<UserModel>> actingUser(std::optional<UserModel> signedIn)
{
    if (!signedIn || !signedIn->id)
        co_return std::nullopt;
    co_return co_await UserDao::getUserById(*signedIn->id);
}

// Admins and owners give any role. A manager gives only the roles the team screens offer
// (getValues<UserRole>()), so no manager can make an admin or owner, themselves included, and
// leaves the accounts holding another role as they are.
bool givesAnyRole(const std::optional<UserRole> &role)
{
    return role == UserRole::admin || role == UserRole::owner;
}

bool assignable(const std::optional<UserRole> &role)
{
    return role && getValues<UserRole>().contains(*role);
}

// Throws unless the acting user manages users; returns them.
QCoro::Task<UserModel> requireUserManager(std::optional<UserModel> signedIn)
{
    std::optional<UserModel> actor = co_await actingUser(std::move(signedIn));
    if (!actor || !managesUsers(actor->role))
        throw UserManagementNotAllowedException();
    co_return std::move(*actor);
}

// Whether an update sets a field to another value than the one stored (an absent field is kept).
template<class T>
bool changes(const std::optional<T> &update, const std::optional<T> &stored)
{
    return update.has_value() && update != stored;
}

// Throws unless the acting user may make this update: any update when they manage users, else
// only one of their own account that leaves its role, hotel and active flag as they are. Without
// a live row of their own there is no account to change: their own gives UserNotFoundException,
// anyone else's the refusal.
QCoro::Task<void> requireMayUpdate(std::optional<UserModel> signedIn, const UserModel &update)
{
    const std::optional<QString> signedInId = signedIn ? signedIn->id : std::nullopt;
    const std::optional<UserModel> actor = co_await actingUser(std::move(signedIn));
    if (!actor) {
        if (signedInId && update.id == signedInId)
            throw CustomException::userNotFound();
        throw UserManagementNotAllowedException();
    }
    if (managesUsers(actor->role)) {
        if (givesAnyRole(actor->role))
            co_return;
        if (update.role && !assignable(update.role))
            throw UserManagementNotAllowedException();
        if (update.id && update.id != actor->id) {
            const std::optional<UserModel> target = co_await UserDao::getUserById(*update.id);
            if (target && !assignable(target->role))
                throw UserManagementNotAllowedException();
        }
        co_return;
    }
    if (update.id != actor->id || changes(update.role, actor->role) ||
        changes(update.hotelId, actor->hotelId) || changes(update.isActive, actor->isActive))
        throw UserManagementNotAllowedException();
}

} // namespace

const state::NotifierProvider<UsersNotifier> usersProvider(state::AutoDispose);
const state::StateProvider<bool> isLoadingProvider(false, state::AutoDispose);
const state::StateProvider<bool> isChangingUserPwd(false, state::AutoDispose);

const state::Provider<QList<UserModel>>
    savedUsersProvider([](state::Ref &) { return StorageService::getSavedUsers(); }, state::AutoDispose);

const state::FutureProviderFamily<QList<UserModel>, UserRole>
    filteredUsers([](state::Ref &ref, const UserRole &role) -> QCoro::Task<QList<UserModel>> {
        QList<UserModel> users = co_await ref.future(usersProvider);
        users.removeIf([&](const UserModel &user) { return user.role != role; });
        co_return users;
    });

QCoro::Task<QList<UserModel>> UsersNotifier::build(state::Ref &ref)
{
    rebuildAfterWrites(ref, {QStringLiteral("users")});
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId)
        co_return QList<UserModel>();
    co_return co_await UserDao::getUsersByHotel(*hotelId);
}

QCoro::Task<void> UsersNotifier::insertUser(UserModel user)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), isLoadingProvider);
    const UserModel actor = co_await requireUserManager(signedInUser(ref()));
    if (!givesAnyRole(actor.role) && user.role && !assignable(user.role))
        throw UserManagementNotAllowedException();
    // A missing password stays missing, and data access refuses the user for it.
    if (user.password && !user.password->isEmpty())
        user.password = co_await UserDao::hashPassword(*user.password);
    else
        user.password.reset();
    co_await UserDao::insertUser(std::move(user), userId);
    ref().invalidateSelf();
}

QCoro::Task<void> UsersNotifier::updateUser(UserModel user)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    const std::optional<UserModel> signedIn = signedInUser(ref());
    RaisedFlag saving(ref(), isLoadingProvider);
    co_await requireMayUpdate(signedIn, user);
    // The row first: a refused update (a taken e-mail) leaves the remembered copies as they were.
    // They then take the whole user as stored, not the update, which may carry only some fields.
    co_await UserDao::updateUser(user, userId);
    std::optional<UserModel> stored;
    if (user.id)
        stored = co_await UserDao::getUserById(*user.id);
    const UserModel remembered = stored ? *stored : user;
    co_await StorageService::updateSavedUser(remembered);
    // The local sign-in token names the e-mail: sign it again, or the next check of the stored
    // user (the rebuild just below, or the next start) would sign this user out.
    const std::optional<UserModel> signedInNow = StorageService::getUser();
    if (signedIn && signedInNow && signedInNow->id == signedIn->id && user.id == signedIn->id &&
        signedInNow->email != signedIn->email) {
        const QString token = co_await AuthService::signLocalToken(*signedInNow);
        co_await StorageService::saveUser(*signedInNow, token, false);
    }
    ref().invalidateSelf();
    ref().invalidate(authUserProvider);
}

QCoro::Task<void> UsersNotifier::deleteUser(QString userId)
{
    const std::optional<QString> actorId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), isLoadingProvider);
    const UserModel actor = co_await requireUserManager(signedInUser(ref()));
    if (actor.id == userId)
        throw OwnAccountDeletionException();
    if (!givesAnyRole(actor.role)) {
        const std::optional<UserModel> target = co_await UserDao::getUserById(userId);
        if (target && !assignable(target->role))
            throw UserManagementNotAllowedException();
    }
    // The row first: a failed deletion keeps the remembered profile.
    co_await UserDao::deleteUser(userId, actorId);
    co_await StorageService::removeSavedUser(std::move(userId));
    ref().invalidateSelf();
}

QCoro::Task<void> UsersNotifier::changeUserPwd(QString newPassword, QString currentPassword, QString userId)
{
    RaisedFlag changing(ref(), isChangingUserPwd);
    co_await UserDao::changePassword(std::move(userId), std::move(currentPassword), std::move(newPassword));
}

QCoro::Task<void> UsersNotifier::unsaveUser(QString userId)
{
    co_await StorageService::removeSavedUser(std::move(userId));
    ref().invalidate(savedUsersProvider);
}

} // namespace quelmo
