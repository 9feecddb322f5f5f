/*
 * Formats optional date-times in the app's locale, gives stay statuses their theme colours, and
 * builds the cells and search field of the reception tables. The three date helpers all go through
 * localText, which converts the time to the local zone first and chooses the English or French
 * pattern. tableCell uses an ElidedLabel for a single line. For more lines it uses the private
 * ClampedLabel, which lays out and paints the text itself so that its last shown line ends in an
 * ellipsis.
 */
#include "ui/pages/reception/reception_support.h"

#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quelmo {

namespace {

// A missing or invalid date gives an empty string, so a field with no date stays blank. Otherwise
// the time is moved to the local zone, and the French pattern is used when the localization is
// French.
QString localText(const std::optional<QDateTime> &date, const AppLocalizations &loc, const QString &english,
                  const QString &french)
{
    if (!date || !date->isValid())
        return {};
    return loc.locale().toString(LocalZone::toLocal(*date), loc.isFrench() ? french : english);
}

// Plain text on at most `lines` lines, the last one cut with an ellipsis when the text needs more.
class ClampedLabel final : public QLabel
{
public:
    // Lines below one are raised to one, so paintEvent always lays out a line and the index of the
    // last line, m_lines - 1, is never negative.
    ClampedLabel(const QString &text, int lines)
        : QLabel(text)
        , m_lines(std::max(1, lines))
    {
        // The text is drawn as written; paintEvent lays out text() itself and never interprets
        // markup.
        setTextFormat(Qt::PlainText);
    }

    // The preferred width is the whole text on one line, and the height is m_lines lines, so the
    // layout reserves the full clamped height.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()), metrics.lineSpacing() * m_lines};
    }
    // The width may shrink to zero, since the text is cut to fit, but the label keeps at least one
    // line of height.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QFontMetrics metrics(font());
        QTextLayout layout(text(), font());
        layout.beginLayout();
        QList<QTextLine> lines;
        // The text is laid out at the label's width for at most m_lines lines. createLine returns
        // an invalid line once the text runs out, so a short text yields fewer lines.
        for (int line = 0; line < m_lines; ++line) {
            QTextLine textLine = layout.createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(width());
            lines.append(textLine);
        }
        layout.endLayout();
        // The lines shown stand in the middle of the cell, as one-line cells do.
        qreal y = (height() - (lines.size() - 1) * metrics.lineSpacing() - metrics.height()) / 2.0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QTextLine &textLine = lines.at(i);
            const int start = textLine.textStart();
            // Only the last allowed line is elided, and only when text remains after it. The
            // elision starts from that line's first character, so the ellipsis replaces everything
            // that does not fit.
            if (i == m_lines - 1 && start + textLine.textLength() < text().size()) {
                const QString rest = metrics.elidedText(text().mid(start), Qt::ElideRight, width());
                // drawText places text by its baseline, so the ascent is added to the line's top.
                painter.drawText(QPointF(0, y + metrics.ascent()), rest);
            } else {
                // textLine.y() is the line's offset inside the layout. Subtracting it puts the
                // line at the computed y instead.
                textLine.draw(&painter, QPointF(0, y - textLine.y()));
            }
            y += metrics.lineSpacing();
        }
    }

private:
    int m_lines;
};

} // namespace

QString longDateTimeText(const std::optional<QDateTime> &date, const AppLocalizations &loc)
{
    return localText(date, loc, QStringLiteral("MMM d, yyyy HH:mm"), QStringLiteral("d MMM yyyy HH:mm"));
}

QString shortDateTimeText(const std::optional<QDateTime> &date, const AppLocalizations &loc)
{
    return localText(date, loc, QStringLiteral("M/d/yyyy HH:mm"), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString longDateText(const std::optional<QDateTime> &date, const AppLocalizations &loc)
{
    return localText(date, loc, QStringLiteral("MMM d, yyyy"), QStringLiteral("d MMM yyyy"));
}

QColor stayStatusColor(StayStatus status)
{
    const auto &colors = UIData::colors();
    switch (status) {
    case StayStatus::expected:
        return colors.warning;
    case StayStatus::checkedIn:
        return colors.primary;
    case StayStatus::checkedOut:
        return colors.success;
    case StayStatus::noShow:
        return colors.danger;
    }
    // This is reached only for a value outside the four cases above.
    return colors.black;
}

QWidget *tableCell(const QString &text, int lines, const std::optional<QColor> &color)
{
    QLabel *cell = nullptr;
    if (lines <= 1)
        cell = new ElidedLabel(text);
    else
        cell = new ClampedLabel(text, lines);
    setTextStyle(cell, {.color = color, .size = UIData::sizes().small});
    // With an Ignored horizontal policy, the text's width never pushes on the row's layout, and
    // the cell takes whatever width it is given.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return cell;
}

QLineEdit *tableSearchField(QWidget *parent)
{
    const auto &colors = UIData::colors();
    auto *search = new QLineEdit(parent);
    search->setObjectName(QStringLiteral("tableSearch"));
    // The placeholder is the localized word followed by "...". It is greyed through the palette to
    // match the icon.
    search->setPlaceholderText(AppLocalizations::of().pick(u"Recherche", u"Search") + QStringLiteral("..."));
    search->addAction(widgets::svgIcon(QStringLiteral(":/assets/images/icons/search.svg"), colors.grey),
                      QLineEdit::LeadingPosition);
    QPalette palette = search->palette();
    palette.setColor(QPalette::PlaceholderText, colors.grey);
    search->setPalette(palette);
    search->setMinimumWidth(220);
    return search;
}

} // namespace quelmo
