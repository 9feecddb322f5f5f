#pragma once

// The option a scroll bar gives its style to paint it or to place its parts, read from outside the
// bar (QScrollBar keeps its own initStyleOption protected).

#include <QStyleOptionSlider>

class QScrollBar;

namespace quelmo::widgets {

// Every part of `bar`, as it stands, with nothing under the pointer and nothing pressed.
QStyleOptionSlider scrollBarOption(const QScrollBar *bar);

} // namespace quelmo::widgets
