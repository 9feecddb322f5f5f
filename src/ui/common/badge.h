#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

class QWidget;

namespace quelmo {

class DecoratedBox;

struct BadgeOptions
{
    QString label{};                   // shown when there is no child
    QWidget *child = nullptr;          // shown in place of the label (the badge takes it over)
    std::optional<QColor> backColor{}; // white when outlined, else primary blue
    std::optional<QColor> foreColor{}; // primary blue when outlined, else white
    bool isOutline = true;
    bool showBorder = true;            // 1 px, in the fore colour when outlined, else the back colour
    std::optional<int> textSize{};     // 12 px
    std::optional<QMargins> padding{}; // 8 px left and right, 2 px top and bottom
    bool wholeText = false;            // never cut (a number, a reference): the badge keeps its width
};

// A small box with corners of radius 5 holding a one-line label (cut with an ellipsis, the whole
// text in its tooltip, unless `wholeText`) or a child. It is only as wide as its content.
//     row->addWidget(customBadge({.label = status.label(loc), .backColor = status.color(),
//                                 .isOutline = false}));
DecoratedBox *customBadge(const BadgeOptions &options);

} // namespace quelmo
