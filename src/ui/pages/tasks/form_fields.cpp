/*
 * Builds the small form pieces the task pages share: a labelled multi-line text field sized to a
 * given number of lines, a styled search line edit, and a short date formatter. TextAreaField
 * stacks a plain-text label over the edit made by textArea, and its text() and setText() read and
 * write that edit's plain text. The two anonymous helpers give the field a margin-free,
 * zero-spacing column that stretches sideways. searchField and formatShortDate take the
 * localisation as a parameter and read the shared UI colours.
 */
#include "ui/pages/tasks/form_fields.h"

#include "ui/common/elided_label.h"
#include "ui/common/field_message.h"
#include "ui/common/text_area.h"
#include "ui/common/text_style.h"
#include "state/theme.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"
#include "platform/widgets/svg_icon.h"
#include "base/validators.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quelmo {
namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so a label containing "<" or "&" is shown as typed rather than parsed as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QVBoxLayout *fieldColumn(QWidget *field)
{
    // Expanding horizontally lets the field take its share of the width when it is placed in a row
    // beside another field.
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

TextAreaField::TextAreaField(const QString &label, int lines, QWidget *parent)
    : QWidget(parent)
    , m_edit(textArea(this))
{
    QVBoxLayout *column = fieldColumn(this);
    column->addWidget(fieldLabel(label, this));
    column->addSpacing(5);
    const QMargins margins = m_edit->contentsMargins();
    // The height is the line count times the line spacing, plus the document margin on both sides,
    // plus the edit's top and bottom content margins, plus 6 px. For example, 5 lines at 17 px, a
    // document margin of 4 and margins of 1 give 85 + 8 + 2 + 6 = 101 px. The height is fixed, so
    // the area does not grow with its text.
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
    // The ellipsis is added after the language is picked, so both languages end in "...".
    field->setPlaceholderText(loc.pick(u"Recherche", u"Search") + QStringLiteral("..."));
    field->addAction(widgets::svgIcon(QStringLiteral(":/assets/images/icons/search.svg"), colors.grey),
                     QLineEdit::LeadingPosition);
    // The placeholder colour comes from the palette rather than the style sheet, so it is set to
    // grey here.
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
    // No date and an invalid date both give an empty string, which callers show as a blank.
    if (!date || !date->isValid())
        return QString();
    // The calendar day is taken only after LocalZone::toLocal, so it is the day in that zone
    // rather than in the stored value's own zone.
    const QDate day = LocalZone::toLocal(*date).date();
    return day.toString(loc.isFrench() ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("M/d/yyyy"));
}

} // namespace quelmo
