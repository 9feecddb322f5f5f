#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quelmo::widgets {

// Picture bytes by URL, kept on disk, and the downloads that fill it. One download runs per URL
// however many views wait for it; each finishes with loaded() (bytes that decode as an image,
// stored before the signal) or failed(). Only http and https URLs with a host are fetched; any
// other (file:, qrc:, data:, ftp:...) fails at once and nothing is read.
//
// A download is aborted, and fails, once its answer passes maxBytes() or it has run two minutes,
// so a link to an endless or trickling answer neither grows the process nor stays pending.
//
// An entry older than maxAge() counts as missing and is fetched again. Files are named by a hash
// of the URL, so no URL can reach outside the folder.
//
// Use it on the GUI thread.
class NetworkImageCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImageCache)

public:
    // `directory` empty: "images" under QStandardPaths::CacheLocation.
    explicit NetworkImageCache(const QString &directory = {}, QObject *parent = nullptr);
    ~NetworkImageCache() override;

    // The cache the views use unless given another (made on first use, owned by the application).
    static NetworkImageCache *shared();

    QString directory() const { return m_directory; }
    void setDirectory(const QString &directory);
    std::chrono::seconds maxAge() const { return m_maxAge; }
    void setMaxAge(std::chrono::seconds age) { m_maxAge = age; }
    // The largest answer a download may have (bytes; 0: no cap); 32 MiB by default, above any
    // photograph a hotel would take, far below what would strain memory.
    qint64 maxBytes() const { return m_maxBytes; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // Not owned. Without one, the cache makes its own.
    void setNetworkAccessManager(QNetworkAccessManager *manager);

    static bool isFetchable(const QUrl &url);

    // The stored bytes of a URL, when present and fresh.
    std::optional<QByteArray> cached(const QUrl &url) const;
    // Stores bytes for a URL (written whole or not at all). Returns whether it was written.
    bool store(const QUrl &url, const QByteArray &bytes);
    // Starts a download of the URL unless one runs.
    void fetch(const QUrl &url);
    bool isFetching(const QUrl &url) const { return m_pending.contains(url); }

Q_SIGNALS:
    void loaded(const QUrl &url, const QByteArray &bytes);
    void failed(const QUrl &url, const QString &reason);

private:
    QString filePathFor(const QUrl &url) const;
    QNetworkAccessManager *manager();
    void finish(const QUrl &url, QNetworkReply *reply, QByteArray bytes);

    QString m_directory;
    std::chrono::seconds m_maxAge{std::chrono::hours(24 * 30)};
    qint64 m_maxBytes = qint64(32) * 1024 * 1024;
    QPointer<QNetworkAccessManager> m_manager;
    bool m_ownsManager = false;
    QHash<QUrl, QPointer<QNetworkReply>> m_pending;
};

} // namespace quelmo::widgets
