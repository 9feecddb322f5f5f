#include "state/providers/auth_provider.h"

#include "data/dao/user_dao.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/user_table.h"
#include "data/local_storage/storage_service.h"
#include "state/services/auth_service.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/app_connectivity.h"
#include "state/http.h"
#include "platform/net/connectivity.h"
#include "platform/net/http_error.h"
#include "base/custom_exception.h"

#include <exception>
#include <utility>

namespace quelmo {
namespace {

// The local row of this user, deleted or not; nothing for a user without one (signed in online,
// not pulled yet). (No coroutine: the job and its statement are made before anything suspends.)
QCoro::Task<std::optional<User>> localRow(const QString &id)
{
    const UsersTable table = db().users();
    const sql::Statement select = table.select().where(col(&User::id).eq(id)).limit(1).build();
    return db().run(
        [table, select](sql::Connection &connection) { return readRecord(connection, table, select); });
}

std::exception_ptr refusal(bool pwdCheckOnly)
{
    if (pwdCheckOnly)
        return std::make_exception_ptr(CustomException::invalidPassword());
    return std::make_exception_ptr(CustomException::invalidCredentials());
}

// The live local user with exactly this e-mail whose bcrypt hash matches the password (checked on
// the database worker). After a sign-in that could not reach the server (`serverFailure`), a
// machine that holds no such user with a hash has nothing to check against: the server's failure
// is passed on, which says why.
QCoro::Task<UserModel> checkLocalPassword(QString email, QString password, bool pwdCheckOnly,
                                          std::exception_ptr serverFailure = nullptr)
{
    UserDao::PasswordCheck check = co_await UserDao::checkPasswordByEmail(email, password);
    std::optional<UserModel> &user = check.user;
    if (serverFailure && !(user && user->password && !user->password->isEmpty()))
        std::rethrow_exception(serverFailure);
    if (!user)
        std::rethrow_exception(refusal(pwdCheckOnly));
    if (!user->password || user->password->isEmpty())
        throw NoLocalPasswordError();
    if (!check.matches)
        std::rethrow_exception(refusal(pwdCheckOnly));
    co_return std::move(*user);
}

std::optional<UserModel> storedUser()
{
    try {
        return StorageService::getUser();
    } catch (...) {
        return std::nullopt;
    }
}

// The stored signed-in user when its token and the local database accept it (see AuthNotifier).
QCoro::Task<std::optional<UserModel>> acceptedStoredUser()
{
    try {
        std::optional<UserModel> user = StorageService::getUser();
        if (!user || !user->id || user->id->isEmpty())
            co_return std::nullopt;
        const std::optional<QString> token = co_await StorageService::getUserToken();
        if (!token || !co_await AuthService::verifyLocalToken(*token, *user))
            co_return std::nullopt;
        const std::optional<User> row = co_await localRow(*user->id);
        if (row && row->deletedAt)
            co_return std::nullopt;
        // The token binds only the id and the e-mail: what the user may do and where comes from
        // the live local row, not from the stored copy (which can be edited by hand). Without a
        // row the copy's role is not shown: the user holds none until the row is pulled.
        if (row) {
            user->role = row->role;
            user->hotelId = row->hotelId;
        } else {
            user->role.reset();
        }
        co_return user;
    } catch (...) {
        // An unreadable user, token, secret or database: nobody is signed in.
        co_return std::nullopt;
    }
}

} // namespace

NoLocalPasswordError::NoLocalPasswordError()
    : std::runtime_error("this local user has no password hash, sign in online")
{}

const state::NotifierProvider<AuthNotifier> authUserProvider;
const state::StateProvider<bool> isLoggingProvider(false);
const state::StateProvider<int> signInCountProvider(0);

QCoro::Task<std::optional<UserModel>> AuthNotifier::build(state::Ref &)
{
    if (std::exchange(m_acceptStoredOnce, false))
        co_return storedUser();
    co_return co_await acceptedStoredUser();
}

QCoro::Task<UserModel> AuthNotifier::login(QString email, QString password, LoginOptions options)
{
    const auto self = keepAlive();
    const bool online = appConnectivity().isOnline();
    ref().set(isLoggingProvider, true);
    std::optional<UserModel> signedIn;
    std::exception_ptr failure;
    try {
        std::optional<UserModel> checked;
        std::exception_ptr unreachable;
        if (online) {
            try {
                checked = co_await AuthService::login(email, password);
            } catch (...) {
                // No connection or no answer in time: the local users decide, as offline. A
                // refusal by the server (401) is an answer and stands.
                if (!isServerUnreachable(std::current_exception()))
                    throw;
                unreachable = std::current_exception();
            }
        }
        if (!checked)
            checked = co_await checkLocalPassword(email, password, options.pwdCheckOnly, unreachable);
        UserModel user = std::move(*checked);
        const QString token = co_await AuthService::signLocalToken(user);
        co_await StorageService::saveUser(user, token, options.rememberUser);
        m_acceptStoredOnce = true;
        ref().invalidateSelf();
        ref().invalidate(navPathProvider);
        ref().invalidate(settingsNavPathProvider);
        signedIn = std::move(user);
    } catch (const net::HttpError &error) {
        failure = error.response() && error.response()->statusCode == 401 ? refusal(options.pwdCheckOnly)
                                                                          : std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (signedIn) {
        // The screens that follow the sign-in read the new user at once, and the user's hotel:
        // every hotel-scoped figure of the first page then sends its query as the page is built,
        // where it would otherwise wait for the hotel's row, read after the page was built.
        try {
            co_await ref().future(authUserProvider);
            co_await ref().future(hotelProvider);
        } catch (...) {
        }
        ref().update(signInCountProvider, [](int count) { return count + 1; });
    }
    ref().set(isLoggingProvider, false);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*signedIn);
}

QCoro::Task<void> AuthNotifier::logout()
{
    const auto self = keepAlive();
    ref().set(isLoggingProvider, true);
    std::exception_ptr failure;
    try {
        co_await StorageService::clearStorage();
    } catch (...) {
        failure = std::current_exception();
    }
    ref().set(isLoggingProvider, false);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quelmo
