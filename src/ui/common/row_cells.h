#pragma once

// What one row of a list of records shows, cell by cell, for the painted rows of RecordTable:
// texts stacked in a cell, badges side by side, and buttons. A row is a value made when it is
// painted or pointed at; nothing of it lives longer.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

// A text of a cell. A text that can be long (a name, a room type) is cut with an ellipsis after
// `lines` lines, and its whole text shows as the cell's tooltip; a `whole` text (a reference, a
// number, an amount) is never cut: it wraps at its spaces, and its column is made wide enough.
struct CellText
{
    QString text;
    std::optional<QColor> color{};
    int size = 0; // pixels; 0: the list's size
    QFont::Weight weight = QFont::Normal;
    int lines = 1;
    bool whole = false;
};

// A small rounded label (the look of customBadge). With an `action`, pressing it acts.
struct CellBadge
{
    QString label;
    QColor foreColor;
    QColor backColor;
    bool border = false;
    QMargins padding = QMargins(8, 2, 8, 2);
    int textSize = 12;
    QString action{};
};

// A painted icon button: `icon` a resource path (SVG), tinted with `tint` when given.
struct CellButton
{
    QString action;
    QString icon;
    std::optional<QColor> tint{};
    int size = 18;
    QString toolTip{};
};

struct Cell
{
    QList<CellText> texts{};
    QList<CellBadge> badges{};
    QList<CellButton> buttons{};

    static Cell text(CellText text) { return Cell{.texts = {std::move(text)}}; }
    static Cell badge(CellBadge badge) { return Cell{.badges = {std::move(badge)}}; }

    // What the cell says: its texts, then its badges' labels, then its buttons' tooltips.
    QStringList words() const;
};

using RowCells = QList<Cell>;

} // namespace quelmo
