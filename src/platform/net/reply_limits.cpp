#include "platform/net/reply_limits.h"

#include "platform/net/http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace quelmo::net {

using std::chrono::milliseconds;

namespace {

// How much of an answer the reply holds before it is read out.
constexpr qint64 s_replyBuffer = qint64(1) << 20;

} // namespace

ReplyLimits::ReplyLimits(QNetworkReply *reply, const HttpClientOptions &options)
    : QObject(reply)
    , m_reply(reply)
    , m_receiveTimeout(options.receiveTimeout)
    , m_maxAnswerBytes(options.maxAnswerBytes)
{
    reply->setReadBufferSize(s_replyBuffer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { stop(m_phase); });
    arm(options.connectTimeout);
    if (options.deadline.count() > 0) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { stop(HttpErrorKind::deadlineExceeded); });
        m_deadline.start(options.deadline);
    }
    // Any of these means the connection is up (the request, or part of it, went out).
    connect(reply, &QNetworkReply::requestSent, this, [this] { progressed(); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            progressed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        progressed();
        checkSize(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        progressed();
        checkSize(std::max(received, total));
    });
    // What has arrived, decompressed: a small compressed answer may unpack to any size.
    connect(reply, &QNetworkReply::readyRead, this, [this] { read(); });
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_timer.stop();
        m_deadline.stop();
    });
}

void ReplyLimits::read()
{
    if (m_expired)
        return;
    m_body += m_reply->readAll();
    checkSize(m_body.size());
}

QByteArray ReplyLimits::takeBody()
{
    read();
    return std::exchange(m_body, {});
}

void ReplyLimits::progressed()
{
    m_phase = HttpErrorKind::receiveTimeout;
    arm(m_receiveTimeout);
}

void ReplyLimits::arm(milliseconds timeout)
{
    if (timeout.count() > 0)
        m_timer.start(timeout);
    else
        m_timer.stop();
}

void ReplyLimits::checkSize(qint64 bytes)
{
    if (m_maxAnswerBytes > 0 && bytes > m_maxAnswerBytes)
        stop(HttpErrorKind::answerTooLarge);
}

void ReplyLimits::stop(HttpErrorKind why)
{
    if (m_expired || m_reply->isFinished())
        return;
    m_expired = why;
    m_timer.stop();
    m_deadline.stop();
    m_reply->abort();
}

QString limitText(HttpErrorKind kind, const HttpClientOptions &options)
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("no connection within the connect time-out");
    case HttpErrorKind::answerTooLarge:
        return QStringLiteral("the answer is larger than %1 bytes").arg(options.maxAnswerBytes);
    case HttpErrorKind::deadlineExceeded:
        return QStringLiteral("no complete answer within the deadline of %1 s")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(options.deadline).count());
    default:
        break;
    }
    return QStringLiteral("no answer within the receive time-out");
}

std::exception_ptr limitCause(HttpErrorKind kind, const HttpClientOptions &options)
{
    if (kind == HttpErrorKind::answerTooLarge && options.answerTooLargeError)
        return options.answerTooLargeError();
    if (kind == HttpErrorKind::deadlineExceeded && options.deadlineError)
        return options.deadlineError();
    return nullptr;
}

} // namespace quelmo::net
