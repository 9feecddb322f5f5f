#pragma once

#include <QPixmap>

class QPainter;
class QRect;

namespace quelmo {

// What lies over the picture behind the two sign-in screens.
enum class AuthOverlay {
    branding, // the palette's sign-in gradient, with the arc top left and the rings bottom right
    white,    // white at 80 % opacity on the left to white on the right
};

// The background of a sign-in screen: the background picture scaled to cover the screen, then
// the overlay. The picture, as large as the screen, is drawn once for its size and held by the
// screen while it shows; release() lets it go when the screen is hidden (after the sign-in), and
// the next paint draws it again.
class AuthBackground
{
public:
    explicit AuthBackground(AuthOverlay overlay)
        : m_overlay(overlay)
    {}

    void paint(QPainter &painter, const QRect &rect);
    void release() { m_cover = QPixmap(); }
    bool holdsPicture() const { return !m_cover.isNull(); }

private:
    AuthOverlay m_overlay;
    QPixmap m_cover;
};

} // namespace quelmo
