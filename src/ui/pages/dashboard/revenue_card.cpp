/*
 * Draws the revenue card as a line over the week's days or the year's months, with a gradient area
 * filled down to zero. The area is bounded by two helper line series: the points themselves and
 * the same x values at y 0. watchPeriods watches the best value and the series for the shown view
 * only, and each change calls refresh. refresh reads both, sets the top of the scale, replaces all
 * three point lists and rebuilds the left-hand labels. Hovering the line or the area shows the
 * amount of the point nearest to the pointer along x.
 */
#include "ui/pages/dashboard/revenue_card.h"

#include "ui/pages/dashboard/dashboard_widgets.h"
#include "state/providers/app_container.h"
#include "base/ui_data.h"
#include "base/helpers.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QLinearGradient>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace quelmo {

namespace {

QColor faded(const QColor &color, qreal opacity)
{
    return UIData::withOpacity(color, opacity);
}

// A series' points for the chart, or none while the series has no value (or cannot be read).
template<class P>
QList<QPointF> seriesPoints(const P &provider, ChartView view)
{
    // A failing read throws; any std::exception gives an empty chart instead of breaking refresh.
    try {
        const std::optional<QList<RevenueEntry>> entries = appContainer().read(provider);
        return entries ? revenuePoints(*entries, view) : QList<QPointF>();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

RevenueCard::RevenueCard(QWidget *parent)
    : ChartCard(QStringLiteral("Revenue"), parent)
    , m_line(new QLineSeries)
    , m_areaUpper(new QLineSeries)
    , m_areaLower(new QLineSeries)
{
    setObjectName(QStringLiteral("revenueCard"));
    const UIData::Colors &colors = UIData::colors();
    // Pushes the chart down when the dashboard stretches the card to its neighbour's height.
    column()->addStretch(1);

    // The area lies between the upper series (the points) and the lower series (the same x values
    // at 0).
    m_area = new QAreaSeries(m_areaUpper, m_areaLower);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    // In bounding-box mode 0 and 1 are the area's own top and bottom, so the colour stops at 0.6
    // and 0.9 follow the area's height.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.6, QColor(0xD0, 0xE6, 0xFF));
    gradient.setColorAt(0.9, faded(Qt::white, 0.4));
    m_area->setBrush(gradient);
    m_area->setPen(Qt::NoPen);
    QPen linePen(colors.primary, 1);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    m_line->setPen(linePen);
    m_chart->addSeries(m_area);
    m_chart->addSeries(m_line);

    // The chart's only border: a line along the bottom.
    m_xAxis->setLineVisible(true);
    m_xAxis->setLinePen(QPen(faded(colors.border, 0.4), 1));
    m_yAxis = valueLabelsAxis(m_chart, Qt::AlignLeft);
    m_yAxis->setGridLineVisible(true);
    m_yAxis->setGridLinePen(QPen(faded(colors.border, 0.4), 1));
    // Only the area and the line are in the chart; the two helper series that bound the area are
    // not attached.
    for (QAbstractSeries *series : m_chart->series()) {
        series->attachAxis(m_xAxis);
        series->attachAxis(m_yAxis);
    }
    m_chartView = addChartView();
    m_chartView->setMouseTracking(true);
    connect(m_line, &QLineSeries::hovered, this, &RevenueCard::showTooltip);
    // Both series lead to the same tooltip, so hovering the filled area works like hovering the
    // line.
    connect(m_area, &QAreaSeries::hovered, this, &RevenueCard::showTooltip);
    rebind();
}

void RevenueCard::watchPeriods(QObject *owner)
{
    const state::Container &container = appContainer();
    const auto onChange = [this] { refresh(); };
    // The shown view's figures only: the year's are read when the month view is chosen.
    if (view() == ChartView::week) {
        container.watch(weeklyMaxRevenueProvider(week()), owner, onChange);
        container.watch(weeklyRevenusProvider(week()), owner, onChange);
    } else {
        container.watch(monthlyMaxRevenueProvider(year()), owner, onChange);
        container.watch(monthlyRevenusProvider(year()), owner, onChange);
    }
}

QList<QPointF> RevenueCard::points() const
{
    return m_line->points();
}

void RevenueCard::refresh()
{
    const ChartView shown = view();
    const state::Container &container = appContainer();
    const state::AsyncValue<std::optional<double>> best =
        shown == ChartView::week ? container.read(weeklyMaxRevenueProvider(week()))
                                 : container.read(monthlyMaxRevenueProvider(year()));
    const QList<QPointF> spots = shown == ChartView::week
                                     ? seriesPoints(weeklyRevenusProvider(week()), shown)
                                     : seriesPoints(monthlyRevenusProvider(year()), shown);
    const std::optional<double> *bestValue = best.valueOrNull();
    // The best value is used only when it is present and not an error; otherwise revenueTop gets
    // nullopt along with the points.
    m_top = revenueTop(bestValue && !best.hasError() ? *bestValue : std::nullopt, spots);

    m_line->replace(spots);
    m_areaUpper->replace(spots);
    QList<QPointF> floor;
    // For example, points (0, 1200) and (1, 800) give the floor (0, 0) and (1, 0).
    for (const QPointF &spot : spots)
        floor.append(QPointF(spot.x(), 0));
    m_areaLower->replace(floor);

    // The x range runs from the first label to the last, for example 0 to 6 for 7 labels.
    m_bottomLabels->show(shown, 0, double(bottomLabels(shown).size() - 1));

    const double top = axisTop(m_top);
    const QList<double> values = labelValues(top, labelInterval(top, false));
    QStringList labels;
    for (const double value : values)
        labels.append(formatPrice(value).value_or(QString()));
    setAxisLabels(m_yAxis, labels, values, 0, top);
}

void RevenueCard::showTooltip(const QPointF &point, bool entered)
{
    if (!entered) {
        QToolTip::hideText();
        return;
    }
    const QList<QPointF> spots = m_line->points();
    if (spots.isEmpty())
        return;
    // The point nearest to the pointer.
    const QPointF *nearest = &spots.front();
    for (const QPointF &spot : spots)
        if (std::abs(spot.x() - point.x()) < std::abs(nearest->x() - point.x()))
            nearest = &spot;
    // The tooltip appears at the cursor rather than at the point.
    QToolTip::showText(QCursor::pos(),
                       fcfaText(nearest->y()), m_chartView);
}

} // namespace quelmo
