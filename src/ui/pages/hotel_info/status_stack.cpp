/*
 * Keeps three pages in a fixed order, the spinner at index 0, the message label at 1 and the
 * caller's content at 2, and switches between them. isLoading() and message() read the state back
 * from the current index alone, so every method relies on the order of the constructor's addWidget
 * calls.
 */
#include "ui/pages/hotel_info/status_stack.h"

#include "ui/common/loading.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/ex_to_string.h"

#include <QLabel>

namespace quelmo {

StatusStack::StatusStack(QWidget *content, QWidget *parent)
    : QStackedWidget(parent)
    , m_message(new QLabel(this))
{
    addWidget(customLoading());
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    setTextStyle(m_message, {.color = UIData::colors().grey});
    addWidget(m_message);
    addWidget(content);
}

void StatusStack::showLoading()
{
    setCurrentIndex(0);
}

void StatusStack::showMessage(const QString &message)
{
    m_message->setText(message);
    setCurrentIndex(1);
}

void StatusStack::showContent()
{
    setCurrentIndex(2);
}

void StatusStack::showError(std::exception_ptr error)
{
    // An error is shown as the same grey message, turned into text in the current language.
    showMessage(exToString(AppLocalizations::of(), std::move(error)));
}

bool StatusStack::isLoading() const
{
    return currentIndex() == 0;
}

QString StatusStack::message() const
{
    return currentIndex() == 1 ? m_message->text() : QString();
}

} // namespace quelmo
