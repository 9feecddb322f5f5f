#pragma once

#include "state/config.h"
#include "platform/net/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace quelmo {

// What Http::init may be told instead of its defaults (tests: the loopback server's address and
// short time-outs).
struct HttpSettings
{
    std::optional<QString> baseUrl = std::nullopt; // Config::baseUrl() when not given
    std::chrono::milliseconds connectTimeout = Config::timeout;
    std::chrono::milliseconds receiveTimeout = Config::timeout;
    std::chrono::milliseconds deadline = Config::requestDeadline;
    qint64 maxAnswerBytes = Config::maxAnswerBytes;
    std::chrono::milliseconds trickleWindow = Config::trickleWindow;
    qint64 trickleMinBytes = Config::trickleMinBytes;
    qint64 spillBytes = Config::spillAnswerBytes;
    QString spillFolder = {};                                    // the system's temporary folder when empty
    std::function<qint64(const QString &folder)> freeSpace = {}; // the system's figure when not given
};

// The application's one HTTP client for the REST server, made once at start-up and never
// replaced. Requests go to the base address joined with the path as text
// ("https://host/api/" + "auth/login", + "/rooms/sync"), with the headers "Accept" and
// "Content-type" set to "application/json", and fail as net::HttpError. Every request:
//   - is refused at once, with nothing sent, while appConnectivity() reports no network: the
//     failure carries no answer and its cause is a NetworkException;
//   - carries "authorization: Bearer <token>": the refresh token on "auth/refresh", nothing on
//     "auth/login", the access token on every other path. A missing token refuses the request
//     at once, nothing sent (cause net::MissingTokenError): after an offline sign-in the
//     synchronisation fails this way until someone signs in online;
//   - whose answer passes Config::maxAnswerBytes (an answer that never ends) is cut off there and
//     fails as answerTooLarge (cause AnswerTooLargeException); one whose answer's headers do not
//     come within Config::requestDeadline (a wait the 60-second receive time-out does not cut),
//     or that trickles (Config::trickleMinBytes over Config::trickleWindow), fails as
//     deadlineExceeded (cause AnswerTooSlowException); one silent for 60 seconds while it goes
//     out or after its headers came fails as receiveTimeout; an answer past Config::spillAnswerBytes is received into a
//     temporary file (net::HttpResponse::bodyFile for an undecoded one);
//   - answered 401 {"message": "token_expired"} on a path other than "auth/login" has the
//     tokens refreshed once (AuthService::refreshToken) and is repeated once with the new access
//     token; the repeat's answer, or the refresh's or the repeat's failure, is the caller's.
//     Failed requests are handled one at a time, and requests that expired together refresh
//     once.
//
//     co_await Http::init();                       // start-up, after Config::load()
//     const net::HttpResponse r = co_await http().get(u"/rooms/sync"_s, {{u"since"_s, iso}});
class Http final
{
public:
    Http() = delete;

    // Makes the client (nothing when it exists). Throws ConfigError when no base address is given
    // and Config has none.
    static QCoro::Task<void> init(HttpSettings settings = {});
    static bool isInitialized();

    // Whether a request to this path carries the access token and may have it refreshed: every
    // path but the sign-in path "auth/login".
    static bool _authorizeRoutes(const net::HttpRequest &request);

    // Destroys the client; requests in flight fail as cancelled (tests).
    static void resetForTesting();
};

// The shared client. Throws std::logic_error before Http::init.
net::HttpClient &http();

// Whether a failure of the client is its refusal to send while the machine is offline.
bool isOfflineRefusal(const std::exception_ptr &failure);
// Whether a request failed without reaching the server: no connection (refused, reset, no such
// host, the offline refusal) or no answer in time (the time-outs, the deadline). An answer of any
// status, a 401 among them, did reach it.
bool isServerUnreachable(const std::exception_ptr &failure);

} // namespace quelmo
