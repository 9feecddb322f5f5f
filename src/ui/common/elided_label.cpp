/*
 * Shows a label's text on one line, cut at the right with an ellipsis to fit its width, with the
 * whole text as a tooltip while it is cut. displayedText keeps the last cut in m_cut and reuses it
 * while the width, DPI, text and font stay the same, since painting and resizing both ask for it.
 * followCut updates the tooltip on each resize and paint, but leaves a tooltip the caller set
 * untouched.
 */
#include "ui/common/elided_label.h"

#include "ui/common/text_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <utility>

namespace quelmo {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Fixed vertically: the label never grows past its one line.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {

// Line breaks would make a second line; the text stands on one.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

} // namespace

QString ElidedLabel::displayedText() const
{
    QString whole = oneLine(text());
    const int width = contentsRect().width();
    if (width != m_cut.width || logicalDpiY() != m_cut.dpi || whole != m_cut.whole || font() != m_cut.font) {
        m_cut.shown = fontMetrics().elidedText(whole, Qt::ElideRight, width);
        m_cut.whole = std::move(whole);
        m_cut.width = width;
        m_cut.font = font();
        m_cut.dpi = logicalDpiY();
    }
    return m_cut.shown;
}

bool ElidedLabel::isElided() const
{
    // Compared with the one-line text, so a text whose line breaks were only turned into spaces
    // does not count as cut.
    return displayedText() != oneLine(text());
}

QSize ElidedLabel::sizeHint() const
{
    // An empty label is still one line high, so that a text set later moves nothing.
    const QMargins margins = contentsMargins();
    const QSize text = QLabel::sizeHint();
    const int line = fontMetrics().height() + margins.top() + margins.bottom();
    return {text.width(), std::max(text.height(), line) + 2 * accentRoom(fontMetrics())};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // The minimum width is the ellipsis alone, so a layout can shrink the label down to "…".
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    return {width + margins.left() + margins.right(), sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    // Runs before painting too, so a text set without any resize still gets its tooltip brought up
    // to date.
    followCut();
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), displayedText(),
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    followCut();
}

void ElidedLabel::followCut()
{
    // m_ownToolTip marks a tooltip set here; a non-empty one not set here belongs to the caller
    // and stays.
    if (!m_ownToolTip && !toolTip().isEmpty())
        return; // a tooltip of the caller's
    const QString whole = isElided() ? oneLine(text()) : QString();
    if (toolTip() != whole)
        setToolTip(whole);
    // When the text fits, the tooltip is cleared and the flag drops, so the empty tooltip passes
    // the check next time.
    m_ownToolTip = !whole.isEmpty();
}

} // namespace quelmo
