#include "ui/common/card_data.h"

#include <QWidget>

#include <algorithm>

namespace quelmo {

void setFlex(QWidget *tile, int flex)
{
    // Preferred both ways: the tile may grow and shrink with its share of the row.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(std::clamp(flex, 0, 255));
    tile->setSizePolicy(policy);
}

} // namespace quelmo
