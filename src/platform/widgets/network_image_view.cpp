/*
 * Shows one picture, either from bytes or from a URL resolved through a NetworkImageCache. setUrl
 * tries the cache's disk copy first; otherwise it enters loading and starts a fetch. The cache's
 * loaded and failed signals are connected lazily in cache(), and they move the view to ready or
 * failed only while it still waits for that same URL. Every state change repaints, and a real
 * change also emits stateChanged. Painting draws the placeholder or the fallback, or else decodes
 * the held bytes at the box's device-pixel size and keeps that decoding until the size or the fit
 * changes; place() works out the crop or letterbox either way.
 */
#include "platform/widgets/network_image_view.h"

#include "platform/widgets/network_image_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quelmo::widgets {

namespace {

// The part of a picture of `source` size to draw, and where, for a box of `box` size.
struct Placement
{
    QRectF source;
    QRectF target;
};

Placement place(QSizeF source, QSizeF box, NetworkImageView::Fit fit)
{
    // An empty source or box gives two null rects, so nothing is drawn.
    if (source.isEmpty() || box.isEmpty())
        return {};
    const qreal scaleX = box.width() / source.width();
    const qreal scaleY = box.height() / source.height();
    if (fit == NetworkImageView::Fit::cover) {
        // Crop the picture to the box's proportions around its centre.
        const qreal scale = std::max(scaleX, scaleY);
        const QSizeF visible(box.width() / scale, box.height() / scale);
        const QPointF origin((source.width() - visible.width()) / 2,
                             (source.height() - visible.height()) / 2);
        return {QRectF(origin, visible), QRectF(QPointF(0, 0), box)};
    }
    // For the same 400x200 picture, scale 0.25 draws it at 100x50 at (0,25), leaving empty bands
    // above and below.
    const qreal scale = std::min(scaleX, scaleY);
    const QSizeF drawn(source.width() * scale, source.height() * scale);
    const QPointF origin((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2);
    return {QRectF(QPointF(0, 0), source), QRectF(origin, drawn)};
}

} // namespace

NetworkImageView::NetworkImageView(QWidget *parent)
    : QWidget(parent)
{}

void NetworkImageView::setCache(NetworkImageCache *cache)
{
    if (m_cache == cache)
        return;
    if (m_cache)
        m_cache->disconnect(this);
    m_cache = cache;
    // Clearing the flag makes the next cache() call connect the new cache's signals.
    m_connected = false;
}

NetworkImageCache *NetworkImageView::cache()
{
    if (!m_cache)
        m_cache = NetworkImageCache::shared();
    // m_connected keeps the slots from being connected more than once to the same cache.
    if (!m_connected) {
        connect(m_cache, &NetworkImageCache::loaded, this, &NetworkImageView::onLoaded);
        connect(m_cache, &NetworkImageCache::failed, this,
                [this](const QUrl &url, const QString &) { onFailed(url); });
        m_connected = true;
    }
    return m_cache;
}

void NetworkImageView::setUrl(const QUrl &url)
{
    if (url.isEmpty()) {
        clear();
        return;
    }
    // A repeated URL is ignored only while it shows or loads; after failed or empty, the same URL
    // is tried again.
    if (url == m_url && (m_state == State::ready || m_state == State::loading))
        return;
    m_url = url;
    NetworkImageCache *store = cache();
    // Cached bytes are used only if their header reads as a picture; otherwise the URL is
    // downloaded again.
    if (const std::optional<QByteArray> bytes = store->cached(url);
        bytes && widgets::pictureSize(*bytes).isValid()) {
        showBytes(*bytes);
        return;
    }
    // Dropping the old bytes makes the placeholder, not the previous picture, show while loading.
    holdBytes(QByteArray());
    setState(State::loading);
    store->fetch(url);
}

void NetworkImageView::setImageData(const QByteArray &bytes)
{
    // With the URL cleared, onLoaded and onFailed ignore any download still running for the
    // earlier URL.
    m_url.clear();
    showBytes(bytes);
}

void NetworkImageView::clear()
{
    m_url.clear();
    holdBytes(QByteArray());
    setState(State::empty);
}

void NetworkImageView::holdBytes(const QByteArray &bytes)
{
    m_bytes = bytes;
    // Only the header is read here; the full decoding waits for the first paint. Resetting
    // m_decodedFor to an invalid size makes the next decodedFor() decode again.
    m_pictureSize = widgets::pictureSize(bytes);
    m_decoded = {};
    m_decodedFor = {};
}

void NetworkImageView::showBytes(const QByteArray &bytes)
{
    holdBytes(bytes);
    // Bytes whose header cannot be read go straight to failed, so the fallback shows.
    setState(m_pictureSize.isValid() ? State::ready : State::failed);
}

const QImage &NetworkImageView::decodedFor(QSize pixels) const
{
    // The decoding is reused across paints while the box and fit stay the same; a resize or setFit
    // decodes again from m_bytes.
    if (m_decodedFor != pixels || m_decodedFit != m_fit) {
        m_decoded = loadPicture(m_bytes, pixels, m_fit);
        m_decodedFor = pixels;
        m_decodedFit = m_fit;
    }
    return m_decoded;
}

QImage NetworkImageView::image() const
{
    if (m_state != State::ready)
        return {};
    // This uses the same device-pixel size as paintEvent, so it returns the kept decoding rather
    // than making another.
    return decodedFor((QSizeF(size()) * devicePixelRatioF()).toSize());
}

void NetworkImageView::onLoaded(const QUrl &url, const QByteArray &bytes)
{
    // Signals for other URLs, or for a URL already replaced by setImageData or clear, change
    // nothing.
    if (url == m_url && m_state == State::loading)
        showBytes(bytes);
}

void NetworkImageView::onFailed(const QUrl &url)
{
    if (url == m_url && m_state == State::loading)
        setState(State::failed);
}

void NetworkImageView::setState(State state)
{
    const bool changed = state != m_state;
    m_state = state;
    // The view repaints even when the state stays the same, since showBytes can swap the picture
    // while staying ready.
    update();
    if (changed)
        Q_EMIT stateChanged(state);
}

void NetworkImageView::setPlaceholder(const QPixmap &pixmap)
{
    m_placeholder = pixmap;
    update();
}

void NetworkImageView::setFallback(const QPixmap &pixmap)
{
    m_fallback = pixmap;
    update();
}

void NetworkImageView::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void NetworkImageView::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void NetworkImageView::setCornerRadius(qreal radius)
{
    m_radius = std::max<qreal>(0, radius);
    update();
}

QSize NetworkImageView::sizeHint() const
{
    // The hint is capped at 512x512 so a large picture does not claim a huge area from its layout.
    if (m_pictureSize.isValid())
        return m_pictureSize.boundedTo(QSize(512, 512));
    return {64, 64};
}

void NetworkImageView::paintEvent(QPaintEvent *)
{
    const QPixmap *other = nullptr;
    if (m_state == State::loading)
        other = &m_placeholder;
    else if (m_state != State::ready)
        other = &m_fallback;
    // With no placeholder or fallback set, nothing is painted and what lies beneath shows through.
    if (other && other->isNull())
        return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_circular || m_radius > 0) {
        QPainterPath clip;
        if (m_circular) {
            // The circle uses the shorter side, centred, so a non-square view is clipped to a
            // circle rather than an oval.
            const qreal side = std::min(box.width(), box.height());
            clip.addEllipse(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        } else {
            clip.addRoundedRect(box, m_radius, m_radius);
        }
        p.setClipPath(clip);
    }

    if (other) {
        // Placement is worked out in logical pixels, then scaled by the pixmap's ratio back to
        // device pixels for drawPixmap's source rectangle.
        const QSizeF source = QSizeF(other->size()) / other->devicePixelRatio();
        const Placement at = place(source, box.size(), m_fit);
        const qreal dpr = other->devicePixelRatio();
        p.drawPixmap(at.target, *other, QRectF(at.source.topLeft() * dpr, at.source.size() * dpr));
        return;
    }

    // Decoded once per size, at the screen's pixel density; drawn with a smooth filter.
    const qreal dpr = devicePixelRatioF();
    const QImage &picture = decodedFor((box.size() * dpr).toSize());
    if (picture.isNull()) {
        // The header read, the picture did not (damaged data): the fallback from now on.
        QMetaObject::invokeMethod(
            this, [this] { setState(State::failed); }, Qt::QueuedConnection);
        return;
    }
    // The decoded image is already scaled near the box by loadPicture, so place() here only crops
    // or centres what remains.
    const Placement at = place(picture.size(), box.size(), m_fit);
    p.drawImage(at.target, picture, at.source);
}

} // namespace quelmo::widgets
