/*
 * Builds the padded card as a DecoratedBox whose single column layout holds all the content. The
 * fill, radius, shadow, border and padding are fixed in the constructor.
 */
#include "ui/common/custom_container.h"

#include "base/ui_data.h"

#include <QVBoxLayout>

namespace quelmo {

CustomContainer::CustomContainer(std::optional<QColor> color, bool showBorder, QWidget *parent)
    : DecoratedBox(parent)
    , m_column(new QVBoxLayout(this))
{
    const UIData::Colors &colors = UIData::colors();
    setFill(color.value_or(colors.white));
    setRadius(10);
    // A given fill colour also colours the shadow; light grey is used only for the default white
    // card.
    setShadows({{.color = color.value_or(colors.lightGrey), .blur = 1}});
    if (showBorder)
        setBorder(colors.lightGrey, 1.2);
    setPadding(QMargins(15, 15, 15, 15));
    // Zero margins, because the box's 15 px padding already provides the inset.
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void CustomContainer::addWidget(QWidget *widget, int stretch)
{
    m_column->addWidget(widget, stretch);
}

} // namespace quelmo
