#pragma once

#include "data/models/user_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quelmo {

struct LoginOptions
{
    // Only the password is being checked (the profile-selection screen): a refusal is
    // "INVALID_PASSWORD" rather than "INVALID_EMAIL_OR_PASSWORD".
    bool pwdCheckOnly = false;
    // Add the user to the profiles remembered on this machine (unless one with that e-mail is).
    bool rememberUser = true;
};

// The signed-in user of this machine (authUserProvider) and the sign-in and sign-out.
//
// Build: the user stored as signed in, accepted only when the local sign-in token stored with it
// verifies with this installation's secret and names the same id and e-mail, and the local
// database does not hold that user as deleted (a user who signed in online and has no local row
// yet is accepted; one whose row is soft-deleted is not). Anything else, an unreadable store
// included, gives no user: the application starts signed out. Nothing stored is removed then.
// An accepted user with a live local row takes its role and hotel from that row (the token binds
// only the id and the e-mail, and the stored copy can be edited by hand); one without a row has no
// role until the row is pulled (the rights checks read the row themselves).
//
//     const auto auth = container.notifier(authUserProvider);
//     const UserModel user = co_await auth->login(email, password, {.rememberUser = remember});
//     co_await container.notifier(authUserProvider)->logout();
class AuthNotifier final : public state::AsyncNotifier<std::optional<UserModel>>
{
public:
    QCoro::Task<std::optional<UserModel>> build(state::Ref &ref) override;

    // Signs the user in while raising isLoggingProvider (lowered on every path). Online (the
    // connectivity read now, at each sign-in): AuthService::login, whose user is not written to
    // the local users table. Offline, or when the server cannot be reached (no connection, no
    // answer in time): the live local user with exactly this e-mail and a matching bcrypt hash;
    // a refusal by the server is never overridden so. (With no such local user to check against,
    // an unreachable server's failure is passed on.) Then the local token is signed and stored with the user
    // (StorageService::saveUser), and authUserProvider holds the stored user; the navigation
    // paths go back to "/home" and "/hotel_info". Returns the signed-in user.
    // Failures: a refused check, or the server's 401, give CustomException::invalidPassword with
    // pwdCheckOnly, else CustomException::invalidCredentials; an offline user whose row has no
    // password hash gives NoLocalPasswordError; any other failure passes unchanged. Nothing is
    // stored after a failure.
    QCoro::Task<UserModel> login(QString email, QString password, LoginOptions options = {});

    // Signs out while raising isLoggingProvider: StorageService::clearStorage (the signed-in
    // user and the three tokens go; the remembered profiles and the secret stay). The state keeps
    // the previous user until the next sign-in.
    QCoro::Task<void> logout();

private:
    // The next build takes the stored user as it is: it was stored by the sign-in just now.
    bool m_acceptStoredOnce = false;
};

// An offline sign-in of a local user whose row has no password hash (made elsewhere, never
// signed in here): the user must sign in online. Not the credentials error.
class NoLocalPasswordError : public std::runtime_error
{
public:
    NoLocalPasswordError();
};

// The signed-in user: AsyncValue<std::optional<UserModel>>; lives for the whole process.
extern const state::NotifierProvider<AuthNotifier> authUserProvider;
// True only while a sign-in or sign-out runs.
extern const state::StateProvider<bool> isLoggingProvider;
// How many sign-ins have completed in this container: each successful login adds one once
// authUserProvider holds the new user, also when the same user signs in again. The
// synchronisation starts a run at each change.
extern const state::StateProvider<int> signInCountProvider;

} // namespace quelmo
