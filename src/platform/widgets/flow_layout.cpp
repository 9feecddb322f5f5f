/*
 * Positions the layout's items in rows that wrap at the available width. Both setGeometry and
 * heightForWidth go through arrange(): one places the items and the other only measures, so they
 * always agree on where lines break. sizeHint puts every visible item on a single line.
 * minimumSize is only the widest item plus the margins. Each change to the items or the spacing
 * invalidates the layout, so the parent widget asks for sizes again.
 */
#include "platform/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace quelmo::widgets {

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
{}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. QLayout hands ownership over in addItem and gives it back through
    // takeAt, so only items still in the list are deleted here.
    qDeleteAll(m_items);
}

int FlowLayout::horizontalSpacing() const
{
    // A negative own spacing means unset, so spacing() is used instead; that can itself be -1,
    // hence the clamp to 0.
    return m_hSpacing >= 0 ? m_hSpacing : std::max(0, spacing());
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_hSpacing = spacing;
    invalidate();
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpacing >= 0 ? m_vSpacing : std::max(0, spacing());
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_vSpacing = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item; the height then follows from heightForWidth.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++visible;
    }
    if (visible > 1)
        width += (visible - 1) * horizontalSpacing();
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int hSpace = horizontalSpacing();
    const int vSpace = verticalSpacing();

    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        // An item too wide for the area is narrowed to the area's width, but never below its own
        // minimum width, so it may still stick out.
        if (size.width() > area.width())
            size.setWidth(std::max(item->minimumSize().width(), area.width()));
        // lineEmpty stops the first item on a line from wrapping, so an over-wide item never
        // leaves an empty line above itself.
        if (!lineEmpty && x + size.width() > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + vSpace;
            lineHeight = 0;
            lineEmpty = true;
        }
        // The height is asked for only once the width is final, so an item with height-for-width
        // gets the height for its narrowed width.
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + hSpace;
        lineHeight = std::max(lineHeight, size.height());
        lineEmpty = false;
    }
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace quelmo::widgets
