/*
 * Puts a FilledComboBox above a FieldMessage and keeps the last validation result in m_error.
 * validate() runs strValidator on the chosen entry's item data, and showError stores the result,
 * shows it under the box and turns the border to the danger colour. While an error stands, each
 * activated choice validates again.
 */
#include "ui/pages/house_keeper/required_combo_box.h"

#include "ui/common/field_message.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/validators.h"

#include <QVBoxLayout>

namespace quelmo {

RequiredComboBox::RequiredComboBox(QWidget *parent)
    : QWidget(parent)
    , m_box(new FilledComboBox(UIData::colors().white, 40))
    , m_message(new FieldMessage)
{
    m_box->setTextColor(UIData::colors().black);
    m_box->setBorderColor(UIData::colors().border);
    m_box->setTextPixelSize(14);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_box);
    column->addWidget(m_message);
    column->addStretch(1);
    // This only checks again while an error stands, so choices made before the first validate()
    // never show a message early.
    connect(m_box, &QComboBox::activated, this, [this] {
        if (m_error)
            validate();
    });
}

std::optional<QString> RequiredComboBox::value() const
{
    if (m_box->currentIndex() < 0)
        return std::nullopt;
    const QString text = m_box->currentData().toString();
    // An entry whose data is empty counts as no choice.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

bool RequiredComboBox::validate()
{
    // When nothing is chosen, strValidator gets an empty text. Its result, a message or nothing,
    // becomes m_error.
    showError(strValidator(value().value_or(QString()), AppLocalizations::of()));
    return !m_error;
}

void RequiredComboBox::showError(const std::optional<QString> &error)
{
    m_error = error;
    m_message->setText(error.value_or(QString()));
    m_message->setVisible(error.has_value());
    m_box->setBorderColor(error ? UIData::colors().danger : UIData::colors().border);
}

} // namespace quelmo
