#pragma once

class QPainter;
class QRect;

namespace quelmo {

// What lies over the picture behind the two sign-in screens.
enum class AuthOverlay {
    branding, // the palette's sign-in gradient, with the arc top left and the rings bottom right
    white,    // white at 80 % opacity on the left to white on the right
};

// Paints the background of a sign-in screen over `rect`: the background picture scaled to cover
// it, then the overlay.
void paintAuthBackground(QPainter &painter, const QRect &rect, AuthOverlay overlay);

} // namespace quelmo
