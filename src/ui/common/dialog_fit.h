#pragma once

class QDialog;
class QScrollArea;

namespace quelmo {

// Keeps a form dialog as tall as its content, so that it opens without a scroll bar: the height
// of the dialog's layout with `area` showing the whole of its widget, at least `minimumHeight`, at
// most the height of the window it opens over less 40 px (or of the screen, for a dialog without
// a parent); only beyond that does the area scroll. It follows the content as it grows (lists that
// load after the dialog opened, a message that needs more room) and never shrinks while the dialog
// lives, so that nothing moves when a part of the content goes away. The width stays the dialog's.
// Each time it shows, and each time it grows, the dialog is placed as centreOverWindow() says.
//     fitDialogToContent(this, plainScrollArea(fields, this), 550);
void fitDialogToContent(QDialog *dialog, QScrollArea *area, int minimumHeight);

// Moves the dialog so that it stands centred over the window of its parent (over the screen's work
// area for a dialog without a parent), then, if a part of it (its title bar included) would lie
// off the work area of that screen, moves it just enough to bring it wholly on the screen; a
// dialog larger than the work area keeps its title bar on the screen. Before the dialog was ever
// shown its title bar is taken to be as thick as the parent window's, and as nothing when there
// is no window manager to draw one.
void centreOverWindow(QDialog *dialog);

// Places the dialog with centreOverWindow() each time it is shown, at its final size (after a
// fitDialogToContent() of its own, when it has one), in place of Qt's placement.
void keepCentredOverWindow(QDialog *dialog);

} // namespace quelmo
