/*
 * A red check message under a field. With one line it leaves cutting and painting to ElidedLabel;
 * with more it wraps between words and paints the lines itself. The height is fixed from the line
 * count, so showing, hiding or changing the text never changes the layout. showsWhole and
 * paintEvent both choose their way on m_lines.
 */
#include "ui/common/field_message.h"

#include "ui/common/text_style.h"
#include "base/ui_data.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quelmo {

FieldMessage::FieldMessage(QWidget *parent)
    : ElidedLabel(QString(), parent)
{
    setObjectName(QStringLiteral("inputError"));
    // The style comes before setLineCount, and the margins as well, because setLineCount reads
    // fontMetrics() and contentsMargins() to fix the height once.
    setTextStyle(this, {.color = UIData::colors().danger, .size = UIData::sizes().small});
    setContentsMargins(2, 4, 0, 0);
    // One line, whatever it holds: shown, hidden or empty, it takes the same height.
    setLineCount(1);
    setKeepsSpace(true);
    hide();
}

void FieldMessage::setLineCount(int lines)
{
    // Zero or a negative count gives one line.
    m_lines = std::max(1, lines);
    const QFontMetrics metrics = fontMetrics();
    // Wrapped lines stand a line's spacing apart, the last one included.
    const int text = m_lines == 1 ? metrics.height() : m_lines * metrics.lineSpacing();
    // Only the top margin is added; the bottom margin set in the constructor is 0.
    setFixedHeight(text + contentsMargins().top());
    update();
}

bool FieldMessage::showsWhole() const
{
    if (m_lines == 1)
        return !isElided();
    const QRect place = contentsRect();
    // This lays the text out at the place's width with no limit on height, so the wrapped height
    // can be held against the fixed one.
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, place.width(), QWIDGETSIZE_MAX),
                                                    Qt::TextWordWrap, text());
    return needed.width() <= place.width() && needed.height() <= place.height();
}

void FieldMessage::paintEvent(QPaintEvent *event)
{
    if (m_lines == 1) {
        ElidedLabel::paintEvent(event);
        return;
    }
    // Wrapped between words; the last line that shows ends with an ellipsis where more follows.
    const QRect place = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    QStringList lines;
    QString rest = text().simplified();
    while (!rest.isEmpty() && lines.size() < m_lines) {
        // The last line allowed takes all the rest of the text, cut with an ellipsis.
        if (lines.size() == m_lines - 1) {
            lines.append(metrics.elidedText(rest, Qt::ElideRight, place.width()));
            break;
        }
        qsizetype cut = rest.size();
        // Each round steps back to the last space before the cut until the head fits. "ab cd ef"
        // too wide at 8 characters tries 5 ("ab cd"), then 2 ("ab").
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > place.width()) {
            const qsizetype space = rest.lastIndexOf(u' ', cut - 1);
            // No space, or one only at the start, gives 0, which ends the loop.
            cut = space > 0 ? space : 0;
        }
        if (cut == 0) // one word wider than the line
            cut = std::max<qsizetype>(1, rest.indexOf(u' ') > 0 ? rest.indexOf(u' ') : rest.size());
        lines.append(rest.left(cut));
        rest = rest.mid(cut).trimmed();
    }
    QPainter painter(this);
    // The palette and foregroundRole() carry the colour set by setTextStyle.
    style()->drawItemText(&painter, place, int(Qt::AlignLeft | Qt::AlignTop), palette(), isEnabled(),
                          lines.join(u'\n'), foregroundRole());
}

void FieldMessage::setKeepsSpace(bool keeps)
{
    QSizePolicy policy = sizePolicy();
    // The hidden message keeps its slot in the layout.
    policy.setRetainSizeWhenHidden(keeps);
    setSizePolicy(policy);
}

} // namespace quelmo
