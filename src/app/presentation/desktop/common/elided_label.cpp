/*
 * Draws the text on one line, cut at the right to the contents width: displayedText makes the cut
 * on each call and paintEvent draws it instead of QLabel's own text.
 */
#include "app/presentation/desktop/common/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace quelmo {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // Plain text, as the cut measures text() character by character.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {

// Line breaks would make a second line; the text stands on one.
QString oneLine(QString text)
{
    // So "a\nb" is measured and drawn as "a b".
    return text.replace(u'\n', u' ');
}

} // namespace

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(oneLine(text()), Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::isElided() const
{
    return displayedText() != oneLine(text());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // Narrowest useful width: the ellipsis alone plus the side margins.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    return {width + margins.left() + margins.right(), sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), displayedText(),
                          foregroundRole());
}

} // namespace quelmo
