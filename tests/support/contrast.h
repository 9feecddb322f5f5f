#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace quelmo::test {

// The contrast ratio of two opaque colours as the accessibility guidelines (WCAG 2) define it:
// from 1 (the same) to 21 (black on white); body text asks for 4.5 at least.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        const QColor rgb = colour.toRgb();
        return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
    };
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

} // namespace quelmo::test
