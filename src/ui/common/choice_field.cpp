/*
 * Implements ChoiceField as a titled column. A stacked area shows the combo (page 0), a spinner
 * row (page 1) or a load-error label (page 2), with a FieldMessage for check errors below it.
 * m_shown holds the last announced value, so followCurrent emits valueChanged only on a real
 * change. setChoices refreshes m_shown after a signal-blocked refill, so refilling stays silent.
 * validate records the message and showError mirrors it in the message line and in the combo's
 * error property.
 */
#include "ui/common/choice_field.h"

#include "ui/common/field_message.h"
#include "ui/common/loading.h"
#include "state/theme.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace quelmo {

ChoiceField::ChoiceField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_combo(new QComboBox(m_stack))
    , m_loadError(new QLabel(m_stack))
    , m_error(new FieldMessage(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QLabel(label, this);
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    column->addSpacing(5);

    m_combo->setCursor(Qt::PointingHandCursor);
    m_combo->setCurrentIndex(-1);
    m_stack->addWidget(m_combo);
    auto *spinnerBox = new QWidget(m_stack);
    auto *spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(customBtnLoading(UIData::colors().primary, spinnerBox));
    spinnerRow->addStretch(1);
    m_stack->addWidget(spinnerBox);
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_stack->addWidget(m_loadError);
    // The fixed height means that switching to the spinner or error page never moves the widgets
    // below; a long load error wraps within this height.
    m_stack->setFixedHeight(m_combo->sizeHint().height());
    column->addWidget(m_stack);

    // The message line takes no room until setRequired or setCheck asks for it.
    m_error->setKeepsSpace(false);
    column->addWidget(m_error);
    column->addStretch(1);
    connect(m_combo, &QComboBox::currentIndexChanged, this, &ChoiceField::followCurrent);
}

void ChoiceField::setChoices(const QList<Choice> &choices, const std::optional<QVariant> &current)
{
    // The current value is read before clear(), which drops the chosen entry.
    const QVariant chosen = current.value_or(value());
    {
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        for (const Choice &choice : choices)
            m_combo->addItem(choice.text, choice.value);
        // findData gives -1 when no entry holds the value, so a value no longer offered leaves
        // nothing chosen.
        m_combo->setCurrentIndex(chosen.isValid() ? m_combo->findData(chosen) : -1);
    }
    // Resynced after the blocked refill, so the next user change is compared against what is now
    // shown.
    m_shown = value();
    m_stack->setCurrentIndex(0);
}

QVariant ChoiceField::value() const
{
    return m_combo->currentIndex() < 0 ? QVariant() : m_combo->currentData();
}

void ChoiceField::setValue(const QVariant &value)
{
    // This is not blocked: a change reaches followCurrent and emits valueChanged, unless the value
    // is unchanged.
    m_combo->setCurrentIndex(value.isValid() ? m_combo->findData(value) : -1);
}

void ChoiceField::showLoading()
{
    m_stack->setCurrentIndex(1);
}

void ChoiceField::showLoadError(const QString &message)
{
    m_loadError->setText(message);
    m_stack->setCurrentIndex(2);
}

void ChoiceField::setRequired(bool required)
{
    m_required = required;
    m_error->setKeepsSpace(m_required || m_check);
}

void ChoiceField::setCheck(Check check)
{
    m_check = std::move(check);
    m_error->setKeepsSpace(m_required || m_check);
}

bool ChoiceField::validate()
{
    const QVariant chosen = value();
    m_message = std::nullopt;
    // The required check runs first, and when it fails the custom check is skipped. So a required
    // field with nothing chosen always reports fieldRequired().
    if (m_required && !chosen.isValid())
        m_message = AppLocalizations::of().fieldRequired();
    else if (m_check)
        m_message = m_check(chosen);
    // m_checked is set only by a failure and is never cleared. After one failed validate, every
    // later change validates again, whether it passes or not.
    if (m_message)
        m_checked = true;
    showError();
    return !m_message;
}

void ChoiceField::followCurrent()
{
    const QVariant chosen = value();
    // Equal values return early, so choosing the same entry again, or landing on an entry with the
    // same value, emits nothing.
    if (chosen == m_shown)
        return;
    m_shown = chosen;
    if (m_checked)
        validate();
    Q_EMIT valueChanged(chosen);
}

void ChoiceField::showError()
{
    m_error->setText(m_message.value_or(QString()));
    m_error->setVisible(m_message.has_value());
    // Skips the unpolish and polish when the error state is unchanged. A real change needs them
    // because Qt does not restyle on a property change.
    if (m_combo->property(CustomTheme::errorProperty).toBool() == m_message.has_value())
        return;
    m_combo->setProperty(CustomTheme::errorProperty, m_message.has_value());
    m_combo->style()->unpolish(m_combo);
    m_combo->style()->polish(m_combo);
    m_combo->update();
}

} // namespace quelmo
