#pragma once

#include "platform/widgets/picture_loader.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace quelmo::widgets {

class NetworkImageCache;

// Shows a picture from a URL or from bytes, scaled with its aspect ratio kept, optionally
// clipped to a circle or to rounded corners. The picture is decoded at the size it is shown
// (loadPicture), again when that size changes; the view keeps only the bytes and that decoding. A URL is
// answered from the on-disk cache when it can, else downloaded (and then stored) through the cache; meanwhile
// the placeholder shows, and the fallback when nothing can be shown. Without a placeholder or fallback the
// widget paints nothing there, so what lies beneath shows through.
//
//     auto *avatar = new NetworkImageView;
//     avatar->setFixedSize(40, 40);
//     avatar->setCircular(true);
//     avatar->setPlaceholder(initials);          // a QPixmap drawn by the caller
//     avatar->setFallback(initials);
//     avatar->setUrl(QUrl(user.picture));        // or avatar->setImageData(user.pictureBytes)
class NetworkImageView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImageView)

public:
    enum class State {
        empty,   // nothing asked for
        loading, // waiting for the download
        ready,   // the picture shows
        failed,  // the address or the bytes gave no picture
    };
    Q_ENUM(State)

    // cover is the default.
    using Fit = PictureFit;

    explicit NetworkImageView(QWidget *parent = nullptr);

    // Not owned; NetworkImageCache::shared() by default.
    void setCache(NetworkImageCache *cache);

    // An empty URL clears the view. Asking again for the URL that shows or loads does nothing.
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    // Shows the picture these bytes hold (no URL, nothing stored).
    void setImageData(const QByteArray &bytes);
    void clear();

    State state() const { return m_state; }
    // The picture's own size, upright (invalid unless ready).
    QSize pictureSize() const { return m_pictureSize; }
    // The picture as decoded for the view's present size and pixel density (null unless ready).
    QImage image() const;

    void setPlaceholder(const QPixmap &pixmap);
    void setFallback(const QPixmap &pixmap);
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    void setCircular(bool circular);
    bool isCircular() const { return m_circular; }
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_radius; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(quelmo::widgets::NetworkImageView::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state);
    void holdBytes(const QByteArray &bytes);
    void showBytes(const QByteArray &bytes);
    // The decoding for a box of `pixels` device pixels, made when the box or the fit changed.
    const QImage &decodedFor(QSize pixels) const;
    void onLoaded(const QUrl &url, const QByteArray &bytes);
    void onFailed(const QUrl &url);
    NetworkImageCache *cache();

    QPointer<NetworkImageCache> m_cache;
    bool m_connected = false;
    QUrl m_url;
    State m_state = State::empty;
    QByteArray m_bytes;  // the picture shown (shared with whoever gave it, not copied)
    QSize m_pictureSize; // its own size
    mutable QImage m_decoded;
    mutable QSize m_decodedFor; // the box m_decoded was made for
    mutable Fit m_decodedFit = Fit::cover;
    QPixmap m_placeholder;
    QPixmap m_fallback;
    Fit m_fit = Fit::cover;
    bool m_circular = false;
    qreal m_radius = 0;
};

} // namespace quelmo::widgets
