#pragma once

class QPlainTextEdit;
class QWidget;

namespace quelmo {

// A multi-line text field that leaves Tab to the form: Tab and Shift+Tab move the focus on and
// back as in every other field (a form's buttons stay reachable), Ctrl+Tab types a tab.
QPlainTextEdit *textArea(QWidget *parent = nullptr);

} // namespace quelmo
