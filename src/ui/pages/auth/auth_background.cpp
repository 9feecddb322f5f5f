/*
 * Paints the background of the sign-in screens: the background picture, scaled to cover the given
 * rectangle and centred in it, then one of two overlays. The branding overlay is the palette's
 * gradient plus two images pinned to opposite corners; the other is a white horizontal gradient.
 * The covering pixmap is kept in m_cover and redrawn only when its logical size or the device
 * pixel ratio changes, so repaints at a steady window size reuse it.
 */
#include "ui/pages/auth/auth_background.h"

#include "ui/common/asset_images.h"
#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QLinearGradient>
#include <QPainter>

namespace quelmo {
namespace {

void paintDecoration(QPainter &painter, const QString &image, int height, Qt::Corner corner,
                     const QRect &rect)
{
    const QPixmap pixmap =
        widgets::renderSvg(assetImage(image), QSize(0, height), {}, painter.device()->devicePixelRatioF());
    const QSizeF size = pixmap.deviceIndependentSize();
    // TopLeftCorner pins the image to the top-left; any other corner pins it bottom-right.
    // QRect::right() and bottom() are one short of the edge, hence the +1: in a 1000x800 rect at
    // the origin, a 200-wide image starts at x = 999 + 1 - 200 = 800.
    const QPointF at = corner == Qt::TopLeftCorner
                           ? QPointF(rect.topLeft())
                           : QPointF(rect.right() + 1 - size.width(), rect.bottom() + 1 - size.height());
    painter.drawPixmap(at, pixmap);
}

} // namespace

void AuthBackground::paint(QPainter &painter, const QRect &rect)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString image = assetImage(u"auth_background.jpg");
    const QSize own = widgets::svgSize(image);
    if (own.isValid() && !rect.isEmpty()) {
        // Qt's SVG renderer ignores preserveAspectRatio: the covering size is worked out here.
        const QSize cover = own.scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const qreal ratio = painter.device()->devicePixelRatioF();
        if (m_cover.isNull() || m_cover.deviceIndependentSize() != QSizeF(cover) ||
            m_cover.devicePixelRatio() != ratio)
            m_cover = widgets::drawSvg(image, cover, {}, ratio);
        // save() and restore() keep the clip from outliving the picture, so the overlay and any
        // later painting are unclipped.
        painter.save();
        painter.setClipRect(rect);
        // Centring the covering pixmap: for a 1000x800 rect and a 1200x800 cover, x is (1000 -
        // 1200) / 2 = -100, so the overflow is split between both sides and the clip cuts it off.
        painter.drawPixmap(rect.x() + (rect.width() - cover.width()) / 2,
                           rect.y() + (rect.height() - cover.height()) / 2, m_cover);
        painter.restore();
    }
    if (m_overlay == AuthOverlay::branding) {
        painter.fillRect(rect, UIData::colors().brandingGradient.toLinearGradient());
        paintDecoration(painter, QStringLiteral("arc.png"), 250, Qt::TopLeftCorner, rect);
        paintDecoration(painter, QStringLiteral("ellipse.png"), 200, Qt::BottomRightCorner, rect);
        return;
    }
    // ObjectMode makes (0,0)-(1,0) span the filled rect's own width, left to right.
    QLinearGradient white(0, 0, 1, 0);
    white.setCoordinateMode(QGradient::ObjectMode);
    white.setColorAt(0, UIData::withOpacity(Qt::white, 0.8));
    white.setColorAt(1, Qt::white);
    painter.fillRect(rect, white);
}

} // namespace quelmo
