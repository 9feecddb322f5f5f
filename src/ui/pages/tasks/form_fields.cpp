#include "ui/pages/tasks/form_fields.h"

#include "ui/common/elided_label.h"
#include "ui/common/field_message.h"
#include "ui/common/text_style.h"
#include "state/theme.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "base/validators.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace quelmo {
namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QVBoxLayout *fieldColumn(QWidget *field)
{
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void setErrorLook(QWidget *widget, bool error)
{
    if (widget->property(CustomTheme::errorProperty).toBool() == error)
        return;
    widget->setProperty(CustomTheme::errorProperty, error);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

ChoiceField::ChoiceField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_combo(new QComboBox(this))
    , m_error(new FieldMessage(this))
{
    QVBoxLayout *column = fieldColumn(this);
    column->addWidget(fieldLabel(label, this));
    column->addSpacing(5);
    m_combo->setCurrentIndex(-1);
    column->addWidget(m_combo);
    m_error->setKeepsSpace(false);
    column->addWidget(m_error);
    column->addStretch(1);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_checked)
            validate();
        Q_EMIT chosen(value());
    });
}

void ChoiceField::setChoices(const QList<Choice> &choices)
{
    const QVariant kept = value();
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    for (const Choice &choice : choices)
        m_combo->addItem(choice.text, choice.value);
    setValue(kept);
}

QVariant ChoiceField::value() const
{
    return m_combo->currentIndex() < 0 ? QVariant() : m_combo->currentData();
}

void ChoiceField::setValue(const QVariant &value)
{
    m_combo->setCurrentIndex(value.isValid() ? m_combo->findData(value) : -1);
}

void ChoiceField::setRequired(bool required)
{
    m_required = required;
    m_error->setKeepsSpace(required);
}

bool ChoiceField::validate()
{
    m_message = m_required && !value().isValid() ? std::optional(AppLocalizations::of().fieldRequired())
                                                 : std::nullopt;
    if (m_message)
        m_checked = true;
    showError();
    return !m_message;
}

void ChoiceField::showError()
{
    m_error->setText(m_message.value_or(QString()));
    m_error->setVisible(m_message.has_value());
    setErrorLook(m_combo, m_message.has_value());
}

TextAreaField::TextAreaField(const QString &label, int lines, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QPlainTextEdit(this))
{
    QVBoxLayout *column = fieldColumn(this);
    column->addWidget(fieldLabel(label, this));
    column->addSpacing(5);
    const QMargins margins = m_edit->contentsMargins();
    m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * lines +
                           qRound(2 * m_edit->document()->documentMargin()) + margins.top() +
                           margins.bottom() + 6);
    column->addWidget(m_edit);
}

QString TextAreaField::text() const
{
    return m_edit->toPlainText();
}

void TextAreaField::setText(const QString &text)
{
    m_edit->setPlainText(text);
}

QLineEdit *searchField(const AppLocalizations &loc, QWidget *parent)
{
    const UIData::Colors &colors = UIData::colors();
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("searchField"));
    field->setPlaceholderText(loc.pick(u"Recherche", u"Search") + QStringLiteral("..."));
    field->addAction(widgets::svgIcon(QStringLiteral(":/assets/images/icons/search.svg"), colors.grey),
                     QLineEdit::LeadingPosition);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, colors.grey);
    field->setPalette(palette);
    field->setStyleSheet(
        QStringLiteral("QLineEdit#searchField { background-color: %1; border: 1px solid %2;"
                       " border-radius: 8px; padding: 8px 8px 8px 2px; }")
            .arg(UIData::css(colors.white), UIData::css(UIData::withOpacity(colors.primary, 0.2))));
    return field;
}

QString formatShortDate(const std::optional<QDateTime> &date, const AppLocalizations &loc)
{
    if (!date || !date->isValid())
        return QString();
    const QDate day = date->toLocalTime().date();
    return day.toString(loc.isFrench() ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("M/d/yyyy"));
}

} // namespace quelmo
