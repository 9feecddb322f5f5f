#pragma once

#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "base/helpers.h"

#include <QList>
#include <QPointF>

#include <optional>

// What the dashboard's charts draw, computed from the providers' values, apart from any widget.

namespace quelmo {

// The two views of the dashboard's charts: the days of the current week, or the months of the
// current year.
enum class ChartView { week, month };

// Tonight as the dashboard's room figures count it: today at noon to tomorrow at noon, by the
// calendar (a daylight-saving change does not move it). The cards that count rooms share this
// period, and with it one query of roomCountsProvider.
Period roomsTonight();

// One point per revenue entry, in the entries' order: x is the weekday minus 1 (Monday 0) in the
// week view, the month minus 1 (January 0) in the month view; y is the amount.
QList<QPointF> revenuePoints(const QList<RevenueEntry> &entries, ChartView view);

// The top of the revenue chart: 10 % above the best period, and never below the highest point
// drawn (the best period and the series are read apart, so one may be newer than the other).
// 0 when nothing was taken.
double revenueTop(std::optional<double> bestPeriod, const QList<QPointF> &points);

// The top of the occupancy chart for N rooms: N in the week view (stays in house each day),
// 30 × N in the month view (room-nights scaled to a 30-day month).
int occupancyTop(int rooms, ChartView view);

// One bar of the occupancy chart: its group (weekday or month minus 1) and its two stacked
// segments, occupied from 0 and free up to the top. A count above the top (stays in rooms since
// removed) fills the bar and goes no further.
struct OccupancyBar
{
    int x = 0;
    int occupied = 0;
    int free = 0;
    friend bool operator==(const OccupancyBar &, const OccupancyBar &) = default;
};
QList<OccupancyBar> occupancyBars(const OccupancyMap &counts, int top, ChartView view);

// The axis's top actually drawn: the computed top, or 10 when it is 0 so that an empty chart
// still has a scale (a range from 0 to 0 has none).
double axisTop(double top);

// The step between two labels of a vertical axis from 0 to `top`: 1, 2 or 5 times a power of ten,
// the smallest giving at most five steps. Whole numbers only when `wholeNumbers` is set.
double labelInterval(double top, bool wholeNumbers);

// The values at which labels stand: 0, then every interval up to the top.
QList<double> labelValues(double top, double interval);

// How a block of bars fills its chart: each bar's share of its slot, and the slot count across
// the width (so the block is centred with the bars' spacing). Week: bars w/14 wide, w/22 apart;
// month: bars w/22 wide, w/66 apart, so twelve bars take about 0.71 of the width.
struct BarGeometry
{
    double barShare = 0;
    double slots = 0;
};
BarGeometry barGeometry(ChartView view);

// The stripes of each value of a stacked bar `width` pixels wide: floor(width / 3 × v / total);
// all zero when the total is 0 (or negative values only).
QList<int> stripeCounts(const QList<int> &values, int width);

} // namespace quelmo
