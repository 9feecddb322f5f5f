#pragma once

#include "platform/net/answer_file.h"
#include "platform/net/http_request.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace quelmo::net {

// How a request failed.
enum class HttpErrorKind {
    connectionTimeout, // no connection within the connect time-out
    receiveTimeout,    // connected, but the answer did not arrive in time
    badResponse,       // an answer came with a status outside 200..299
    connectionError,   // refused, reset, host not found, TLS failure...
    cancelled,         // the request was aborted
    other,             // anything else, including a refusal before sending (offline)
    answerTooLarge,    // the answer (announced or received) passed the client's size cap
    // The answer's headers did not come within the client's deadline once the request was out,
    // or the exchange moved too little over the client's trickle window.
    deadlineExceeded,
};

QString toString(HttpErrorKind kind);

// The answer of a failed request, when one came.
struct HttpResponse
{
    int statusCode = 0;
    QByteArray body;
    // Instead of `body`: the body of a large successful answer left undecoded
    // (HttpRequest::decodeAnswer), in a temporary file; null otherwise.
    std::shared_ptr<const AnswerFile> bodyFile = {};
    QJsonValue data;     // the body decoded as JSON; undefined when it is not JSON
    HttpHeaders headers; // as the answer gave them ("Date", "Content-Type", ...)
};

// A failure of the HTTP client. Its text form (what()) is
//     HttpError [<kind>]: <method> <path>
//     Cause: <cause>
// so the second blank-separated word always begins with "[" and is never an error code. It never
// holds header values (tokens) or bodies (passwords).
class HttpError : public std::exception
{
public:
    HttpError(HttpErrorKind kind, QString method, QString path, std::optional<HttpResponse> response,
              std::exception_ptr cause, QString causeText);

    HttpErrorKind kind() const { return m_kind; }
    const QString &method() const { return m_method; }
    const QString &path() const { return m_path; }
    const std::optional<HttpResponse> &response() const { return m_response; }
    // The error that made the request fail before an answer came (for example the offline
    // refusal), or null.
    std::exception_ptr cause() const { return m_cause; }
    // Whether that cause is an E.
    template<class E>
    bool causeIs() const
    {
        if (!m_cause)
            return false;
        try {
            std::rethrow_exception(m_cause);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // A transport diagnostic (Qt's error name and the like), for the log; never shown to staff.
    const QString &causeText() const { return m_causeText; }
    // The text under "message" in a JSON object answer, when there is one.
    std::optional<QString> serverMessage() const;

    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    HttpErrorKind m_kind;
    QString m_method;
    QString m_path;
    std::optional<HttpResponse> m_response;
    std::exception_ptr m_cause;
    QString m_causeText;
    std::string m_what;
};

} // namespace quelmo::net
