#pragma once

class QScrollArea;
class QWidget;

namespace quelmo {

// A vertical scroll area with no frame and no background of its own around `content`, which
// takes the area's width: the content shows on whatever lies behind it (a menu panel, a page
// background) and scrolls when it is taller than the area.
QScrollArea *plainScrollArea(QWidget *content, QWidget *parent = nullptr);

} // namespace quelmo
