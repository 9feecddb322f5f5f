#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace quelmo {

// A disc of `color` and diameter `size` inside a 2 px ring of `backColor` (white when absent):
// size + 4 px across.
//     row->addWidget(customDot(status.color(), 8));
QWidget *customDot(const QColor &color, int size, std::optional<QColor> backColor = {});

} // namespace quelmo
