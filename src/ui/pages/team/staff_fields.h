#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace quelmo {

class CustomInput;
struct TextStyle;

// Pieces the staff pages (My profile, the team and its user form) share.

// A one-line plain-text label in `style`.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent);
// Two fields side by side, 10 px apart, of equal width.
QHBoxLayout *fieldRow(CustomInput *left, CustomInput *right);
// A new password and its confirmation, each checked against the other (both required, alike).
void pairPasswordInputs(CustomInput *password, CustomInput *confirm);
// Awaits the operation; a failure shows its message as an error toast and gives false.
QCoro::Task<bool> succeededOrToast(QCoro::Task<void> operation);

} // namespace quelmo
