/*
 * Builds the two authorisation interceptors from options moved into a shared, const block: one
 * refuses requests while offline and sets or removes the bearer header by path, and the other
 * answers an expired-token 401 by refreshing and resending the request once. Each returned lambda
 * only forwards to a free coroutine that takes the shared options as a parameter, so the options
 * live in the coroutine frame for as long as it runs.
 */
#include "platform/net/auth_interceptors.h"

#include <memory>

namespace quelmo::net {
namespace {

// The interceptors run as free coroutines over shared options: a coroutine lambda's captures die
// with the lambda, the frame's parameters do not.
QCoro::Task<std::optional<QString>> tokenFrom(const TokenGetter &getter)
{
    // An unset getter counts as no stored token, which the callers turn into a MissingTokenError.
    if (!getter)
        co_return std::nullopt;
    co_return co_await getter();
}

QCoro::Task<HttpRequest> authorise(std::shared_ptr<const AuthorisationOptions> options, HttpRequest request)
{
    // A missing online probe counts as offline, so every request is refused until one is given.
    if (!options->isOnline || !options->isOnline())
        std::rethrow_exception(options->offlineError ? options->offlineError()
                                                     : std::make_exception_ptr(OfflineError()));

    // The refresh path is tested first: it is also an authorised path, but it must carry the
    // refresh token, not the access one.
    if (request.path.endsWith(options->refreshPath)) {
        const std::optional<QString> token = co_await tokenFrom(options->refreshToken);
        if (!token || token->isEmpty())
            throw MissingTokenError("no refresh token: sign in online");
        request.headers.set("authorization", bearer(*token));
    } else if (isAuthorisedPath(request.path, options->loginPath)) {
        const std::optional<QString> token = co_await tokenFrom(options->accessToken);
        if (!token || token->isEmpty())
            throw MissingTokenError("no access token: sign in online");
        request.headers.set("authorization", bearer(*token));
    } else {
        // A sign-in request goes out with no authorization header, even one the caller set.
        request.headers.remove("authorization");
    }
    co_return request;
}

QCoro::Task<std::optional<HttpResponse>> refreshExpired(std::shared_ptr<const TokenRefreshOptions> options,
                                                        HttpError error, HttpRequest request,
                                                        HttpSender &direct)
{
    // Only a 401 on an authorised path whose server message is exactly the expired message goes
    // on; anything else returns nothing and leaves the original failure in place.
    if (!options->refresh || !isAuthorisedPath(request.path, options->loginPath) || !error.response() ||
        error.response()->statusCode != 401 || error.serverMessage() != options->expiredMessage)
        co_return std::nullopt;

    const std::optional<QString> used = bearerToken(request.headers);
    const std::optional<QString> current = co_await tokenFrom(options->accessToken);
    QString token;
    // Example: the failed request carried token A and the store now holds B, so B is used without
    // refreshing; if the store still holds A, or nothing, refresh runs.
    if (current && !current->isEmpty() && current != used)
        token = *current;
    else
        token = co_await options->refresh(direct);

    request.headers.set("authorization", bearer(token));
    co_return co_await direct.send(std::move(request));
}

} // namespace

bool isAuthorisedPath(const QString &path, const QString &loginPath)
{
    return !path.endsWith(loginPath);
}

RequestInterceptor authorisingInterceptor(AuthorisationOptions options)
{
    auto shared = std::make_shared<const AuthorisationOptions>(std::move(options));
    return [shared](HttpRequest request) { return authorise(shared, std::move(request)); };
}

ErrorInterceptor tokenRefreshInterceptor(TokenRefreshOptions options)
{
    auto shared = std::make_shared<const TokenRefreshOptions>(std::move(options));
    return [shared](HttpError error, HttpRequest request, HttpSender &direct) {
        return refreshExpired(shared, std::move(error), std::move(request), direct);
    };
}

} // namespace quelmo::net
