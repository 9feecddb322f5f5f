/*
 * Turns the providers' values into the numbers the dashboard's charts draw: x positions by weekday
 * or month, chart tops, label steps, bar proportions and stripe counts. The functions hold no
 * state and call none of each other. A card computes its top with revenueTop or occupancyTop and
 * passes it through axisTop; labelInterval then picks the step, and labelValues lists the labels
 * at that step. Non-finite amounts and negative counts are flattened to 0, so no NaN or negative
 * height reaches a chart.
 */
#include "ui/pages/dashboard/dashboard_series.h"

#include <algorithm>
#include <cmath>

namespace quelmo {

Period roomsTonight()
{
    return Period{.from = today(), .to = today(36)};
}

QList<QPointF> revenuePoints(const QList<RevenueEntry> &entries, ChartView view)
{
    QList<QPointF> points;
    points.reserve(entries.size());
    for (const RevenueEntry &entry : entries) {
        const QDate day = entry.date.date();
        // A Wednesday (dayOfWeek 3) gives x = 2 in the week view; a March entry gives x = 2 in the
        // month view.
        const int x = view == ChartView::week ? day.dayOfWeek() - 1 : day.month() - 1;
        points.append(QPointF(x, std::isfinite(entry.amount) ? entry.amount : 0.0));
    }
    return points;
}

double revenueTop(std::optional<double> bestPeriod, const QList<QPointF> &points)
{
    // A missing, negative or non-finite best period counts as 0. With a best of 200 and a highest
    // point of 250, the top is 250 × 1.1 = 275.
    double best = bestPeriod && std::isfinite(*bestPeriod) ? std::max(*bestPeriod, 0.0) : 0.0;
    for (const QPointF &point : points)
        best = std::max(best, point.y());
    return best * 1.1;
}

int occupancyTop(int rooms, ChartView view)
{
    // A negative room count counts as none. Twelve rooms give 12 in the week view and 360 in the
    // month view.
    const int count = std::max(rooms, 0);
    return view == ChartView::week ? count : 30 * count;
}

QList<OccupancyBar> occupancyBars(const OccupancyMap &counts, int top, ChartView view)
{
    QList<OccupancyBar> bars;
    bars.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QDate day = it.key().date();
        // With a top of 12, a count of 15 gives 12 occupied and 0 free, and a count of 5 gives 5
        // occupied and 7 free.
        const int occupied = std::clamp(it.value(), 0, std::max(top, 0));
        bars.append({.x = view == ChartView::week ? day.dayOfWeek() - 1 : day.month() - 1,
                     .occupied = occupied,
                     .free = std::max(top, 0) - occupied});
    }
    return bars;
}

double axisTop(double top)
{
    return top > 0 && std::isfinite(top) ? top : 10.0;
}

double labelInterval(double top, bool wholeNumbers)
{
    // !(top > 0) also catches NaN, which fails every comparison.
    if (!(top > 0) || !std::isfinite(top))
        return 1.0;
    // The search starts at the power of ten of top / 5. For 275 that is 10, and the tries go 10
    // (27.5 steps), 20, 50 (5.5 steps), then 100 (2.75 steps), which is returned.
    double magnitude = std::pow(10.0, std::floor(std::log10(top / 5.0)));
    if (wholeNumbers)
        magnitude = std::max(magnitude, 1.0);
    for (;;) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            // The tolerance keeps exactly five steps, such as 50 over steps of 10, from being
            // rejected by rounding.
            if (top / (factor * magnitude) <= 5.0 + 1e-9)
                return factor * magnitude;
        }
        magnitude *= 10.0;
    }
}

QList<double> labelValues(double top, double interval)
{
    QList<double> values;
    if (!(interval > 0))
        return values;
    // The top itself gets a label when it is a multiple of the interval: 10 by 2 gives 0, 2, 4, 6,
    // 8, 10. A top of 275 by 100 gives 0, 100, 200.
    for (int i = 0; i * interval <= top * (1 + 1e-9); ++i)
        values.append(i * interval);
    return values;
}

BarGeometry barGeometry(ChartView view)
{
    // In widths of the chart: the bar and the space after it make one slot.
    const double bar = view == ChartView::week ? 1.0 / 14 : 1.0 / 22;
    const double space = view == ChartView::week ? 1.0 / 22 : 1.0 / 66;
    // Week: the slot is 36/308 of the width, so the bar takes 22/36 of it and there are about 8.56
    // slots. Month: the slot is 2/33, so the bar takes 0.75 of it and there are 16.5 slots.
    return {.barShare = bar / (bar + space), .slots = 1.0 / (bar + space)};
}

QList<int> stripeCounts(const QList<int> &values, int width)
{
    // The sum is kept in 64 bits so that many large counts cannot overflow it; negative values add
    // nothing.
    qint64 total = 0;
    for (const int value : values)
        total += std::max(value, 0);
    QList<int> counts;
    counts.reserve(values.size());
    for (const int value : values) {
        if (total <= 0 || width <= 0) {
            counts.append(0);
            continue;
        }
        // floor(width / 3 × v / T), in exact integer arithmetic.
        counts.append(int(qint64(width) * std::max(value, 0) / (3 * total)));
    }
    return counts;
}

} // namespace quelmo
