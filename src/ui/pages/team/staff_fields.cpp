/*
 * Holds small helpers for the staff pages: a styled plain-text label, an equal-width row of two
 * inputs, a pair of password inputs that check each other, and a wrapper that turns a failed
 * operation into an error toast and false.
 */
#include "ui/pages/team/staff_fields.h"

#include "ui/common/custom_input.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "base/l10n/app_localizations.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quelmo {

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

QHBoxLayout *fieldRow(CustomInput *left, CustomInput *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

void pairPasswordInputs(CustomInput *password, CustomInput *confirm)
{
    // Each validator reads its partner's text when it runs, so it always compares against the
    // current value. Both inputs must stay alive as long as either can be validated.
    password->setValidator([confirm](const QString &text) {
        return comparePwdsValidator(text, confirm->text(), AppLocalizations::of());
    });
    confirm->setValidator([password](const QString &text) {
        return comparePwdsValidator(text, password->text(), AppLocalizations::of());
    });
}

QCoro::Task<bool> succeededOrToast(QCoro::Task<void> operation)
{
    try {
        // Any exception thrown by the awaited operation is caught below.
        co_await std::move(operation);
    } catch (...) {
        displayErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

} // namespace quelmo
