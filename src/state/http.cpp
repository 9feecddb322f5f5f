/*
 * Keeps the process's one HTTP client in a file-level pointer that init fills once and
 * resetForTesting clears, and http() hands that client out. init builds the client from the
 * settings, adds an authorising request interceptor and a token-refresh error interceptor, and
 * only then publishes it. The two classifiers rethrow an exception_ptr to read its net::HttpError
 * kind and cause, and isServerUnreachable hands the "other" kind to isOfflineRefusal.
 */
#include "state/http.h"

#include "data/local_storage/storage_service.h"
#include "state/services/auth_service.h"
#include "state/app_connectivity.h"
#include "platform/net/auth_interceptors.h"
#include "platform/net/connectivity.h"
#include "base/custom_exception.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>
#include <stdexcept>

namespace quelmo {
namespace {

// Null until init completes and again after resetForTesting; http() and isInitialized test it.
std::unique_ptr<net::HttpClient> s_client;

} // namespace

QCoro::Task<void> Http::init(HttpSettings settings)
{
    // A second init does nothing, even with other settings: the first client's options stay.
    if (s_client)
        co_return;
    // The two error factories make the exceptions set as cause when an answer is too large or
    // misses its deadline.
    auto client = std::make_unique<net::HttpClient>(net::HttpClientOptions{
        .baseUrl = settings.baseUrl ? *settings.baseUrl : Config::baseUrl(),
        .connectTimeout = settings.connectTimeout,
        .receiveTimeout = settings.receiveTimeout,
        .deadline = settings.deadline,
        .trickleWindow = settings.trickleWindow,
        .trickleMinBytes = settings.trickleMinBytes,
        .maxAnswerBytes = settings.maxAnswerBytes,
        .spillBytes = settings.spillBytes,
        .spillFolder = settings.spillFolder,
        .freeSpace = settings.freeSpace,
        .answerTooLargeError = [] { return std::make_exception_ptr(AnswerTooLargeException::instance()); },
        .deadlineError = [] { return std::make_exception_ptr(AnswerTooSlowException::instance()); },
    });
    // The lambdas read connectivity and storage at each request, not once here, so a token saved
    // after init is sent by the next request.
    client->addRequestInterceptor(net::authorisingInterceptor({
        .isOnline = [] { return appConnectivity().isOnline(); },
        .offlineError = [] { return std::make_exception_ptr(CustomException::networkError()); },
        .accessToken = [] { return StorageService::getApiToken(); },
        .refreshToken = [] { return StorageService::getApiRefreshToken(); },
    }));
    // AuthService::refreshToken is given the sender the interceptor passes it, not http().
    client->setErrorInterceptor(net::tokenRefreshInterceptor({
        .refresh = [](net::HttpSender &direct) { return AuthService::refreshToken(direct); },
        .accessToken = [] { return StorageService::getApiToken(); },
    }));
    // Published only after both interceptors are added, and init has not suspended before this, so
    // http() never yields a client without them.
    s_client = std::move(client);
    // Answers an earlier version wrote to the temporary folder under a name, and that a crash left
    // there (guests' names, phones, payments), go now; one unchanged for an hour is no running
    // instance's.
    net::removeSpillLeftovers(settings.spillFolder.isEmpty() ? QDir::tempPath() : settings.spillFolder);
    // Gone with the application object: its network manager must not outlive the event loop.
    qAddPostRoutine(resetForTesting);
}

bool Http::isInitialized()
{
    return s_client != nullptr;
}

bool Http::_authorizeRoutes(const net::HttpRequest &request)
{
    // Only the request's path decides; its method and query play no part.
    return net::isAuthorisedPath(request.path);
}

void Http::resetForTesting()
{
    // After this, http() throws until init runs again.
    s_client.reset();
}

net::HttpClient &http()
{
    if (!s_client)
        throw std::logic_error("the HTTP client must be initialized first: call Http::init");
    return *s_client;
}

bool isOfflineRefusal(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        // Only a failure of kind "other" that has a cause can be the offline refusal; a timeout or
        // an answered status cannot.
        if (error.kind() != net::HttpErrorKind::other || !error.cause())
            return false;
        try {
            // The cause is rethrown in turn to test its type; NetworkException and
            // net::OfflineError both count.
            std::rethrow_exception(error.cause());
        } catch (const NetworkException &) {
            return true;
        } catch (const net::OfflineError &) {
            return true;
        } catch (...) {
            // Any other cause counts as no refusal.
            return false;
        }
    } catch (...) {
        // An exception that is not a net::HttpError counts as no refusal.
        return false;
    }
}

bool isServerUnreachable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        switch (error.kind()) {
        case net::HttpErrorKind::connectionTimeout:
        case net::HttpErrorKind::receiveTimeout:
        case net::HttpErrorKind::connectionError:
        case net::HttpErrorKind::deadlineExceeded:
            return true;
        case net::HttpErrorKind::other:
            // The "other" kind counts as unreachable only for the offline refusal: a cause such as
            // net::MissingTokenError gives false.
            return isOfflineRefusal(failure);
        case net::HttpErrorKind::badResponse:
        case net::HttpErrorKind::cancelled:
        case net::HttpErrorKind::answerTooLarge:
            return false;
        }
        // Reached only for a kind value that none of the cases lists.
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace quelmo
