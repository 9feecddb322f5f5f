#include "ui/common/decorated_box.h"

#include "base/ui_data.h"
#include "platform/widgets/focus_ring.h"
#include "platform/widgets/svg_icon.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quelmo {

DecoratedBox::DecoratedBox(QWidget *parent)
    : TappableWidget(parent)
{
    // Given the focus, the box draws its own ring (paintEvent).
    setProperty(widgets::ownFocusProperty, true);
}

void DecoratedBox::setFill(const QBrush &fill)
{
    m_fill = fill;
    update();
}

void DecoratedBox::setBorder(const QColor &color, qreal width)
{
    m_borderColor = color;
    m_borderWidth = std::max<qreal>(0, width);
    updateMargins();
    update();
}

void DecoratedBox::setRadius(qreal radius)
{
    m_radius = std::max<qreal>(0, radius);
    m_shadowBox.reset();
    update();
}

void DecoratedBox::setShadows(const QList<BoxShadow> &shadows)
{
    m_shadows = shadows;
    m_shadowBox.reset();
    updateMargins();
    update();
}

void DecoratedBox::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateMargins();
}

void DecoratedBox::setBackgroundImage(const QString &path, ImageFit fit)
{
    m_image = path;
    m_imageFit = fit;
    update();
}

QMargins DecoratedBox::shadowRoom() const
{
    QMargins room;
    for (const BoxShadow &shadow : m_shadows) {
        const qreal extent = shadow.spread + shadow.blur;
        const auto reach = [](qreal value) { return int(std::ceil(std::max<qreal>(0, value))); };
        room.setLeft(std::max(room.left(), reach(extent - shadow.offset.x())));
        room.setRight(std::max(room.right(), reach(extent + shadow.offset.x())));
        room.setTop(std::max(room.top(), reach(extent - shadow.offset.y())));
        room.setBottom(std::max(room.bottom(), reach(extent + shadow.offset.y())));
    }
    return room;
}

void DecoratedBox::updateMargins()
{
    const int border = int(std::ceil(m_borderWidth));
    setContentsMargins(shadowRoom() + QMargins(border, border, border, border) + m_padding);
}

QRectF DecoratedBox::boxRect() const
{
    return QRectF(rect()).marginsRemoved(shadowRoom().toMarginsF());
}

QPainterPath DecoratedBox::boxPath(const QRectF &rect, qreal radius) const
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void DecoratedBox::paintBackgroundImage(QPainter &painter, const QRectF &box, const QPainterPath &shape)
{
    const QSize natural = widgets::svgSize(m_image);
    if (!natural.isValid() || box.isEmpty())
        return;
    QSizeF size = QSizeF(natural);
    QPointF origin;
    if (m_imageFit == ImageFit::cover) {
        size = size.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        origin = box.center() - QPointF(size.width() / 2, size.height() / 2);
    } else {
        size = size.scaled(QSizeF(1e9, box.height()), Qt::KeepAspectRatio);
        origin = QPointF(box.right() - size.width(), box.center().y() - size.height() / 2);
    }
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    const QPixmap picture = widgets::renderSvg(m_image, pixels, {}, devicePixelRatioF());
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.drawPixmap(origin, picture);
    painter.restore();
}

void DecoratedBox::makeShadowRings(const QRectF &box, const QPainterPath &shape)
{
    m_shadowRings.clear();
    m_shadowBox = box;
    // Each shadow as a few rings fading outwards, which is what a blur of a pixel or two looks
    // like. The card's own shape is left out, so a see-through fill does not show them through it.
    for (const BoxShadow &shadow : m_shadows) {
        const int steps = std::max(1, int(std::ceil(shadow.blur)));
        const QRectF moved = box.translated(shadow.offset);
        QColor color = shadow.color;
        for (int step = 0; step <= steps; ++step) {
            // step 0 is the spread's solid core; then rings of lower and lower density.
            const qreal grow = shadow.spread + shadow.blur * step / steps;
            color.setAlphaF(shadow.color.alphaF() *
                            (step == 0 ? 1.0 : qreal(steps - step + 1) / (steps + 1)));
            const QRectF outer = moved.adjusted(-grow, -grow, grow, grow);
            QPainterPath ring = boxPath(outer, m_radius + grow);
            if (step > 0) {
                const qreal inner = shadow.spread + shadow.blur * (step - 1) / steps;
                ring =
                    ring.subtracted(boxPath(moved.adjusted(-inner, -inner, inner, inner), m_radius + inner));
            }
            m_shadowRings.append({.path = ring.subtracted(shape), .color = color});
        }
    }
}

void DecoratedBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();

    // A repaint wholly inside the card, clear of its corners and border, shows the plain fill
    // alone: the rows of a list scrolling in a card repaint this part of it every time.
    const qreal edge = std::max(m_radius, m_borderWidth) + 1;
    const QRect exposed = event->region().boundingRect();
    if (m_image.isEmpty() && (m_fill.style() == Qt::SolidPattern || m_fill.style() == Qt::NoBrush) &&
        box.adjusted(edge, edge, -edge, -edge).contains(QRectF(exposed))) {
        painter.fillRect(exposed, m_fill);
        QPainterPath plain;
        plain.addRect(exposed);
        paintFeedback(painter, plain);
        return;
    }

    const QPainterPath shape = boxPath(box, m_radius);
    if (box != m_shadowBox)
        makeShadowRings(box, shape);
    for (const ShadowRing &ring : std::as_const(m_shadowRings))
        painter.fillPath(ring.path, ring.color);

    painter.fillPath(shape, m_fill);
    if (!m_image.isEmpty())
        paintBackgroundImage(painter, box, shape);
    paintFeedback(painter, shape);
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        const qreal half = m_borderWidth / 2;
        QPen pen(m_borderColor, m_borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            boxPath(box.adjusted(half, half, -half, -half), std::max<qreal>(0, m_radius - half)));
    }
    if (hasFocus()) {
        // A box that takes the keyboard (a card to choose) shows it has it: a ring in the colour
        // of focused borders inside its edge.
        painter.setPen(QPen(UIData::colors().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(boxPath(box.adjusted(1, 1, -1, -1), std::max<qreal>(0, m_radius - 1)));
    }
}

} // namespace quelmo
