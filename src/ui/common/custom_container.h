#pragma once

#include "ui/common/decorated_box.h"

#include <optional>

class QVBoxLayout;

namespace quelmo {

// The padded card of the screens: 15 px inside, corners of radius 10, the fill `color` (white when
// absent) with a 1 px shadow of the same colour (light grey when absent), and, with `showBorder`,
// a light grey border. Its content is a column that stretches each child to the card's width.
//     auto *card = new CustomContainer(UIData::withOpacity(QColor(0xEE, 0xF3, 0xF9), 0.5));
//     card->column()->addWidget(title);
//     card->column()->addWidget(list, 1);
class CustomContainer final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomContainer)

public:
    explicit CustomContainer(std::optional<QColor> color = {}, bool showBorder = true,
                             QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    void addWidget(QWidget *widget, int stretch = 0);

private:
    QVBoxLayout *m_column;
};

} // namespace quelmo
