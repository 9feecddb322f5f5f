#include "ui/common/plain_scroll_area.h"

#include <QScrollArea>

namespace quelmo {

QScrollArea *plainScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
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
