#pragma once

#include <QColor>
#include <QString>

class QLinearGradient;

namespace quelmo {

// A left-to-right two-colour gradient.
struct HorizontalGradient
{
    QColor from;
    QColor to;

    // Spans the painted object's bounding box (QGradient::ObjectMode). Include <QLinearGradient>.
    QLinearGradient toLinearGradient() const;
    // For style sheets: "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgba(...), stop:1 rgba(...))".
    QString toStyleSheet() const;
};

// The visual constants of every screen: the colour vocabulary of the interface, the font sizes
// and spacings, the corner radii. Each record is built once, on first use.
//     label->setStyleSheet(QStringLiteral("color: %1;").arg(UIData::css(UIData::colors().grey)));
class UIData final
{
public:
    UIData() = delete;

    struct Colors
    {
        QColor primary;                      // 0xFF258BFA: buttons, links, focused borders, active menu entry
        QColor success;                      // 0xFF0BA900
        QColor green;                        // 0xFF00AE40
        QColor lightGreen;                   // 0xFFAAFFC9
        QColor highlight;                    // 0xFFD8EB12
        QColor danger;                       // 0xFFFF574E: errors, error borders, destructive actions
        QColor warning;                      // 0xFFFF9D00
        QColor darkGrey;                     // 0xFFA9A9A9
        QColor border;                       // 0xFFBCBEC0: input borders, dotted outlines, chart lines
        QColor background;                   // 0xFFEBF5FF: page background, active menu entry, stepper
        QColor white;                        // 0xFFFFFFFF
        QColor black;                        // 0xFF000000
        QColor lightGrey;                    // 0xFFEAEAEA: card outlines, separators
        QColor paleGrey;                     // 0xFFD4D5D5: default icons
        QColor grey;                         // 0xFF949597: secondary texts, offline
        QColor gold;                         // 0xFFD4AF37
        QColor silver;                       // 0xFFBFC7CE
        QColor violet;                       // 0xFF7C3AED
        QColor slate;                        // 0xFF9AA3AD
        QColor navy;                         // 0xFF0C2968
        HorizontalGradient primaryGradient;  // 0xFF005AEE to 0xFF258BFA
        HorizontalGradient brandingGradient; // 0xFF007AFF at 15 % to 0xFF258BFA at 95 % opacity
    };

    // Font sizes (pixels) and spacings.
    struct Sizes
    {
        int xSmall = 10;
        int small = 12;
        int medium = 16;
        int large = 18;
        int xLarge = 20;
        int xxLarge = 30;
    };

    // Corner radii (pixels).
    struct Radius
    {
        int small = 5;
        int large = 15;
    };

    static const Colors &colors();
    static const Sizes &sizes();
    static const Radius &radius();

    // The colour with its alpha set to round(opacity * 255), as "black at 10 % opacity" is meant.
    static QColor withOpacity(QColor color, qreal opacity);

    // A colour as style sheets write it: "#rrggbb" when opaque, else "rgba(r, g, b, a)".
    static QString css(const QColor &color);
};

} // namespace quelmo
