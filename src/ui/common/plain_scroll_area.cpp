#include "ui/common/plain_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace quelmo {
namespace {

// The smallest size the area gives its content, as the scroll area reads it: the content's
// minimum size hint unless its policy ignores it, never under its minimum size.
QSize smallestSize(const QWidget &content)
{
    const QSize hint = content.minimumSizeHint();
    const QSizePolicy policy = content.sizePolicy();
    QSize size(policy.horizontalPolicy() == QSizePolicy::Ignored ? 0 : hint.width(),
               policy.verticalPolicy() == QSizePolicy::Ignored ? 0 : hint.height());
    return size.expandedTo(content.minimumSize()).boundedTo(content.maximumSize());
}

class PlainScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    bool event(QEvent *event) override
    {
        // Qt places the scroll bar by its range before it sizes the content, and sizes the
        // content before it sets the range; the bar a new range asks for is shown at a queued
        // call, which sizes the content again at the width beside it. A column taller than the
        // area would be laid out at the whole width and then again beside the bar (every chart,
        // list and wrapped text of it). The range is set first from the content's height, so that
        // the content is laid out once, at its width beside the bar when it has one.
        if (event->type() == QEvent::Resize) {
            decideScrollBar();
        } else if (event->type() == QEvent::LayoutRequest && decideScrollBar()) {
            // The content asks for another height: the bar is placed first (the base scroll
            // area's own handling), then the content sized and the range set for it.
            QAbstractScrollArea::event(event);
        }
        return QScrollArea::event(event);
    }

private:
    // Sets the vertical range to what sizing the content will give when that shows or hides the
    // bar; true when it did.
    bool decideScrollBar()
    {
        QWidget *content = widget();
        if (!content || !widgetResizable() || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
            horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return false;
        QScrollBar *bar = verticalScrollBar();
        const bool shown = bar->maximum() > bar->minimum();
        const QSize room = maximumViewportSize();
        // Measured at the width the area gives the content now (beside the bar while it shows),
        // which sizing it measures it at next: its layout keeps the height it gave for one width.
        const int beside = style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar) > 0
                               ? 0
                               : bar->sizeHint().width();
        const QSize smallest = smallestSize(*content);
        int height = smallest.height();
        if (content->layout() ? content->layout()->hasHeightForWidth()
                              : content->sizePolicy().hasHeightForWidth()) {
            const int width = std::min(std::max(room.width() - (shown ? beside : 0), smallest.width()),
                                       content->maximumWidth());
            height = std::max(room.height(), content->heightForWidth(width));
        }
        const bool needed = height > room.height();
        if (needed == shown)
            return false;
        bar->setRange(0, needed ? height - room.height() : 0);
        return true;
    }
};

} // namespace

QScrollArea *plainScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new PlainScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The area is no stop of its own for Tab: its controls are, and it scrolls to each.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // setWidget() turns the content's background on: turned off again after it.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace quelmo
