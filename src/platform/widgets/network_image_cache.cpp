#include "platform/widgets/network_image_cache.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace quelmo::widgets {

namespace {

constexpr int transferTimeoutMs = 30'000;
// How much of a download the reply holds before it is read out.
constexpr qint64 readBufferBytes = qint64(1) << 20;
// A whole download, however steadily it trickles: a picture that takes longer is not coming.
constexpr int downloadDeadlineMs = 120'000;

QString defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("images"));
}

} // namespace

NetworkImageCache::NetworkImageCache(const QString &directory, QObject *parent)
    : QObject(parent)
    , m_directory(directory.isEmpty() ? defaultDirectory() : directory)
{}

NetworkImageCache::~NetworkImageCache()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_pending)) {
        if (!reply)
            continue;
        reply->disconnect(this); // aborting finishes the reply at once; nobody is told
        reply->abort();
        reply->deleteLater();
    }
    if (m_ownsManager)
        delete m_manager.data();
}

NetworkImageCache *NetworkImageCache::shared()
{
    static QPointer<NetworkImageCache> instance;
    if (!instance)
        instance = new NetworkImageCache({}, QCoreApplication::instance());
    return instance;
}

void NetworkImageCache::setDirectory(const QString &directory)
{
    m_directory = directory.isEmpty() ? defaultDirectory() : directory;
}

void NetworkImageCache::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    if (m_ownsManager)
        delete m_manager.data();
    m_manager = manager;
    m_ownsManager = false;
}

QNetworkAccessManager *NetworkImageCache::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager;
        m_ownsManager = true;
    }
    return m_manager;
}

bool NetworkImageCache::isFetchable(const QUrl &url)
{
    // Links come from the server: a file: link would read this machine's disk (on Windows
    // "file://host/share" opens a network share), and qrc:, data: or ftp: are no pictures of a
    // web server either. QNetworkAccessManager would follow every one of them.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString NetworkImageCache::filePathFor(const QUrl &url) const
{
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return QDir(m_directory).filePath(QString::fromLatin1(key));
}

std::optional<QByteArray> NetworkImageCache::cached(const QUrl &url) const
{
    if (!isFetchable(url))
        return std::nullopt;
    const QString path = filePathFor(url);
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    if (info.lastModified().secsTo(localDateTime()) > m_maxAge.count())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool NetworkImageCache::store(const QUrl &url, const QByteArray &bytes)
{
    if (!isFetchable(url) || !QDir().mkpath(m_directory))
        return false;
    QSaveFile file(filePathFor(url));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

void NetworkImageCache::fetch(const QUrl &url)
{
    if (m_pending.contains(url))
        return;
    if (!isFetchable(url)) {
        Q_EMIT failed(url, QStringLiteral("unsupported address"));
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = manager()->get(request);
    m_pending.insert(url, reply);
    // The answer is read out as it arrives, the reply holding at most a small buffer of it, so
    // the network layer stops reading from the connection while that is full (left to buffer the
    // whole answer, it read on through a fast chunked answer without reporting any of it). Over
    // the size cap (announced or received) or past the deadline, the download is aborted before
    // it grows further; finish() then reports it failed.
    reply->setReadBufferSize(readBufferBytes);
    const qint64 cap = m_maxBytes;
    const auto overCap = [reply, cap](qint64 size) {
        if (cap > 0 && size > cap && reply->isRunning()) {
            reply->setProperty("quelmoTooLarge", true);
            reply->abort();
        }
    };
    const auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [reply, overCap] { overCap(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::readyRead, this, [reply, overCap, body] {
        *body += reply->readAll();
        overCap(body->size());
    });
    QTimer::singleShot(downloadDeadlineMs, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply, body] {
        *body += reply->readAll();
        finish(url, reply, std::move(*body));
    });
}

void NetworkImageCache::finish(const QUrl &url, QNetworkReply *reply, QByteArray bytes)
{
    reply->deleteLater();
    m_pending.remove(url);
    if (reply->property("quelmoTooLarge").toBool()) {
        Q_EMIT failed(url, QStringLiteral("larger than %1 bytes").arg(m_maxBytes));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT failed(url, reply->errorString());
        return;
    }
    // Only what decodes is kept, so an error page never stands for the picture.
    if (QImage::fromData(bytes).isNull()) {
        Q_EMIT failed(url, QStringLiteral("not an image"));
        return;
    }
    store(url, bytes);
    Q_EMIT loaded(url, bytes);
}

} // namespace quelmo::widgets
