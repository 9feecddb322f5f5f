#pragma once

class QWidget;

namespace quelmo {

// What screen readers see of the housekeeping board's painted grid: the view is a list with a
// child per room card (named by its number, type, floor, occupancy and status), and each card a
// child per action (the status dropdown, the cleaner dropdown in assign mode, the problem button),
// named and pressable. The interfaces are made on demand by an accessibility factory, which
// RoomGrid installs once.
void installRoomGridAccessibility();

// Tells screen readers where the keyboard stands now in the card of `row` of the view (the card,
// or its focused action).
void notifyAccessibleFocus(QWidget *view, int row);

} // namespace quelmo
