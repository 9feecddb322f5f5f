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
//     fitDialogToContent(this, plainScrollArea(fields, this), 550);
void fitDialogToContent(QDialog *dialog, QScrollArea *area, int minimumHeight);

} // namespace quelmo
