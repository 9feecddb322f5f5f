#include "platform/net/reply_limits.h"

#include "platform/files/unnamed_file.h"
#include "platform/net/http_client.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QFile>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quelmo::net {

using std::chrono::milliseconds;

namespace {

// How much of an answer the reply holds before it is read out, and so the most read (and, past
// the spill size, written to the file) at a time.
constexpr qint64 s_replyBuffer = qint64(1) << 20;

// What a spilled answer leaves free of its folder's disk: 64 MiB, or half of what is free when
// that is less.
constexpr qint64 s_keepFree = qint64(64) << 20;

// The name the spill files begin with, where the system gives them one for a moment (and where an
// earlier version kept one).
QString spillPrefix()
{
    return QStringLiteral("quelmo-answer-");
}

} // namespace

ReplyLimits::ReplyLimits(QNetworkReply *reply, const HttpClientOptions &options, qint64 maxAnswerBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_receiveTimeout(options.receiveTimeout)
    , m_deadlineTime(options.deadline)
    , m_trickleWindow(options.trickleWindow)
    , m_trickleMinBytes(options.trickleMinBytes)
    , m_maxAnswerBytes(maxAnswerBytes > 0 && (options.maxAnswerBytes <= 0 || maxAnswerBytes < options.maxAnswerBytes)
                           ? maxAnswerBytes
                           : options.maxAnswerBytes)
    , m_spillBytes(options.spillBytes)
    , m_spillFolder(options.spillFolder.isEmpty() ? QDir::tempPath() : options.spillFolder)
    , m_freeSpace(options.freeSpace)
{
    m_clock.start();
    reply->setReadBufferSize(s_replyBuffer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::connecting)
            stop(HttpErrorKind::connectionTimeout,
                 QStringLiteral("no connection within the connect time-out"));
        else
            stop(HttpErrorKind::receiveTimeout,
                 QStringLiteral("nothing moved for %1 ms (the receive time-out)").arg(m_receiveTimeout.count()));
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        stop(HttpErrorKind::deadlineExceeded,
             QStringLiteral("no answer's headers within the deadline of %1 ms after the request went out")
                 .arg(m_deadlineTime.count()));
    });
    connect(&m_sampler, &QTimer::timeout, this, &ReplyLimits::sample);
    arm(options.connectTimeout);

    // Any of these means the connection is up (the request, or part of it, went out).
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        progressed();
        awaitHeaders();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent <= 0)
            return;
        const bool first = m_phase == Phase::connecting;
        m_sent = sent;
        progressed();
        if (first)
            startWindow();
        if (total > 0 && sent >= total)
            awaitHeaders();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_phase != Phase::receiving) {
            m_phase = Phase::receiving;
            m_deadline.stop();
            startWindow();
        }
        progressed(); // from here the receive time-out watches for silence
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        checkSize(announced);
        if (announced > 0 && announced <= m_spillBytes && m_body.isEmpty())
            m_body.reserve(announced);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_received = std::max(m_received, received);
        progressed();
        checkSize(std::max(received, total));
    });
    // What has arrived, decompressed: a small compressed answer may unpack to any size.
    connect(reply, &QNetworkReply::readyRead, this, [this] { read(); });
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_timer.stop();
        m_deadline.stop();
        m_sampler.stop();
    });
}

ReplyLimits::~ReplyLimits() = default; // an unclaimed file goes with m_file (it has no name)

void ReplyLimits::read()
{
    while (!m_expired && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(std::min(m_reply->bytesAvailable(), s_replyBuffer));
        if (chunk.isEmpty())
            break;
        write(chunk);
    }
    checkSize(m_bodySize);
}

void ReplyLimits::write(const QByteArray &bytes)
{
    m_bodySize += bytes.size();
    if (!m_file && m_bodySize > m_spillBytes) {
        const qint64 free = freeSpace();
        m_spillRoom = free < 0 ? std::numeric_limits<qint64>::max() : free - std::min(s_keepFree, free / 2);
    }
    if (m_bodySize > m_spillBytes && m_bodySize > m_spillRoom) {
        spillFailed(QStringLiteral("the answer passed the %1 bytes its folder can spare").arg(m_spillRoom),
                    SpillError::Problem::full);
        return;
    }
    if (!m_file && m_bodySize > m_spillBytes) {
        // Without a name, so that no end of this process, a crash included, leaves the answer
        // (guests' names, phones, payments) on the disk.
        QString why;
        std::unique_ptr<QFile> file = files::createUnnamedFile(m_spillFolder, spillPrefix(), &why);
        if (!file) {
            spillFailed(QStringLiteral("the answer could not be written to a temporary file in %1: %2")
                            .arg(m_spillFolder, why));
            return;
        }
        if (file->write(m_body) != m_body.size()) {
            spillFailed(file->errorString());
            return;
        }
        m_body = QByteArray();
        m_file = std::move(file);
    }
    if (!m_file) {
        m_body += bytes;
        return;
    }
    if (m_file->write(bytes) != bytes.size())
        spillFailed(m_file->errorString());
}

qint64 ReplyLimits::freeSpace() const
{
    if (m_freeSpace)
        return m_freeSpace(m_spillFolder);
    const QStorageInfo storage(m_spillFolder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

net::SpillError ReplyLimits::spillError(const QString &cause, std::optional<SpillError::Problem> problem) const
{
    // What the system said is not kept apart from the file's other errors by Qt: a disk without
    // room for the next part is full, any other refusal is the folder's.
    const qint64 free = problem ? 0 : freeSpace();
    const bool full = problem ? *problem == SpillError::Problem::full : free >= 0 && free < s_replyBuffer * 2;
    return SpillError(full ? SpillError::Problem::full : SpillError::Problem::notWritable, m_spillFolder,
                      full ? QStringLiteral("the temporary folder %1 is full: %2").arg(m_spillFolder, cause)
                           : QStringLiteral("the temporary folder %1 cannot be written: %2").arg(m_spillFolder, cause));
}

void ReplyLimits::spillFailed(const QString &cause, std::optional<SpillError::Problem> problem)
{
    const SpillError error = spillError(cause, problem);
    m_cause = std::make_exception_ptr(error);
    stop(HttpErrorKind::other, QString::fromUtf8(error.what()));
}

ReplyLimits::Body ReplyLimits::takeBody()
{
    read();
    if (m_cause)
        std::rethrow_exception(m_cause); // the spill failed on the last part, after the reply ended
    if (!m_file)
        return {std::exchange(m_body, {}), nullptr};
    if (!m_file->flush())
        throw spillError(m_file->errorString());
    return {{}, std::make_shared<const AnswerFile>(std::move(m_file), m_bodySize)};
}

void ReplyLimits::progressed()
{
    if (m_phase == Phase::connecting)
        m_phase = Phase::sending;
    if (m_phase == Phase::awaitingHeaders && m_deadlineTime.count() > 0)
        return; // the deadline's wait
    arm(m_receiveTimeout);
}

void ReplyLimits::awaitHeaders()
{
    if (m_phase == Phase::awaitingHeaders || m_phase == Phase::receiving)
        return;
    m_phase = Phase::awaitingHeaders;
    // While the server prepares its answer nothing moves: the deadline alone watches that wait,
    // and the receive time-out (silence once the answer has begun) waits for the headers. Without
    // a deadline the receive time-out goes on watching it.
    m_sampler.stop();
    if (m_deadlineTime.count() > 0) {
        m_timer.stop();
        m_deadline.start(m_deadlineTime);
    }
}

void ReplyLimits::startWindow()
{
    m_samples.clear();
    m_samples.push_back({m_clock.elapsed(), m_sent + m_received});
    if (m_trickleWindow.count() <= 0 || m_trickleMinBytes <= 0)
        return;
    // Four samples a window: a trickle is seen between one window and a quarter more after it
    // began.
    m_sampler.start(std::max(milliseconds(1), m_trickleWindow / 4));
}

void ReplyLimits::sample()
{
    const qint64 now = m_clock.elapsed();
    const qint64 moved = m_sent + m_received;
    const qint64 windowStart = now - m_trickleWindow.count();
    // Keep the newest sample at least a window old, and every later one.
    while (m_samples.size() > 1 && m_samples[1].at <= windowStart)
        m_samples.pop_front();
    m_samples.push_back({now, moved});
    const Sample &oldest = m_samples.front();
    if (oldest.at > windowStart)
        return; // less than a window so far
    if (moved - oldest.moved < m_trickleMinBytes)
        stop(HttpErrorKind::deadlineExceeded,
             QStringLiteral("a trickle: %1 bytes in the last %2 ms, fewer than %3")
                 .arg(moved - oldest.moved)
                 .arg(now - oldest.at)
                 .arg(m_trickleMinBytes));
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
        stop(HttpErrorKind::answerTooLarge,
             QStringLiteral("the answer is larger than %1 bytes").arg(m_maxAnswerBytes));
}

void ReplyLimits::stop(HttpErrorKind why, QString text)
{
    if (m_expired || m_reply->isFinished())
        return;
    m_expired = why;
    m_expiredText = std::move(text);
    m_timer.stop();
    m_deadline.stop();
    m_sampler.stop();
    m_reply->abort();
}

std::exception_ptr limitCause(const ReplyLimits &limits, HttpErrorKind kind, const HttpClientOptions &options)
{
    if (limits.cause())
        return limits.cause();
    if (kind == HttpErrorKind::answerTooLarge && options.answerTooLargeError)
        return options.answerTooLargeError();
    if (kind == HttpErrorKind::deadlineExceeded && options.deadlineError)
        return options.deadlineError();
    return nullptr;
}

int removeSpillLeftovers(const QString &folder)
{
    return files::removeLeftovers(folder, spillPrefix(), std::chrono::hours(1));
}

} // namespace quelmo::net
