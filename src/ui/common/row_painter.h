#pragma once

// Lays out and paints the cells of one row of a list of records (row_cells.h) in columns
// (table_columns.h), and tells where its buttons and badges that act lie, and which parts show a
// tooltip (a text cut with an ellipsis shows its whole text).

#include "ui/common/row_cells.h"
#include "ui/common/table_columns.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace quelmo {

// The look of a list's rows.
struct RowStyle
{
    QList<ListColumn> columns;
    // Inside the row, around its cells.
    QMargins padding = QMargins(10, 10, 10, 10);
    int spacing = 10;
    // Pixel size of the texts that give none.
    int textSize = 12;
    // The row's whole height, padding included.
    int height = 40;
    // A thin line under every row but the last, inset by these margins.
    bool separators = true;
    QMargins separatorInset = QMargins(0, 0, 0, 0);
};

// A place of a row that acts (a button, a badge with an action) or shows a tooltip.
struct RowTarget
{
    QRect rect;
    QString action;
    QString toolTip;
};

struct RowGeometry
{
    QList<QRect> cells;
    QList<RowTarget> actions;
    QList<RowTarget> tips;
};

// Lays the row's cells out in `rect` (the row's whole rectangle) and paints them when `painter` is
// given; `hover` is where the pointer stands, for the button under it. `font` is the list's.
// `ground` is the opaque colour that fills the row's rectangle when it is painted, when it is one
// colour with nothing drawn on it yet: the row's badges are then drawn from pictures kept of them
// on that colour, which give the same pixels.
RowGeometry layoutRow(QPainter *painter, const QRect &rect, const RowCells &cells, const RowStyle &style,
                      const QFont &font, std::optional<QPoint> hover = std::nullopt,
                      std::optional<QColor> ground = std::nullopt);

// Empties the calling thread's caches of shaped texts, badge backs and icons. Each thread that
// paints rows keeps its own (what a thread shapes holds font engines of that thread); a thread
// other than the GUI thread calls this before it ends, on itself, while its font engines stand. The
// GUI thread's are emptied when the application goes.
void releaseRowPainterCaches();

// `font` at `pixels` and `weight`.
QFont sizedFont(QFont font, int pixels, QFont::Weight weight = QFont::Normal);

// Fills a rectangle with rounded corners, and draws its outline 1 px wide in `border` when given
// (the painter keeps that pen).
void roundedFill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
                 const std::optional<QColor> &border = std::nullopt);

// The height that `lines` lines of text of `size` pixels take in `font`, with the row's padding:
// a list's row height.
int rowHeightFor(const QFont &font, int size, int lines, const QMargins &padding);

} // namespace quelmo
