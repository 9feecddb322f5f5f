/*
 * Sets the palette and font on the widget itself, touching only what a TextStyle names, and
 * measures how far accent ink rises above the ascent.
 */
#include "ui/common/text_style.h"

#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace quelmo {

void setTextStyle(QWidget *widget, const TextStyle &style)
{
    if (style.color) {
        QPalette palette = widget->palette();
        // Only the Active and Inactive groups are set, so the Disabled colours stay as inherited.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, *style.color);
        widget->setPalette(palette);
    }
    if (style.size || style.weight) {
        QFont font = widget->font();
        if (style.size)
            font.setPixelSize(*style.size);
        if (style.weight)
            font.setWeight(*style.weight);
        widget->setFont(font);
    }
}

int accentRoom(const QFontMetrics &metrics)
{
    // The top of tightBoundingRect is negative above the baseline. Ink 15 px high against an
    // ascent of 14 gives 15 + 1 − 14 = 2; ink within the ascent gives 0.
    const int inkTop = -metrics.tightBoundingRect(QStringLiteral("ÉÈÀÂÔÇ")).top();
    // One pixel more for the antialiased edge of the accent.
    return std::max(0, inkTop + 1 - metrics.ascent());
}

} // namespace quelmo
