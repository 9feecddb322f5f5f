#pragma once

#include <QColor>
#include <QFont>

#include <optional>

class QFontMetrics;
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

// How far accented capitals (É, À, Ô...) reach above the font's ascent: some fonts (Lato among
// them) draw their accents higher than the ascent they declare. A line that keeps this room above
// and below its centred text never cuts an accent at its top, whatever the text.
int accentRoom(const QFontMetrics &metrics);

} // namespace quelmo
