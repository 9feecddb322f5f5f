/*
 * Turns a DecoratedBox into a white panel with radius-10 corners and gives it a box layout set by
 * the orientation, with no margins or spacing, so any space around the content comes from the
 * panel's padding.
 */
#include "ui/common/custom_main_container.h"

#include <QBoxLayout>

namespace quelmo {

CustomMainContainer::CustomMainContainer(Qt::Orientation orientation, std::optional<QMargins> padding,
                                         const QList<BoxShadow> &boxShadow, QWidget *parent)
    : DecoratedBox(parent)
    , m_box(new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                           this))
{
    setFill(Qt::white);
    setRadius(10);
    setShadows(boxShadow);
    setPadding(padding.value_or(QMargins(10, 10, 10, 10)));
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
}

} // namespace quelmo
