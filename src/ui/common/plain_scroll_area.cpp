#include "ui/common/plain_scroll_area.h"

#include <QScrollArea>

namespace quelmo {

QScrollArea *plainScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // setWidget() turns the content's background on: turned off again after it.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace quelmo
