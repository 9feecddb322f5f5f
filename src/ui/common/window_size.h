#pragma once

#include <QSize>

#include <functional>

class QWidget;

namespace quelmo {

// Calls apply(windowSize) with the size of the top-level window that holds `widget`, at once and
// again whenever that window is resized or the widget moves into another window, for as long as
// the widget lives. For the layouts given as shares of the window ("15 % of the window's width").
//     followWindowSize(menu, [menu](QSize window) { menu->setFixedWidth(qRound(window.width() * 0.15)); });
void followWindowSize(QWidget *widget, std::function<void(QSize windowSize)> apply);

} // namespace quelmo
