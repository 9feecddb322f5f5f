#pragma once

#include "platform/net/http_error.h"
#include "platform/net/http_request.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quelmo::net {

// Something that sends requests: the client itself, or the queue-skipping sender that the error
// interceptor is given. Every failure arrives as an HttpError.
class HttpSender
{
public:
    virtual ~HttpSender() = default;

    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;

    QCoro::Task<HttpResponse> get(const QString &path, HttpQuery query = {}, HttpHeaders headers = {});
    // A GET whose successful answer keeps its body undecoded (see HttpRequest::decodeAnswer).
    QCoro::Task<HttpResponse> getUndecoded(const QString &path, HttpQuery query = {},
                                           HttpHeaders headers = {});
    // The body is an object or an array, sent as compact JSON.
    QCoro::Task<HttpResponse> post(const QString &path, const QJsonValue &body, HttpQuery query = {},
                                   HttpHeaders headers = {});
    // The form is encoded once; its Content-type replaces the default one.
    QCoro::Task<HttpResponse> postMultipart(const QString &path, const MultipartForm &form,
                                            HttpQuery query = {}, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> request(const QByteArray &method, const QString &path, QByteArray body = {},
                                      HttpQuery query = {}, HttpHeaders headers = {});
};

// Runs before every send, the repeated ones included, and concurrently for concurrent requests. It
// returns the request to send (it may set headers) or throws to refuse it: an HttpError reaches
// the caller as it is, any other exception becomes the cause of an HttpError of kind `other`.
using RequestInterceptor = std::function<QCoro::Task<HttpRequest>(HttpRequest request)>;

// Handles one failure: `request` is the request as it was sent (after the request interceptors).
// It returns an answer that replaces the failure, nullopt to pass the failure on unchanged, or
// throws to fail with another error (other than an HttpError, it becomes the cause of one).
// Failures are handled one at a time, in order of arrival. Requests sent through `direct` skip
// that queue, so the handler may call the server (a token refresh, a repeat) without waiting on
// itself; their failures come straight back to the handler.
using ErrorInterceptor = std::function<QCoro::Task<std::optional<HttpResponse>>(
    HttpError error, HttpRequest request, HttpSender &direct)>;

struct HttpClientOptions
{
    QString baseUrl = {};
    // Zero means no time-out. A request that has no connection within the connect time-out fails
    // as connectionTimeout; one that then moves nothing for longer than the receive time-out,
    // while it goes out or once its answer's headers have come, fails as receiveTimeout (headers
    // followed by a silence longer than it are cut).
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(60);
    std::chrono::milliseconds receiveTimeout = std::chrono::seconds(60);
    // The longest wait, once the request has gone out, for the answer's status line and headers
    // (zero: none, and the receive time-out watches that wait too); past it the request is aborted
    // and fails as deadlineExceeded. The receive time-out does not cut that wait: headers may come
    // at any time within the deadline. An answer that has begun has no deadline however long it
    // takes, as long as it keeps coming (below).
    std::chrono::milliseconds deadline = std::chrono::minutes(5);
    // A trickle: while the request goes out and while its answer arrives, an exchange that moves
    // fewer than trickleMinBytes over any trickleWindow is aborted and fails as deadlineExceeded
    // (zero window: no such check). The window slides: a slow line that brings a steady flow
    // completes, whatever the answer's length.
    std::chrono::milliseconds trickleWindow = std::chrono::seconds(60);
    qint64 trickleMinBytes = qint64(256) * 1024;
    // The largest answer body, in bytes (zero: no cap), only against an answer that never ends:
    // the body's memory does not grow with it (see spillBytes). An answer that announces more, or
    // that passes it while arriving, is aborted at once and fails as answerTooLarge.
    qint64 maxAnswerBytes = qint64(4) * 1024 * 1024 * 1024;
    // The largest body held in memory. A larger one is written to a temporary file of its own as
    // it arrives; an answer left undecoded is then handed over as that file
    // (HttpResponse::bodyFile), any other is read back when it is complete.
    qint64 spillBytes = qint64(4) * 1024 * 1024;
    // The folder of those files; the system's temporary folder when empty. When it cannot take an
    // answer the request fails as `other` with a net::SpillError as its cause, which names it.
    QString spillFolder = {};
    // The bytes the spill folder's disk can still take (-1: unknown); read from the system when not
    // given (tests give it).
    std::function<qint64(const QString &folder)> freeSpace = {};
    // The causes those two failures carry (the application's own errors); none when not given.
    std::function<std::exception_ptr()> answerTooLargeError = {};
    std::function<std::exception_ptr()> deadlineError = {};
    HttpHeaders defaultHeaders = {{"Accept", "application/json"}, {"Content-type", "application/json"}};
};

// Removes the answers that earlier processes left in a spill folder under a name (an earlier
// version named its files, and a crash left them): this user's only, and only those unchanged for
// an hour, which no running instance still reads. How many went. Called once at start-up.
int removeSpillLeftovers(const QString &folder);

// The base address followed by the path, joined as text; every "//" after the scheme's "://" is
// reduced to "/"; then the query, percent-encoded, after "?" (or "&" when there is one already).
QString joinUrl(const QString &baseUrl, const QString &path, const HttpQuery &query = {});

// An HTTP client over QNetworkAccessManager with a base address, default headers, time-outs, JSON
// answers and interceptors. An answer with a status outside 200..299 is a failure carrying that
// answer. Use it on one thread (the one that made it). Destroying it aborts the requests in flight
// on the next turn of the event loop: they fail as `cancelled`.
class HttpClient final : public HttpSender
{
public:
    explicit HttpClient(HttpClientOptions options);
    ~HttpClient() override;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Request interceptors run in the order they were added.
    void addRequestInterceptor(RequestInterceptor interceptor);
    void setErrorInterceptor(ErrorInterceptor interceptor);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    const HttpClientOptions &options() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace quelmo::net
