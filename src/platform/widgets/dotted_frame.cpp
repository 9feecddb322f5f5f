#include "platform/widgets/dotted_frame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quelmo::widgets {

DottedFrame::DottedFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    updateMargins();
}

void DottedFrame::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DottedFrame::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void DottedFrame::setRadius(qreal radius)
{
    m_radius = std::max<qreal>(0, radius);
    update();
}

void DottedFrame::setLineWidth(qreal width)
{
    m_lineWidth = std::max<qreal>(0.5, width);
    updateMargins();
    update();
}

void DottedFrame::setDashPattern(qreal dash, qreal gap)
{
    m_dash = std::max<qreal>(0, dash);
    m_gap = std::max<qreal>(0.5, gap);
    update();
}

void DottedFrame::setInset(int inset)
{
    m_inset = std::max(0, inset);
    updateMargins();
    update();
}

void DottedFrame::updateMargins()
{
    const int m = m_inset + int(std::ceil(m_lineWidth));
    setContentsMargins(m, m, m, m);
}

void DottedFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = m_lineWidth / 2;
    const QRectF outline =
        QRectF(rect()).adjusted(m_inset + half, m_inset + half, -m_inset - half, -m_inset - half);
    if (outline.width() <= 0 || outline.height() <= 0)
        return;
    const qreal radius = std::min({m_radius, outline.width() / 2, outline.height() / 2});

    if (m_fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(outline.adjusted(-half, -half, half, half), radius + half, radius + half);
        p.fillPath(shape, m_fill);
    }

    // Qt measures dash patterns in pen widths; a square cap would lengthen each dash by one
    // width, so dashes use flat caps and dots use round ones.
    const bool dots = m_dash <= 0;
    QPen pen(m_color, m_lineWidth, Qt::CustomDashLine, dots ? Qt::RoundCap : Qt::FlatCap);
    // (Qt draws nothing for a dash of length 0; a very short one gives a round dot.)
    pen.setDashPattern({dots ? 0.01 : m_dash / m_lineWidth, m_gap / m_lineWidth});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline, radius, radius);
}

} // namespace quelmo::widgets
