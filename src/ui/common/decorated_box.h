#pragma once

#include "ui/common/tappable_widget.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>

namespace quelmo {

// A shadow around a box: the box's shape grown by `spread`, softened over `blur` pixels and moved
// by `offset`.
struct BoxShadow
{
    QColor color{};
    qreal blur = 0;
    qreal spread = 0;
    QPointF offset{};
};

// The painted box behind the shared components: a fill, a border, rounded corners, shadows and
// an optional background picture, with the content inside the padding. Shadows are drawn inside
// the widget's own rectangle (a widget cannot paint beyond it), so the box reserves room for them
// around the card; the contents margins are that room plus the border plus the padding, so a
// layout set on the box (with zero margins of its own) lays the content out in the right place.
//
//     auto *box = new DecoratedBox;
//     box->setFill(Qt::white);
//     box->setRadius(10);
//     box->setBorder(UIData::colors().lightGrey, 1);
//     box->setShadows({{.color = UIData::colors().lightGrey, .blur = 1}});
//     box->setPadding(QMargins(15, 15, 15, 15));
class DecoratedBox : public TappableWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DecoratedBox)

public:
    // How the background picture is placed.
    enum class ImageFit {
        cover,       // fills the box, cropped round the centre
        heightRight, // as high as the box, against the middle of its right edge
    };

    explicit DecoratedBox(QWidget *parent = nullptr);

    void setFill(const QBrush &fill);
    QBrush fill() const { return m_fill; }
    // A width of 0 draws no border.
    void setBorder(const QColor &color, qreal width);
    QColor borderColor() const { return m_borderColor; }
    qreal borderWidth() const { return m_borderWidth; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    void setShadows(const QList<BoxShadow> &shadows);
    QList<BoxShadow> shadows() const { return m_shadows; }
    void setPadding(const QMargins &padding);
    QMargins padding() const { return m_padding; }
    // An SVG resource path; empty for none.
    void setBackgroundImage(const QString &path, ImageFit fit = ImageFit::cover);
    QString backgroundImage() const { return m_image; }

    // The card itself, inside the room kept for the shadows.
    QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPainterPath boxPath(const QRectF &rect, qreal radius) const;
    void paintBackgroundImage(QPainter &painter, const QRectF &box, const QPainterPath &shape);
    void updateMargins();
    QMargins shadowRoom() const;
    void makeShadowRings(const QRectF &box, const QPainterPath &shape);

    // One filled ring of a shadow, its shape already cut out of the card's.
    struct ShadowRing
    {
        QPainterPath path;
        QColor color;
    };

    QBrush m_fill = Qt::NoBrush;
    QColor m_borderColor;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    QList<BoxShadow> m_shadows;
    QMargins m_padding;
    QString m_image;
    ImageFit m_imageFit = ImageFit::cover;
    // The shadows' rings and the card rectangle they were made for (none: not made yet). Cutting a ring out
    // of the next and out of the card is the costly part of a paint, so it is done again only when the card's
    // size, radius or shadows change.
    QList<ShadowRing> m_shadowRings;
    std::optional<QRectF> m_shadowBox;
};

} // namespace quelmo
