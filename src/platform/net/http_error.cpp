/*
 * Names each failure kind and builds an HttpError's text. The constructor stores the parts and
 * renders the text once, so what() can return a pointer that lives as long as the error.
 * serverMessage reads the server's "message" from a decoded JSON object answer.
 */
#include "platform/net/http_error.h"

#include <QJsonObject>

namespace quelmo::net {

QString toString(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("connection timeout");
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("receive timeout");
    case HttpErrorKind::badResponse:
        return QStringLiteral("bad response");
    case HttpErrorKind::connectionError:
        return QStringLiteral("connection error");
    case HttpErrorKind::cancelled:
        return QStringLiteral("cancelled");
    case HttpErrorKind::answerTooLarge:
        return QStringLiteral("answer too large");
    case HttpErrorKind::deadlineExceeded:
        return QStringLiteral("deadline exceeded");
    // `other`, and any value outside the named cases, falls through to "unknown".
    case HttpErrorKind::other:
        break;
    }
    return QStringLiteral("unknown");
}

HttpError::HttpError(HttpErrorKind kind, QString method, QString path, std::optional<HttpResponse> response,
                     std::exception_ptr cause, QString causeText)
    : m_kind(kind)
    , m_method(std::move(method))
    , m_path(std::move(path))
    , m_response(std::move(response))
    , m_cause(std::move(cause))
    , m_causeText(std::move(causeText))
{
    // Members are initialised before the body runs, so the text sees every part. It is kept in
    // m_what because what() must return a pointer that outlives the call.
    m_what = toString().toStdString();
}

std::optional<QString> HttpError::serverMessage() const
{
    // No answer, or an answer whose data is not a JSON object (an array, or undefined for a
    // non-JSON body), gives nothing.
    if (!m_response || !m_response->data.isObject())
        return std::nullopt;
    const QJsonValue message = m_response->data.toObject().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

QString HttpError::toString() const
{
    QString text = QStringLiteral("HttpError [%1]: %2 %3").arg(net::toString(m_kind), m_method, m_path);
    if (m_response)
        text += QStringLiteral(" (status %1)").arg(m_response->statusCode);
    // The transport text wins; only without it is the cause rethrown to read its message.
    QString cause = m_causeText;
    if (cause.isEmpty() && m_cause) {
        try {
            std::rethrow_exception(m_cause);
        } catch (const std::exception &error) {
            cause = QString::fromUtf8(error.what());
        } catch (...) {
            cause = QStringLiteral("unknown error");
        }
    }
    if (!cause.isEmpty())
        text += QStringLiteral("\nCause: ") + cause;
    return text;
}

} // namespace quelmo::net
