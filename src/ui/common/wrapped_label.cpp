/*
 * Caches the answers of QLabel::heightForWidth in a four-slot ring keyed by width. The ring stays
 * valid only while the Measured snapshot, taken again on each call, matches the last one. event()
 * clears the ring on the style, font and contents-rect changes that the snapshot cannot see.
 */
#include "ui/common/wrapped_label.h"

#include <QEvent>

namespace quelmo {

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappedLabel::Measured WrappedLabel::measured() const
{
    return Measured{.text = text(),
                    .font = font(),
                    .margins = contentsMargins(),
                    .indent = indent(),
                    .margin = margin(),
                    .alignment = alignment(),
                    .format = textFormat(),
                    .wrapped = wordWrap()};
}

void WrappedLabel::forget() const
{
    m_heights.fill(Height{});
    m_next = 0;
}

int WrappedLabel::heightForWidth(int width) const
{
    Measured now = measured();
    // Any difference in the snapshot, such as a setText, empties the whole ring before the lookup.
    if (!(now == m_measured)) {
        m_measured = std::move(now);
        forget();
    }
    for (const Height &kept : m_heights)
        if (kept.width == width)
            return kept.height;
    const int height = QLabel::heightForWidth(width);
    // Slots are overwritten in turn: after widths 300, 310, 320 and 330, asking for 340 replaces
    // the entry for 300.
    m_heights[m_next] = Height{.width = width, .height = height};
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

bool WrappedLabel::event(QEvent *event)
{
    // A style (a style sheet's padding or font) may change the height without changing anything
    // measured() reads.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
    case QEvent::PolishRequest:
    case QEvent::Polish:
        forget();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

} // namespace quelmo
