/*
 * A small widget that paints two concentric discs with no outline: the ring colour over the whole
 * widget, then the main colour inset by 2 px on each side.
 */
#include "ui/common/dot.h"

#include <QPainter>

namespace quelmo {
namespace {

class Dot final : public QWidget
{
public:
    Dot(const QColor &color, int size, const QColor &ring)
        : m_color(color)
        , m_ring(ring)
    {
        // The 2 px of ring on each side add 4: a size of 8 gives a 12×12 widget.
        setFixedSize(size + 4, size + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ring);
        painter.drawEllipse(QRectF(rect()));
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    QColor m_color;
    QColor m_ring;
};

} // namespace

QWidget *customDot(const QColor &color, int size, std::optional<QColor> backColor)
{
    // A negative size becomes 0, which leaves a 4 px disc of the ring colour alone.
    return new Dot(color, std::max(0, size), backColor.value_or(Qt::white));
}

} // namespace quelmo
