/*
 * Wraps its text into lines with QTextLayout and keeps the result for one width in m_laidOut.
 * heightForWidth, sizeHint, painting and isCut all read through laidOut. setText and a font change
 * clear that cache, and followCut then sets the tooltip again at the current width.
 */
#include "ui/common/lines_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace quelmo {

LinesLabel::LinesLabel(const QString &text, std::optional<int> maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LinesLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The cache is keyed on the width alone, so a new text must clear it.
    m_laidOut = {};
    updateGeometry();
    update();
    // This comes after the reset, so isCut lays the new text out at the current width.
    followCut();
}

void LinesLabel::setReservedLines(int lines)
{
    // At least one line is kept.
    m_reservedLines = std::max(1, lines);
    updateGeometry();
}

void LinesLabel::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal flags are kept; each line is always centred vertically in its own row.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QStringList LinesLabel::lines(std::optional<int> width) const
{
    return laidOut(width.value_or(this->width())).lines;
}

const LinesLabel::LaidOut &LinesLabel::laidOut(int available) const
{
    // Same width, same result: a repeated ask costs nothing.
    if (m_laidOut.width != available)
        m_laidOut = layoutLines(available);
    return m_laidOut;
}

LinesLabel::LaidOut LinesLabel::layoutLines(int available) const
{
    LaidOut laid;
    laid.width = available;
    QStringList &result = laid.lines;
    // A width of zero or less gives no lines and no cut; heightForWidth then falls back on the
    // reserved lines.
    if (available <= 0)
        return laid;
    QString text = m_text;
    // QTextLayout breaks a line at QChar::LineSeparator.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(available);
        // When the line about to be added is the last allowed and text still follows it, all the
        // rest is cut onto that line instead. With maxLines 2, the second line gets the remaining
        // text with an ellipsis.
        if (m_maxLines && result.size() + 1 == *m_maxLines &&
            line.textStart() + line.textLength() < text.size()) {
            // The separators become spaces so that elidedText sees one line.
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            result.append(fontMetrics().elidedText(rest, Qt::ElideRight, available));
            laid.cut = true;
            break;
        }
        // trimmed() drops the space or separator left at the break.
        result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (result.isEmpty())
        result.append(QString());
    return laid;
}

bool LinesLabel::isCut() const
{
    return laidOut(width()).cut;
}

int LinesLabel::heightForWidth(int width) const
{
    // For example, one line of text with 2 reserved lines and a spacing of 17 gives 34 px.
    const int count = std::max(int(lines(width).size()), m_reservedLines);
    return count * fontMetrics().lineSpacing();
}

QSize LinesLabel::sizeHint() const
{
    // The width is the whole text on one line, breaks counted as spaces, plus one pixel; the
    // height is that of the lines at that width.
    const int width = fontMetrics().horizontalAdvance(QString(m_text).replace(u'\n', u' ')) + 1;
    return {width, heightForWidth(width)};
}

QSize LinesLabel::minimumSizeHint() const
{
    // It can shrink to the ellipsis alone, but never below the reserved lines.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")),
            m_reservedLines * fontMetrics().lineSpacing()};
}

void LinesLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    int y = 0;
    const int lineHeight = fontMetrics().lineSpacing();
    for (const QString &line : lines()) {
        // Each line is drawn in its own row, one line spacing high, from the top.
        painter.drawText(QRect(0, y, width(), lineHeight), int(m_alignment | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

void LinesLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followCut();
}

void LinesLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_laidOut = {};
        updateGeometry();
        followCut();
    }
}

void LinesLabel::followCut()
{
    // While the text is cut, the tooltip holds the whole text with breaks as spaces; otherwise it
    // is empty. It is set only when it changes.
    const QString whole = isCut() ? QString(m_text).replace(u'\n', u' ') : QString();
    if (toolTip() != whole)
        setToolTip(whole);
}

} // namespace quelmo
