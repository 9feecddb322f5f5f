#pragma once

#include "platform/net/http_error.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>

class QNetworkReply;

namespace quelmo::net {

struct HttpClientOptions;

// The limits of one exchange of the HTTP client, watched on its reply (whose child it is): no
// connection within the connect time-out, no progress within the receive time-out once
// connected, not over within the deadline, or an answer past the size cap (as announced, or as it
// arrives, so it is never read further). The first limit met aborts the reply and is remembered.
//
// The answer is read out of the reply as it arrives, and the reply holds at most a small buffer
// of it: the network layer stops reading from the connection while that buffer is full. Left
// to buffer the whole answer itself, it went on reading a fast chunked answer without handing
// anything over, so no cap could stop it.
class ReplyLimits final : public QObject
{
public:
    ReplyLimits(QNetworkReply *reply, const HttpClientOptions &options);

    // The limit that stopped the reply, if one did.
    std::optional<HttpErrorKind> expired() const { return m_expired; }
    // The answer's body, once the reply has finished.
    QByteArray takeBody();

private:
    void read();
    void progressed();
    void arm(std::chrono::milliseconds timeout);
    void checkSize(qint64 bytes);
    void stop(HttpErrorKind why);

    QNetworkReply *m_reply;
    std::chrono::milliseconds m_receiveTimeout;
    qint64 m_maxAnswerBytes;
    QTimer m_timer;
    QTimer m_deadline;
    QByteArray m_body;
    HttpErrorKind m_phase = HttpErrorKind::connectionTimeout;
    std::optional<HttpErrorKind> m_expired;
};

// The limit in words, for the failure's cause text (the log).
QString limitText(HttpErrorKind kind, const HttpClientOptions &options);
// The cause the options give the failures of the size cap and the deadline; null for the others.
std::exception_ptr limitCause(HttpErrorKind kind, const HttpClientOptions &options);

} // namespace quelmo::net
