#pragma once

#include <QColor>

class QWidget;

namespace quelmo::widgets {

// A widget whose own look shows that it has the keyboard focus (a card drawing its ring) sets this
// property to true, and gets no ring of installFocusRing().
inline constexpr char ownFocusProperty[] = "drawsOwnFocus";

// Draws a ring of `color` round the control that has the keyboard focus, for every control whose
// own look does not show it: the style sheets give buttons no border, and with it no focus frame,
// and so on for boxes to tick, tool buttons, sliders. Text fields (their border and caret), item
// views (their current item) and widgets with ownFocusProperty show their focus themselves and
// get none. Installed once for the application; a second call changes the colour.
void installFocusRing(const QColor &color);

// The widget the ring stands round now; null when it shows round none.
QWidget *focusRingTarget();

} // namespace quelmo::widgets
