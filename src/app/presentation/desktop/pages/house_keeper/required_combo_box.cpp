/*
 * Wraps a combo box with a red message below it for a required choice. The value is the current
 * item's data as text, and validate passes it to strValidator and shows whatever error it returns;
 * after an error is shown, every user choice validates again, so the message disappears once a
 * valid item is picked.
 */
#include "app/presentation/desktop/pages/house_keeper/required_combo_box.h"

#include "app/presentation/desktop/common/text_style.h"
#include "core/theme.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "utils/validators.h"

#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace quelmo {

RequiredComboBox::RequiredComboBox(QWidget *parent)
    : QWidget(parent)
    , m_box(new QComboBox)
    , m_message(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(m_box);
    m_message->setTextFormat(Qt::PlainText);
    setTextStyle(m_message, {.color = UIData::colors().danger, .size = 12});
    m_message->hide();
    column->addWidget(m_message);
    column->addStretch(1);
    // Nothing is checked before the first validate; only an already shown error is refreshed on
    // each choice.
    connect(m_box, &QComboBox::activated, this, [this] {
        if (m_error)
            validate();
    });
}

std::optional<QString> RequiredComboBox::value() const
{
    // No selection gives nothing, as does an item whose data is empty text.
    if (m_box->currentIndex() < 0)
        return std::nullopt;
    const QString text = m_box->currentData().toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

bool RequiredComboBox::validate()
{
    // A missing value reaches strValidator as an empty text.
    showError(strValidator(value().value_or(QString()), AppLocalizations::of()));
    return !m_error;
}

void RequiredComboBox::showError(const std::optional<QString> &error)
{
    m_error = error;
    m_message->setText(error.value_or(QString()));
    m_message->setVisible(error.has_value());
    m_box->setProperty(CustomTheme::errorProperty, error.has_value());
    // Unpolishing and polishing again makes the style sheet reread the error property, so the
    // box's error look appears or goes at once.
    m_box->style()->unpolish(m_box);
    m_box->style()->polish(m_box);
}

} // namespace quelmo
