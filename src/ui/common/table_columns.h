#pragma once

// The columns of a table-like list, shared by its header and its painted rows so that they line
// up: each column takes its share of the width, but never less than its minimum, so that what a
// column must show whole (a reference, an amount, its title's longest word) always fits.

#include <QFont>
#include <QList>
#include <QRect>
#include <QStringList>

namespace quelmo {

struct ListColumn
{
    int share = 1;
    int minimumWidth = 0;
};

// The columns of `count` equal shares.
QList<ListColumn> equalColumns(int count);

// The width that `samples` need on one line in `font`: a column's minimum for texts that are
// never shortened (written in their widest form: "00-WWWW-0", "99999999 FCFA").
int widthOf(const QFont &font, const QStringList &samples);
// The width of the longest word of the texts in `font`: what a text that may wrap needs.
int longestWordWidth(const QFont &font, const QStringList &texts);

// The cells of a row in `area`, `spacing` apart: each column its share of the width left once the
// columns held at their minimum are served (shares of the same kind as QBoxLayout's stretch). When
// the minimums alone are wider than the area, every column gets its minimum and the last ones
// reach beyond it.
QList<QRect> columnRects(const QList<ListColumn> &columns, const QRect &area, int spacing);

} // namespace quelmo
