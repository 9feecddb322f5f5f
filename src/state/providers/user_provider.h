#pragma once

#include "data/models/user_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace quelmo {

// The staff of the current hotel (its live users); read again after every write to the users (a
// pull of the synchronisation included) and by another hotel. Empty without a hotel.
//
// User management (insertUser, deleteUser, and updateUser of anyone else or of one's own role,
// hotel or active flag) is for the roles admin, manager and owner. The role that counts is that
// of the signed-in user's live row in the local users table, and only that: the signed-in copy
// stored on the machine can be edited by hand, so it grants nothing, and a user without a live row
// (not pulled yet, or deleted) manages nobody and changes no account, their own included
// (UserNotFoundException, "USER_NOT_FOUND"). A refusal is
// UserManagementNotAllowedException ("USER_MANAGEMENT_NOT_ALLOWED"), also with nobody signed in;
// deleting one's own account is OwnAccountDeletionException ("CANNOT_DELETE_OWN_ACCOUNT"). Admins
// and owners give any role; a manager gives only the roles of getValues<UserRole>() (themselves
// included) and neither changes nor deletes an account holding another role. Every
// refusal comes before anything is written, with isLoadingProvider lowered again.
class UsersNotifier final : public state::AsyncNotifier<QList<UserModel>>
{
public:
    QCoro::Task<QList<UserModel>> build(state::Ref &ref) override;

    // Stores a new user whose `password` holds the typed password: it is replaced by its bcrypt
    // hash ("$2a$", cost 10) first; a missing or empty one fails with InvalidDataException, as do
    // missing required fields. UserEmailTakenException when any user row holds the e-mail. Raises
    // isLoadingProvider (lowered on every path), then rebuilds this list.
    QCoro::Task<void> insertUser(UserModel user);
    // Writes the user's set fields (never the password) with "user_updated", then, once the row is
    // written, the copies remembered on this machine (the stored signed-in user and the remembered
    // profile with that id) become the user as now stored (the update itself without a local row). For the
    // signed-in user whose e-mail changes, the local sign-in token is signed again with the new e-mail, so
    // the user stays signed in. Raises isLoadingProvider (lowered on every path), then rebuilds this list and
    // authUserProvider. Anyone may change their own name, e-mail, phone and picture.
    QCoro::Task<void> updateUser(UserModel user);
    // Soft-deletes the user ("user_deleted"), then forgets the remembered profile; raises
    // isLoadingProvider (lowered on every path) and rebuilds this list.
    QCoro::Task<void> deleteUser(QString userId);
    // Checks the current password and stores the new one's hash (UserDao::changePassword:
    // "USER_NOT_FOUND", "INVALID_PASSWORD"), raising isChangingUserPwd (lowered on every path).
    QCoro::Task<void> changeUserPwd(QString newPassword, QString currentPassword, QString userId);
    // Forgets a profile remembered on this machine, then rebuilds savedUsersProvider. No flag.
    QCoro::Task<void> unsaveUser(QString userId);
};
// AsyncValue<QList<UserModel>>; auto-disposing.
extern const state::NotifierProvider<UsersNotifier> usersProvider;

// True while insertUser, updateUser or deleteUser runs; auto-disposing.
extern const state::StateProvider<bool> isLoadingProvider;
// True while changeUserPwd runs; auto-disposing.
extern const state::StateProvider<bool> isChangingUserPwd;

// The profiles remembered on this machine (StorageService::getSavedUsers), oldest first; read
// again when invalidated or watched anew. Auto-disposing.
extern const state::Provider<QList<UserModel>> savedUsersProvider;

// The users of usersProvider who have the role, in the same order; follows usersProvider. Members
// live for the process.
extern const state::FutureProviderFamily<QList<UserModel>, UserRole> filteredUsers;

} // namespace quelmo
