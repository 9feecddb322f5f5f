#pragma once

#include "platform/net/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace quelmo::net {

// The cause of a request refused because the machine is offline, when the application gives no
// error of its own for that.
class OfflineError : public std::runtime_error
{
public:
    OfflineError()
        : std::runtime_error("offline: no network connection")
    {}
};

// The cause of a request refused because the token its path needs is not stored (for example
// after a sign-in made offline): nothing is sent without it.
class MissingTokenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using TokenGetter = std::function<QCoro::Task<std::optional<QString>>()>;

// Whether a request to `path` carries the access token and may have it refreshed: every path but
// the sign-in path.
bool isAuthorisedPath(const QString &path, const QString &loginPath = QStringLiteral("auth/login"));

struct AuthorisationOptions
{
    std::function<bool()> isOnline;
    // The cause an offline refusal carries; an OfflineError when not given.
    std::function<std::exception_ptr()> offlineError;
    TokenGetter accessToken;
    TokenGetter refreshToken;
    QString loginPath = QStringLiteral("auth/login");
    QString refreshPath = QStringLiteral("auth/refresh");
};

// A request interceptor that refuses every request while offline, then sets
// "authorization: Bearer <token>": the refresh token on paths ending with the refresh path, no
// token on paths ending with the sign-in path, the access token on all others. A missing (or
// empty) token refuses the request with a MissingTokenError before anything is sent.
RequestInterceptor authorisingInterceptor(AuthorisationOptions options);

struct TokenRefreshOptions
{
    // Obtains and stores a new token pair and returns the new access token. Send the refresh call
    // through `direct`, which skips the error queue.
    std::function<QCoro::Task<QString>(HttpSender &direct)> refresh;
    // The stored access token now.
    TokenGetter accessToken;
    QString loginPath = QStringLiteral("auth/login");
    QString expiredMessage = QStringLiteral("token_expired");
};

// An error interceptor for a 401 answer whose "message" is the expired message, on an authorised
// path: it refreshes the tokens once and repeats the request once with the new access token; the
// repeat's answer or failure is the caller's. When the stored access token is no longer the one
// the failed request carried, an earlier failure has refreshed it already and the request is
// repeated with it, without a second refresh. Every other failure passes unchanged.
ErrorInterceptor tokenRefreshInterceptor(TokenRefreshOptions options);

} // namespace quelmo::net
