#include "ui/common/plain_scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>

namespace quelmo {
namespace {

class PlainScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Sizing the content sets the scroll bar's range, and Qt shows or hides the bar at a
        // queued call, then sizes the content again for the viewport's new width. Both are done
        // now, before the content shows: a column taller than the area is then laid out once, at
        // its width beside the bar, instead of first at the whole width (every chart, list and
        // wrapped text of it) and again once the bar has appeared.
        QScrollArea::resizeEvent(event);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (widget() && widget()->width() != viewport()->width())
            QScrollArea::resizeEvent(event);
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
