/*
 * Sends HTTP requests through a QNetworkAccessManager and turns each reply into an HttpResponse or
 * throws an HttpError. HttpClient owns a shared Core that every request coroutine also holds. send
 * runs the request interceptors in order, builds the network request, waits for the reply and
 * interprets it. On an HttpError, the error interceptor, if set, runs behind a FIFO gate, one
 * failed request at a time, and may repeat the request through the direct sender, which skips both
 * the gate and the error interceptor. Destroying the client marks the core closed, drops the
 * interceptors and aborts the replies still in flight from the event loop.
 */
#include "platform/net/http_client.h"

#include "platform/net/reply_limits.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <stdexcept>

namespace quelmo::net {
namespace {

// One holder at a time; the others wait in order of arrival. Handing over resumes the next waiter
// from the event loop, never from inside the code that is leaving.
class FifoGate
{
public:
    explicit FifoGate(QObject *context)
        : m_context(context)
    {}

    struct Awaiter
    {
        FifoGate &gate;
        // The first entrant finds the gate free and takes it without suspending; any later one
        // suspends and is queued by await_suspend.
        bool await_ready() noexcept
        {
            if (gate.m_busy)
                return false;
            gate.m_busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { gate.m_waiting.push_back(waiter); }
        void await_resume() noexcept {}
    };

    Awaiter enter() { return Awaiter{*this}; }

    void leave()
    {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        // The gate stays busy: it passes straight to the next waiter.
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(
            m_context, [next] { next.resume(); }, Qt::QueuedConnection);
    }

private:
    QObject *m_context;
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

// Leaves the gate when it goes out of scope, on a return or a throw alike; it does not enter, so
// it must be made only after enter has completed.
class GateTicket
{
public:
    explicit GateTicket(FifoGate &gate)
        : m_gate(gate)
    {}
    ~GateTicket() { m_gate.leave(); }
    GateTicket(const GateTicket &) = delete;
    GateTicket &operator=(const GateTicket &) = delete;

private:
    FifoGate &m_gate;
};

// Used as a unique_ptr deleter, so the reply is deleted from the event loop on every exit from
// execute, a throw from interpret included.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Cancellation and timeout get their own kinds; any other transport or proxy error is a
// connectionError, and content, protocol and server errors fall to other.
HttpErrorKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::cancelled;
    case QNetworkReply::TimeoutError:
        return HttpErrorKind::connectionTimeout;
    default:
        break;
    }
    // Qt numbers the transport failures (network layer 1..99, proxy 101..199) below the
    // content, protocol and server ones.
    if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        return HttpErrorKind::connectionError;
    return HttpErrorKind::other;
}

// A fixed name, never QNetworkReply::errorString(): that one quotes the address and the server's
// reason phrase.
QString nameOf(QNetworkReply::NetworkError error)
{
    // valueToKey gives the enumerator's name, so a host lookup failure reads "HostNotFoundError".
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

// An empty or unparsable body, or a document that is neither an object nor an array, yields
// Undefined instead of throwing, so callers test the value's type.
QJsonValue decodeJson(const QByteArray &body)
{
    if (body.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A lone scalar: write it as the only element of an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Example: the value 5 is written as "[5]", and the slice from index 1 of length size minus 2
    // leaves "5".
    return wrapped.mid(1, wrapped.size() - 2);
}

// Only the method and the path go into the error; the query and the headers are not passed.
HttpError failure(HttpErrorKind kind, const HttpRequest &request, std::optional<HttpResponse> response = {},
                  std::exception_ptr cause = nullptr, QString causeText = {})
{
    return HttpError(kind, QString::fromLatin1(request.method), request.path, std::move(response),
                     std::move(cause), std::move(causeText));
}

HttpResponse interpret(const HttpRequest &request, QNetworkReply *reply, ReplyLimits &limits,
                       const HttpClientOptions &options)
{
    // A limit that ReplyLimits reports as run out is checked first, ahead of the reply's own error
    // code.
    if (const std::optional<HttpErrorKind> expired = limits.expired())
        throw failure(*expired, request, {}, limitCause(limits, *expired, options), limits.expiredText());
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status counts as an answer unless the transport failed or the request was cancelled: a 404
    // becomes badResponse carrying its body, while a reset connection becomes connectionError
    // carrying only the error's name.
    if (status.isValid() && kindOf(error) != HttpErrorKind::connectionError &&
        error != QNetworkReply::OperationCanceledError) {
        HttpResponse response;
        response.statusCode = status.toInt();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            response.headers.set(name, value);
        const bool success = response.statusCode >= 200 && response.statusCode < 300;
        try {
            // Example: a 200 to getUndecoded keeps a body spilled to a file as bodyFile; a 500, or
            // a decoded request, reads the file whole so its JSON can be parsed.
            ReplyLimits::Body body = limits.takeBody();
            // Only an answer left undecoded travels on as a file; one decoded here is read whole.
            if (body.file && (!success || request.decodeAnswer))
                body.bytes = body.file->readAll();
            else
                response.bodyFile = std::move(body.file);
            response.body = std::move(body.bytes);
        } catch (const SpillError &error) {
            throw failure(HttpErrorKind::other, request, {}, std::current_exception(),
                          QString::fromUtf8(error.what()));
        } catch (const std::runtime_error &error) {
            throw failure(HttpErrorKind::other, request, {}, nullptr, QString::fromUtf8(error.what()));
        }
        // An undecoded success leaves data Undefined; error answers are always parsed.
        response.data =
            !success || request.decodeAnswer ? decodeJson(response.body) : QJsonValue(QJsonValue::Undefined);
        if (success)
            return response;
        throw failure(HttpErrorKind::badResponse, request, std::move(response));
    }
    throw failure(kindOf(error), request, {}, nullptr, nameOf(error));
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString joinUrl(const QString &baseUrl, const QString &path, const HttpQuery &query)
{
    QString joined = baseUrl + path;
    const qsizetype schemeEnd = joined.indexOf(QLatin1String("://"));
    const qsizetype from = schemeEnd < 0 ? 0 : schemeEnd + 3;
    QString rest = joined.mid(from);
    while (rest.contains(QLatin1String("//")))
        rest.replace(QLatin1String("//"), QLatin1String("/"));
    joined = joined.left(from) + rest;

    if (query.isEmpty())
        return joined;
    QString text;
    for (const auto &[key, value] : query) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // Keys and values are percent-encoded in the query's order, and '&' is used when the path
    // already holds a '?': path "x?a=1" with b set to "c d" gives "x?a=1&b=c%20d".
    return joined + (joined.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + text;
}

QCoro::Task<HttpResponse> HttpSender::get(const QString &path, HttpQuery query, HttpHeaders headers)
{
    return send(HttpRequest{"GET", path, std::move(query), std::move(headers), {}, true});
}

QCoro::Task<HttpResponse> HttpSender::getUndecoded(const QString &path, HttpQuery query, HttpHeaders headers)
{
    return send(HttpRequest{"GET", path, std::move(query), std::move(headers), {}, false});
}

QCoro::Task<HttpResponse> HttpSender::post(const QString &path, const QJsonValue &body, HttpQuery query,
                                           HttpHeaders headers)
{
    // The body is compact JSON, and a scalar body goes out bare, not in an array.
    return send(HttpRequest{"POST", path, std::move(query), std::move(headers), encodeJson(body), true});
}

QCoro::Task<HttpResponse> HttpSender::postMultipart(const QString &path, const MultipartForm &form,
                                                    HttpQuery query, HttpHeaders headers)
{
    EncodedMultipart encoded = encodeMultipart(form);
    // The multipart content type, which carries the boundary, is set into the caller's headers
    // before sending.
    headers.set("Content-type", encoded.contentType);
    return send(
        HttpRequest{"POST", path, std::move(query), std::move(headers), std::move(encoded.body), true});
}

QCoro::Task<HttpResponse> HttpSender::request(const QByteArray &method, const QString &path, QByteArray body,
                                              HttpQuery query, HttpHeaders headers)
{
    return send(HttpRequest{method, path, std::move(query), std::move(headers), std::move(body), true});
}

// ---------------------------------------------------------------------------------------------

namespace {

// The sender handed to the error interceptor: request interceptors, then the network, no queue.
class DirectSender final : public HttpSender
{
public:
    // Held weakly because the core owns this sender; a strong pointer would keep the core alive
    // for ever.
    std::weak_ptr<HttpClient::Core> core;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
};

} // namespace

// Everything a request in flight needs. Coroutines hold it by shared_ptr, so they never touch a
// destroyed client.
struct HttpClient::Core
{
    // The gate is given &context, which is valid here because context is declared, and so built,
    // before gate.
    explicit Core(HttpClientOptions options_)
        : options(std::move(options_))
        , gate(&context)
    {}

    HttpClientOptions options;
    QObject context;
    QNetworkAccessManager network;
    QList<RequestInterceptor> requestInterceptors;
    ErrorInterceptor errorInterceptor;
    FifoGate gate;
    DirectSender direct;
    // QPointer entries become null once a reply is deleted, so the destructor's abort loop skips
    // replies already freed.
    QList<QPointer<QNetworkReply>> inFlight;
    bool closed = false;
};

namespace {

using Core = HttpClient::Core;

// Request interceptors, then one exchange with the server. `sent` receives the request as the
// interceptors left it.
QCoro::Task<HttpResponse> execute(std::shared_ptr<Core> core, HttpRequest request, HttpRequest *sent)
{
    // Copies: the frame keeps each interceptor alive while it runs.
    const QList<RequestInterceptor> interceptors = core->requestInterceptors;
    for (const RequestInterceptor &interceptor : interceptors) {
        std::exception_ptr refusal;
        try {
            // An HttpError from an interceptor passes through as is; any other exception, such as
            // a MissingTokenError, becomes an other failure carrying it as its cause.
            request = co_await interceptor(request);
        } catch (const HttpError &) {
            throw;
        } catch (...) {
            refusal = std::current_exception();
        }
        if (refusal)
            throw failure(HttpErrorKind::other, request, {}, refusal);
    }
    // Set before the closed and address checks, so the error interceptor sees the headers as the
    // interceptors left them.
    if (sent)
        *sent = request;
    // Checked after the interceptors, which may suspend while the client is destroyed.
    if (core->closed)
        throw failure(HttpErrorKind::cancelled, request, {}, nullptr,
                      QStringLiteral("the client was closed"));

    const QUrl url(joinUrl(core->options.baseUrl, request.path, request.query), QUrl::TolerantMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw failure(HttpErrorKind::other, request, {}, nullptr, QStringLiteral("not an http(s) address"));

    QNetworkRequest networkRequest(url);
    HttpHeaders headers = core->options.defaultHeaders;
    headers.merge(request.headers);
    for (const auto &[name, value] : headers.entries())
        networkRequest.setRawHeader(name, value);
    // A redirect to another origin must not take the authorization header with it.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::SameOriginRedirectPolicy);

    // Without a body, no upload device: Qt reports requestSent only for requests without one.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body.isEmpty()
            ? core->network.sendCustomRequest(networkRequest, request.method)
            : core->network.sendCustomRequest(networkRequest, request.method, request.body));
    auto *limits = new ReplyLimits(reply.get(), core->options, request.maxAnswerBytes);
    // Listed only while awaited, so the destructor's queued abort can reach it; it is removed
    // before interpret, which may throw.
    core->inFlight.append(reply.get());
    co_await reply.get();
    core->inFlight.removeAll(reply.get());
    co_return interpret(request, reply.get(), *limits, core->options);
}

QCoro::Task<HttpResponse> sendDirect(std::weak_ptr<Core> weak, HttpRequest request)
{
    const std::shared_ptr<Core> core = weak.lock();
    if (!core)
        throw failure(HttpErrorKind::cancelled, request, {}, nullptr,
                      QStringLiteral("the client was closed"));
    co_return co_await execute(core, std::move(request), nullptr);
}

QCoro::Task<HttpResponse> sendQueued(std::shared_ptr<Core> core, HttpRequest request)
{
    // Starts as a copy, so the error interceptor still gets a request when an interceptor fails
    // before execute sets it.
    HttpRequest sent = request;
    std::optional<HttpError> failed;
    try {
        co_return co_await execute(core, std::move(request), &sent);
    } catch (const HttpError &error) {
        // Kept and handled after the catch block, because co_await is not allowed inside a
        // handler.
        failed = error;
    }
    // Copied, so the handler outlives the awaits below even if setErrorInterceptor or the
    // destructor replaces it.
    const ErrorInterceptor handler = core->errorInterceptor;
    if (!handler || core->closed)
        throw *failed;

    // Failed requests queue here: if three fail with an expired token, the first refreshes, and
    // the other two find a new stored token and repeat without refreshing again.
    co_await core->gate.enter();
    const GateTicket ticket(core->gate);
    // Checked again, as the client may have closed while this request waited.
    if (core->closed)
        throw *failed;
    std::optional<HttpResponse> answer;
    try {
        // The direct sender bypasses this gate; a repeat that went through it would wait for the
        // gate its own handler holds.
        answer = co_await handler(*failed, sent, core->direct);
    } catch (const HttpError &) {
        throw;
    } catch (...) {
        throw failure(HttpErrorKind::other, sent, {}, std::current_exception());
    }
    // Nothing from the handler means it declined, and the original failure is rethrown.
    if (answer)
        co_return std::move(*answer);
    throw *failed;
}

QCoro::Task<HttpResponse> DirectSender::send(HttpRequest request)
{
    return sendDirect(core, std::move(request));
}

} // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : m_core(std::make_shared<Core>(std::move(options)))
{
    // Set after make_shared has returned, since the direct sender needs the finished pointer.
    m_core->direct.core = m_core;
}

HttpClient::~HttpClient()
{
    // Queued requests that reach a closed check now fail as cancelled, and clearing the
    // interceptors releases whatever they capture.
    m_core->closed = true;
    m_core->requestInterceptors.clear();
    m_core->errorInterceptor = {};
    // Aborted from the event loop, so that no caller resumes inside this destructor. The requests
    // in flight keep the core (and so the posted call) alive; without any, both go now.
    QMetaObject::invokeMethod(
        &m_core->context,
        [weak = std::weak_ptr<Core>(m_core)] {
            const std::shared_ptr<Core> core = weak.lock();
            if (!core)
                return;
            // Iterates over a copy, since aborting a reply can change the list.
            const QList<QPointer<QNetworkReply>> inFlight = core->inFlight;
            for (const QPointer<QNetworkReply> &reply : inFlight)
                if (reply)
                    reply->abort();
        },
        Qt::QueuedConnection);
}

void HttpClient::addRequestInterceptor(RequestInterceptor interceptor)
{
    // Interceptors run in the order they were added; a request already started keeps the list it
    // copied.
    m_core->requestInterceptors.append(std::move(interceptor));
}

void HttpClient::setErrorInterceptor(ErrorInterceptor interceptor)
{
    m_core->errorInterceptor = std::move(interceptor);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    return sendQueued(m_core, std::move(request));
}

const HttpClientOptions &HttpClient::options() const
{
    return m_core->options;
}

} // namespace quelmo::net
