#pragma once

#include <QColor>
#include <QFont>

#include <optional>

class QWidget;

namespace quelmo {

// The look of a text: what is absent keeps the widget's inherited value.
struct TextStyle
{
    std::optional<QColor> color{};
    std::optional<int> size{}; // pixels
    std::optional<QFont::Weight> weight{};
};

// Applies a text style to a label (or any widget drawing text with its palette and font), without
// a style sheet, so the application's style sheet keeps applying to everything else.
//     setTextStyle(title, {.color = UIData::colors().primary, .size = 20, .weight = QFont::Medium});
void setTextStyle(QWidget *widget, const TextStyle &style);

} // namespace quelmo
