/*
 * Builds two spinners: a default one centred in an area of its own, and a small one set up for a
 * button.
 */
#include "ui/common/loading.h"

#include "platform/widgets/spinner.h"

#include <QGridLayout>

namespace quelmo {

QWidget *customLoading(QWidget *parent)
{
    auto *area = new QWidget(parent);
    auto *layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    // The grid keeps the spinner centred at whatever size the area is given.
    layout->addWidget(new widgets::Spinner(area), 0, 0, Qt::AlignCenter);
    return area;
}

widgets::Spinner *customBtnLoading(const QColor &color, QWidget *parent)
{
    auto *spinner = new widgets::Spinner(parent);
    spinner->setDiameter(15);
    spinner->setStrokeWidth(2);
    spinner->setColor(color);
    return spinner;
}

} // namespace quelmo
