/*
 * Draws a solid rule as a widget fixed across its thickness and expanding along its length;
 * paintEvent fills the whole rect with one colour.
 */
#include "ui/common/custom_line.h"

#include "base/ui_data.h"

#include <QPainter>

#include <cmath>

namespace quelmo {

CustomLine::CustomLine(std::optional<QColor> color, qreal thickness, bool isVertical, QWidget *parent)
    : QWidget(parent)
    , m_color(color.value_or(UIData::withOpacity(UIData::colors().black, 0.1)))
    , m_thickness(std::max<qreal>(0, thickness))
    , m_vertical(isVertical)
{
    // A negative thickness is clamped to 0, and a fractional one rounds up: 1.5 gives a 2 px
    // widget, filled entirely.
    const int across = int(std::ceil(m_thickness));
    if (m_vertical) {
        setFixedWidth(across);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(across);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void CustomLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

} // namespace quelmo
