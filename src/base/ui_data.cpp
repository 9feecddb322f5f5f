/*
 * Holds the shared colours, sizes and radii as function-local statics, each built on its first
 * call. It also converts colours and gradients into the forms that painting and style sheets take.
 */
#include "base/ui_data.h"

#include <QLinearGradient>

namespace quelmo {
namespace {

// QRgb is 0xAARRGGBB with alpha in the top byte, so every 0xFF… value here is opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

} // namespace

QLinearGradient HorizontalGradient::toLinearGradient() const
{
    QLinearGradient gradient(0, 0, 1, 0);
    // In ObjectMode, points are fractions of the bounding box, so (0,0) to (1,0) runs edge to edge
    // horizontally whatever the shape's size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

QString HorizontalGradient::toStyleSheet() const
{
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
        .arg(UIData::css(from), UIData::css(to));
}

const UIData::Colors &UIData::colors()
{
    static const Colors s_colors{
        .primary = argb(0xFF258BFA),
        .success = argb(0xFF0BA900),
        .green = argb(0xFF00AE40),
        .lightGreen = argb(0xFFAAFFC9),
        .highlight = argb(0xFFD8EB12),
        .danger = argb(0xFFFF574E),
        .warning = argb(0xFFFF9D00),
        .darkGrey = argb(0xFFA9A9A9),
        .border = argb(0xFFBCBEC0),
        .background = argb(0xFFEBF5FF),
        .white = argb(0xFFFFFFFF),
        .black = argb(0xFF000000),
        .lightGrey = argb(0xFFEAEAEA),
        .paleGrey = argb(0xFFD4D5D5),
        .grey = argb(0xFF949597),
        .gold = argb(0xFFD4AF37),
        .silver = argb(0xFFBFC7CE),
        .violet = argb(0xFF7C3AED),
        .slate = argb(0xFF9AA3AD),
        .navy = argb(0xFF0C2968),
        .primaryGradient = {argb(0xFF005AEE), argb(0xFF258BFA)},
        .brandingGradient = {UIData::withOpacity(argb(0xFF007AFF), 0.15),
                             UIData::withOpacity(argb(0xFF258BFA), 0.95)},
    };
    return s_colors;
}

const UIData::Sizes &UIData::sizes()
{
    static const Sizes s_sizes;
    return s_sizes;
}

const UIData::Radius &UIData::radius()
{
    static const Radius s_radius;
    return s_radius;
}

QColor UIData::withOpacity(QColor color, qreal opacity)
{
    // Example: 0.15 gives qRound(38.25) = 38, and 0.95 gives qRound(242.25) = 242.
    color.setAlpha(qRound(opacity * 255));
    return color;
}

QString UIData::css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // The alpha is written as an integer from 0 to 255: withOpacity(black, 0.1) prints as "rgba(0,
    // 0, 0, 26)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace quelmo
