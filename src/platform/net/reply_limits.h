#pragma once

#include "platform/net/answer_file.h"
#include "platform/net/http_error.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QFile;

namespace quelmo::net {

struct HttpClientOptions;

// The limits of one exchange of the HTTP client, watched on its reply (whose child it is): no
// connection within the connect time-out; nothing moving for the receive time-out while the
// request goes out or once its answer has begun (its headers came); no answer's headers within the
// deadline once the request is out (that wait is the deadline's alone: the receive time-out does
// not run during it, unless there is no deadline); a trickle (too few bytes over the trickle window
// while the request goes out or its answer arrives); or an answer past the size cap (as announced,
// or as it arrives, so it is never read further). The first limit met aborts the reply and is
// remembered.
//
// The answer is read out of the reply as it arrives, and the reply holds at most a small buffer
// of it: the network layer stops reading from the connection while that buffer is full. Left
// to buffer the whole answer itself, it went on reading a fast chunked answer without handing
// anything over, so no cap could stop it. Past the spill size the body goes on into a temporary
// file, a chunk at a time, so neither memory nor the time spent per chunk on this (the client's)
// thread grows with the answer. The file may take the folder's free space but a margin (so that an
// answer that never ends does not fill the disk the database and the system write on): past that
// the exchange fails with a net::SpillError that says the folder is full.
class ReplyLimits final : public QObject
{
public:
    // `maxAnswerBytes`, when not zero, lowers the options' cap for this reply.
    ReplyLimits(QNetworkReply *reply, const HttpClientOptions &options, qint64 maxAnswerBytes = 0);
    ~ReplyLimits() override;

    // The limit that stopped the reply, if one did, and why in words (for the failure's cause
    // text, the log).
    std::optional<HttpErrorKind> expired() const { return m_expired; }
    const QString &expiredText() const { return m_expiredText; }
    // What stopped it, when that was this side's fault: a net::SpillError when the spill folder
    // could not take the answer. Null otherwise.
    std::exception_ptr cause() const { return m_cause; }

    struct Body
    {
        QByteArray bytes;
        std::shared_ptr<const AnswerFile> file; // instead of `bytes`, when it was spilled
    };
    // The answer's body, once the reply has finished. Throws net::SpillError when a spilled body
    // cannot be completed (a full disk).
    Body takeBody();

private:
    enum class Phase { connecting, sending, awaitingHeaders, receiving };

    void read();
    void write(const QByteArray &bytes);
    void progressed();
    void awaitHeaders();
    void startWindow();
    void sample();
    void arm(std::chrono::milliseconds timeout);
    void checkSize(qint64 bytes);
    qint64 freeSpace() const;
    SpillError spillError(const QString &cause, std::optional<SpillError::Problem> problem = {}) const;
    void spillFailed(const QString &cause, std::optional<SpillError::Problem> problem = {});
    void stop(HttpErrorKind why, QString text);

    QNetworkReply *m_reply;
    std::chrono::milliseconds m_receiveTimeout;
    std::chrono::milliseconds m_deadlineTime;
    std::chrono::milliseconds m_trickleWindow;
    qint64 m_trickleMinBytes;
    qint64 m_maxAnswerBytes;
    qint64 m_spillBytes;
    QString m_spillFolder;
    std::function<qint64(const QString &)> m_freeSpace;
    QTimer m_timer;
    QTimer m_deadline;
    QTimer m_sampler;
    QElapsedTimer m_clock;
    struct Sample
    {
        qint64 at;    // ms on m_clock
        qint64 moved; // bytes sent and received by then
    };
    std::deque<Sample> m_samples;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    QByteArray m_body;
    std::unique_ptr<QFile> m_file;
    qint64 m_bodySize = 0;
    qint64 m_spillRoom = 0; // what the spill may take of the folder's free space
    bool m_writeFailed = false;
    Phase m_phase = Phase::connecting;
    std::optional<HttpErrorKind> m_expired;
    QString m_expiredText;
    std::exception_ptr m_cause;
};

// The cause of a failure the limits made: their own (cause()), else the one the options give the
// failures of the size cap and the deadline; null for the others.
std::exception_ptr limitCause(const ReplyLimits &limits, HttpErrorKind kind, const HttpClientOptions &options);

} // namespace quelmo::net
