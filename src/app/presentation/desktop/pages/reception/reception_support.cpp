/*
 * Gathers the formatting and widget builders the reception's tables share: locale-dependent date
 * texts, price texts, status colours, and header, row and cell widgets that keep columns aligned
 * through equal stretch and the same margins and spacing. TableBody stacks three pages: spinner,
 * error label and a scrolling column of rows. Its show template picks the page from an async value
 * and clears the rows before the caller adds new ones through appendRow. rowCellTexts reads a
 * built row back as text, in child order.
 */
#include "app/presentation/desktop/pages/reception/reception_support.h"

#include "app/presentation/desktop/common/asset_images.h"
#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/decorated_box.h"
#include "app/presentation/desktop/common/elided_label.h"
#include "app/presentation/desktop/common/loading.h"
#include "app/presentation/desktop/common/plain_scroll_area.h"
#include "app/presentation/desktop/common/text_style.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "utils/helpers.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quelmo {

namespace {

// Picks the French or English pattern by the localizations' language and formats the date,
// converted to local time, with the locale's names; an absent or invalid date gives an empty text.
QString localText(const std::optional<QDateTime> &date, const AppLocalizations &loc, const QString &english,
                  const QString &french)
{
    if (!date || !date->isValid())
        return {};
    return loc.locale().toString(date->toLocalTime(), loc.isFrench() ? french : english);
}

// Plain text on at most `lines` lines, the last one cut with an ellipsis when the text needs more.
class ClampedLabel final : public QLabel
{
public:
    // At least one line is kept, so a zero or negative count still shows the text on one line.
    ClampedLabel(const QString &text, int lines)
        : QLabel(text)
        , m_lines(std::max(1, lines))
    {
        setTextFormat(Qt::PlainText);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The width is the whole text on one line; the height is room for every allowed line.
        return {metrics.horizontalAdvance(text()), metrics.lineSpacing() * m_lines};
    }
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
        // Lays out at most m_lines lines at the widget's width; createLine returns an invalid line
        // once the text is used up.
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
            // On the last allowed line, when text remains beyond it, the rest of the text from
            // that line's start is elided to the width instead of drawing the wrapped line.
            if (i == m_lines - 1 && start + textLine.textLength() < text().size()) {
                const QString rest = metrics.elidedText(text().mid(start), Qt::ElideRight, width());
                painter.drawText(QPointF(0, y + metrics.ascent()), rest);
            } else {
                // Each line carries its own y from the layout, so that y is subtracted to place
                // the line at the running y.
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

QString fcfaText(double amount)
{
    // An amount formatPrice cannot format shows as "0 FCFA".
    return formatPrice(amount).value_or(QStringLiteral("0")) + QStringLiteral(" FCFA");
}

QString plainPriceText(const std::optional<double> &price)
{
    // NaN and infinities give an empty text, like an absent price.
    if (!price || !std::isfinite(*price))
        return {};
    return formatDecimal(*price, 1) + QStringLiteral(" XAF");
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
    return colors.black;
}

DecoratedBox *greyListHeader(const QStringList &titles)
{
    auto *header = new DecoratedBox;
    header->setObjectName(QStringLiteral("tableHeader"));
    header->setRadius(10);
    header->setPadding(QMargins(tableSideMargin, 12, tableSideMargin, 12));
    header->setBackgroundImage(assetImage(u"header_texture_grey.png"), DecoratedBox::ImageFit::cover);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tableSpacing);
    for (const QString &title : titles) {
        auto *cell = new ElidedLabel(title, header);
        setTextStyle(
            cell,
            {.color = UIData::colors().black, .size = UIData::sizes().small, .weight = QFont::DemiBold});
        // The Ignored horizontal policy makes each title take exactly its stretch share whatever
        // the length of its text, so the columns match the rows' cells.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(cell, 1);
    }
    return header;
}

QWidget *tableCell(const QString &text, int lines, const std::optional<QColor> &color)
{
    QLabel *cell = nullptr;
    // A count of one or less uses the eliding label; a larger count uses ClampedLabel.
    if (lines <= 1)
        cell = new ElidedLabel(text);
    else
        cell = new ClampedLabel(text, lines);
    setTextStyle(cell, {.color = color, .size = UIData::sizes().small});
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return cell;
}

QLineEdit *tableSearchField(QWidget *parent)
{
    const auto &colors = UIData::colors();
    auto *search = new QLineEdit(parent);
    search->setObjectName(QStringLiteral("tableSearch"));
    search->setPlaceholderText(AppLocalizations::of().pick(u"Recherche", u"Search") + QStringLiteral("..."));
    search->addAction(widgets::svgIcon(QStringLiteral(":/assets/images/icons/search.svg"), colors.grey),
                      QLineEdit::LeadingPosition);
    QPalette palette = search->palette();
    palette.setColor(QPalette::PlaceholderText, colors.grey);
    search->setPalette(palette);
    search->setMinimumWidth(220);
    return search;
}

// `cells` is an out parameter: the caller adds its cells to that layout, which the row owns.
DecoratedBox *tableRow(const QString &name, QHBoxLayout *&cells)
{
    auto *row = new DecoratedBox;
    row->setObjectName(name);
    row->setPadding(QMargins(tableSideMargin, 10, tableSideMargin, 10));
    cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(tableSpacing);
    return row;
}

QWidget *badgeCell(QWidget *badge)
{
    auto *cell = new QWidget;
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(badge);
    row->addStretch(1);
    return cell;
}

QStringList rowCellTexts(const QWidget *row)
{
    QStringList texts;
    if (!row)
        return texts;
    // Only direct children are read, in creation order. A label gives its text; any other widget
    // gives something only when it holds a label named badgeLabel; layouts and other objects give
    // nothing.
    for (QObject *child : row->children()) {
        if (auto *label = qobject_cast<QLabel *>(child))
            texts.append(label->text());
        else if (auto *holder = qobject_cast<QWidget *>(child))
            if (auto *badge = holder->findChild<QLabel *>(QStringLiteral("badgeLabel")))
                texts.append(badge->text());
    }
    return texts;
}

TableBody::TableBody(QWidget *parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_loading = customLoading();
    m_stack->addWidget(m_loading);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("tableError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_error);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The trailing stretch stays the last item: rows go before it, which keeps them packed at the
    // top.
    m_rows->addStretch(1);
    m_rowsPage = plainScrollArea(rows);
    m_stack->addWidget(m_rowsPage);
}

void TableBody::showLoading()
{
    m_stack->setCurrentWidget(m_loading);
}

void TableBody::showError(const QString &text)
{
    m_error->setText(text);
    m_stack->setCurrentWidget(m_error);
}

void TableBody::clearRows()
{
    // Takes items from the front until only the trailing stretch is left; deleteLater puts off
    // destruction until control returns to the event loop.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_stack->setCurrentWidget(m_rowsPage);
}

void TableBody::appendRow(QWidget *row)
{
    // `end` counts the items before the stretch: with 2 rows and one line (3 items plus the
    // stretch), end = 3, so a line goes in before the new row.
    const int end = m_rows->count() - 1;
    if (end > 0)
        m_rows->insertWidget(end, new CustomLine);
    // The count is read again because the line just inserted moved the stretch down one place.
    m_rows->insertWidget(m_rows->count() - 1, row);
}

bool TableBody::isLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

QString TableBody::errorText() const
{
    return m_stack->currentWidget() == m_error ? m_error->text() : QString();
}

} // namespace quelmo
