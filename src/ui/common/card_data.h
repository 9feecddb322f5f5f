#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quelmo {

// What a figure tile shows.
struct CardData
{
    QString icon{}; // file name under "assets/images/" ("arrival.png")
    QString title{};
    std::optional<QString> value{};    // the figure, already written ("3", "15000 FCFA")
    std::optional<QString> badge{};    // a second figure beside the title
    std::optional<QString> subtitle{}; // the small text after the figure
    int flex = 1;                      // the tile's share of its row's width
    // Why the figure could not be read: the tile shows a dash in its place, never a figure.
    std::optional<QString> error{};
};

// Gives a tile its share of a row: the horizontal stretch of its size policy, which a box layout
// uses when the tile is added with no stretch factor of its own.
void setFlex(QWidget *tile, int flex);

} // namespace quelmo
