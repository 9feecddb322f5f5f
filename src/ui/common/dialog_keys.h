#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace quelmo {

// How a dialog goes from the keyboard, as Qt's own dialogs do:
// - at its first show the focus is in its first field (focusFirstField), or on its default
//   button when it has no field;
// - Enter, in a one-line field or on a control that takes no Enter of its own, presses
//   `defaultButton` (none: Enter presses the focused button alone); the buttons press the
//   focused one;
// - Escape closes it at once when its entries are those it opened with, and asks first when some
//   were typed or chosen since ("Close without saving?"), so that nothing typed goes unasked.
//     setUpDialogKeys(this, saveButton());
void setUpDialogKeys(QDialog *dialog, QPushButton *defaultButton);

// For a dialog whose fields come after it opened (a record or a list read first), once they are
// in place: what the new fields hold counts as their opening entries, and while nothing was typed
// or chosen the keyboard goes to the first field if it still stands where the dialog opened it.
void dialogFieldsArrived(QDialog *dialog);

// Gives the focus to the first field of `area` (the first control Tab reaches in it that is no
// push or tool button: a box to tick is one); false when it has none.
bool focusFirstField(QWidget *area);

} // namespace quelmo
