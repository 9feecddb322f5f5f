/*
 * Fills a QStyleOptionSlider from a scroll bar's public state, so that code outside the bar can
 * ask its style where the bar's parts lie, or have the style paint it.
 */
#include "platform/widgets/scroll_bar_option.h"

#include <QScrollBar>

namespace quelmo::widgets {

QStyleOptionSlider scrollBarOption(const QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    // The orientation also goes into the state flags, where a style may test it instead of the
    // orientation field.
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

} // namespace quelmo::widgets
