/*
 * Checks the pure functions behind the dashboard charts with fixed inputs and expected outputs.
 * The functions covered are the stripe split of a stacked bar, the occupancy bars and their top,
 * the revenue points and their top, and the axis top and label steps. Each bar or point is placed
 * at a zero-based index: the day of the week in the week view, the month of the year in the month
 * view.
 */
#include "ui/pages/dashboard/dashboard_series.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// The week cases start on Monday 29 June 2026, so 1 July falls at index 2 and 5 July at index 6.
QDateTime noon(int month, int day)
{
    return QDateTime(QDate(2026, month, day), QTime(12, 0));
}

TEST(StackedBarStripes, ShareTheWidthInProportionAndFloorEachValue)
{
    struct Case
    {
        QList<int> values;
        int width;
        QList<int> stripes;
    };
    // By the existing comments each stripe is 3 px wide. For example, 300 px holds 100 stripes,
    // and sharing them 2:1:7 gives 20, 10 and 70. With 100 px, 33 stripes fit, which gives 11 for
    // each value.
    const QList<Case> cases{
        {{2, 1, 7}, 300, {20, 10, 70}}, // 300 px in all
        {{1, 1, 1}, 100, {11, 11, 11}}, // 99 px, 1 px left free
        {{0, 0, 12}, 90, {0, 0, 30}},   // nothing booked: one grey run over the whole width
        {{0, 0, 0}, 300, {0, 0, 0}},    // no room at all: nothing drawn
        {{1, 0, 0}, 0, {0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stripeCounts(c.values, c.width), c.stripes) << c.width;
}

TEST(OccupancyChart, BarsStackOccupiedUnderFreeUpToTheRoomsCapacity)
{
    EXPECT_EQ(occupancyTop(12, ChartView::week), 12);
    // In the month view the top is the capacity times 30: 12 rooms give 360.
    EXPECT_EQ(occupancyTop(12, ChartView::month), 360);
    EXPECT_EQ(occupancyTop(0, ChartView::month), 0);

    const OccupancyMap week{{noon(6, 29), 0}, {noon(7, 1), 5}, {noon(7, 5), 15}};
    // Wednesday 5 of 12; Sunday's 15 stays (rooms since removed) fill the bar and no more.
    EXPECT_EQ(occupancyBars(week, 12, ChartView::week),
              (QList<OccupancyBar>{{0, 0, 12}, {2, 5, 7}, {6, 12, 0}}));
    // No room: every bar is empty.
    EXPECT_EQ(occupancyBars(week, 0, ChartView::week),
              (QList<OccupancyBar>{{0, 0, 0}, {2, 0, 0}, {6, 0, 0}}));
    const OccupancyMap year{{QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 40},
                            {QDateTime(QDate(2026, 12, 1), QTime(0, 0)), 0}};
    // The free part of a month bar is the month capacity less the occupied part: 360 − 40 = 320.
    EXPECT_EQ(occupancyBars(year, 360, ChartView::month), (QList<OccupancyBar>{{0, 40, 320}, {11, 0, 360}}));
}

TEST(RevenueChart, PointsFollowTheDaysAndTheTopStandsAboveTheBestPeriod)
{
    QList<RevenueEntry> week;
    for (int day = 0; day < 7; ++day)
        week.append({QDateTime(QDate(2026, 6, 29).addDays(day), QTime(0, 0)), day == 0   ? 1200.0
                                                                              : day == 2 ? 300.0
                                                                                         : 0});
    const QList<QPointF> points = revenuePoints(week, ChartView::week);
    EXPECT_EQ(points, (QList<QPointF>{{0, 1200}, {1, 0}, {2, 300}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
    // The top is 10% above the greater of the best period and the highest point: 1200 × 1.1 =
    // 1320.
    EXPECT_DOUBLE_EQ(revenueTop(1200.0, points), 1320.0);
    // The best period read before a newer payment: the line still fits under the top.
    EXPECT_DOUBLE_EQ(revenueTop(1000.0, points), 1320.0);
    EXPECT_DOUBLE_EQ(revenueTop(std::nullopt, {}), 0.0);

    const QList<RevenueEntry> march{{QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 450.5}};
    EXPECT_EQ(revenuePoints(march, ChartView::month), (QList<QPointF>{{2, 450.5}}));
}

TEST(ChartAxes, AnEmptyChartKeepsAScaleAndLabelsStepByRoundNumbers)
{
    // An empty chart still gets a top of 10.
    EXPECT_DOUBLE_EQ(axisTop(0), 10.0);
    EXPECT_DOUBLE_EQ(axisTop(1320), 1320.0);
    struct Case
    {
        double top;
        bool whole;
        double interval;
    };
    // With whole set, a top of 0.5 steps by 1 instead of 0.1.
    const QList<Case> cases{{12, true, 5},     {360, true, 100}, {3, true, 1}, {1320, false, 500},
                            {0.5, false, 0.1}, {0.5, true, 1},   {10, true, 2}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(labelInterval(c.top, c.whole), c.interval) << c.top;
    EXPECT_EQ(labelValues(12, 5), (QList<double>{0, 5, 10}));
    EXPECT_EQ(labelValues(10, 2), (QList<double>{0, 2, 4, 6, 8, 10}));
}

} // namespace
} // namespace quelmo
