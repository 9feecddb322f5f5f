#include "ui/common/table_columns.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quelmo {

QList<ListColumn> equalColumns(int count)
{
    return QList<ListColumn>(count, ListColumn{});
}

int widthOf(const QFont &font, const QStringList &samples)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &sample : samples)
        width = std::max(width, metrics.horizontalAdvance(sample));
    // One pixel for the rounding of fractional advances.
    return width + 1;
}

int longestWordWidth(const QFont &font, const QStringList &texts)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString &text : texts)
        words += text.split(spaces, Qt::SkipEmptyParts);
    return widthOf(font, words);
}

QList<QRect> columnRects(const QList<ListColumn> &columns, const QRect &area, int spacing)
{
    const qsizetype count = columns.size();
    QList<QRect> rects;
    if (count == 0)
        return rects;
    const int available = std::max(0, area.width() - spacing * int(count - 1));
    std::vector<int> widths(size_t(count), 0);
    std::vector<bool> held(size_t(count), false);
    // Hold at their minimum the columns whose share falls short of it, and share out the rest
    // again, until every free column's share is at least its minimum.
    for (;;) {
        int free = available;
        int shares = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (held[size_t(i)])
                free -= columns[i].minimumWidth;
            else
                shares += std::max(0, columns[i].share);
        }
        bool changed = false;
        int given = 0;
        qsizetype lastFree = -1;
        for (qsizetype i = 0; i < count; ++i) {
            if (held[size_t(i)]) {
                widths[size_t(i)] = columns[i].minimumWidth;
                continue;
            }
            const int width = shares > 0 ? std::max(0, free) * std::max(0, columns[i].share) / shares : 0;
            widths[size_t(i)] = width;
            given += width;
            lastFree = i;
            if (width < columns[i].minimumWidth) {
                held[size_t(i)] = true;
                changed = true;
            }
        }
        if (!changed) {
            // The pixels lost to rounding go to the last free column.
            if (lastFree >= 0)
                widths[size_t(lastFree)] += std::max(0, free) - given;
            break;
        }
    }
    int x = area.left();
    for (qsizetype i = 0; i < count; ++i) {
        rects.append(QRect(x, area.top(), widths[size_t(i)], area.height()));
        x += widths[size_t(i)] + spacing;
    }
    return rects;
}

} // namespace quelmo
