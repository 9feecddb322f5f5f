/*
 * Draws the revenue chart: a header with the title and a ViewSwitch, then a line over a gradient
 * fill that share the same points. rebind records the current week and year periods and watches
 * four providers, the best value and the series for each period, and every change calls refresh,
 * as does choosing a view on the switch. refresh reads only the shown view's best value and
 * series, derives the scale's top, replaces the points of the line, the fill's top and its zero
 * floor, and rebuilds the bottom and left labels. Hovering the line or the fill shows the nearest
 * point's amount.
 */
#include "app/presentation/desktop/pages/dashboard/revenue_card.h"

#include "app/presentation/desktop/pages/dashboard/dashboard_widgets.h"
#include "app/providers/app_container.h"
#include "core/ui_data.h"
#include "utils/helpers.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLinearGradient>
#include <QToolTip>

#include <cmath>

namespace quelmo {

namespace {

// Shorthand for UIData::withOpacity, used for the fill's lower gradient stop and the border and
// grid pens.
QColor faded(const QColor &color, qreal opacity)
{
    return UIData::withOpacity(color, opacity);
}

// A series' points for the chart, or none while the series has no value (or cannot be read).
template<class P>
QList<QPointF> seriesPoints(const P &provider, ChartView view)
{
    // Any exception, from the read or from revenuePoints, gives no points, so refresh draws an
    // empty line instead of letting the exception escape.
    try {
        const std::optional<QList<RevenueEntry>> entries = appContainer().read(provider);
        return entries ? revenuePoints(*entries, view) : QList<QPointF>();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

RevenueCard::RevenueCard(QWidget *parent)
    : CardFrame(UIData::withOpacity(QColor(0xEE, 0xF3, 0xF9), 0.5), parent)
    , m_switch(new ViewSwitch)
    , m_chart(new QChart)
    , m_line(new QLineSeries)
    , m_areaUpper(new QLineSeries)
    , m_areaLower(new QLineSeries)
{
    setObjectName(QStringLiteral("revenueCard"));
    const UIData::Colors &colors = UIData::colors();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(cardTitle(QStringLiteral("Revenue"), QFont::DemiBold));
    header->addStretch(1);
    header->addWidget(m_switch);
    column()->addLayout(header);
    column()->addSpacing(20);
    column()->addStretch(1);

    // The fill lies between m_areaUpper and m_areaLower; refresh gives the upper edge the line's
    // points and the lower edge y = 0 at the same x values, so the fill runs from the curve down
    // to zero.
    m_area = new QAreaSeries(m_areaUpper, m_areaLower);
    // In ObjectBoundingMode the gradient's 0 and 1 are the top and bottom of the fill itself:
    // light blue down to 60 % of its height, fading to 40 % opaque white at 90 %.
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.6, QColor(0xD0, 0xE6, 0xFF));
    gradient.setColorAt(0.9, faded(Qt::white, 0.4));
    m_area->setBrush(gradient);
    m_area->setPen(Qt::NoPen);
    QPen linePen(colors.primary, 1);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    m_line->setPen(linePen);
    // The fill is added before the line, so the line is painted over it.
    m_chart->addSeries(m_area);
    m_chart->addSeries(m_line);

    m_xAxis = valueLabelsAxis(m_chart, Qt::AlignBottom);
    // The chart's only border: a line along the bottom.
    m_xAxis->setLineVisible(true);
    m_xAxis->setLinePen(QPen(faded(colors.border, 0.4), 1));
    m_bottomLabels = new BottomLabels(m_chart, m_xAxis);
    m_yAxis = valueLabelsAxis(m_chart, Qt::AlignLeft);
    m_yAxis->setGridLineVisible(true);
    m_yAxis->setGridLinePen(QPen(faded(colors.border, 0.4), 1));
    // Both series are attached to both axes here, after addSeries, because a series must be in the
    // chart before it can take an axis.
    for (QAbstractSeries *series : m_chart->series()) {
        series->attachAxis(m_xAxis);
        series->attachAxis(m_yAxis);
    }
    m_chartView = dashboardChartView(m_chart);
    m_chartView->setFixedHeight(200);
    // Mouse tracking lets the series report hover without a button pressed.
    m_chartView->setMouseTracking(true);
    // The line and the fill both report hover, so pointing anywhere under the curve shows the
    // tooltip.
    connect(m_line, &QLineSeries::hovered, this, &RevenueCard::showTooltip);
    connect(m_area, &QAreaSeries::hovered, this, &RevenueCard::showTooltip);
    addWidget(m_chartView);

    // Switching the view only redraws; the watches set up by rebind already cover both views.
    connect(m_switch, &ViewSwitch::viewChosen, this, &RevenueCard::refresh);
    // Called last, so the first draw finds every widget built above.
    rebind();
}

ChartView RevenueCard::view() const
{
    return m_switch->view();
}

void RevenueCard::setView(ChartView view)
{
    m_switch->setView(view);
}

void RevenueCard::rebind()
{
    // Each rebind starts a new owner object for the watches and deletes the previous one along
    // with everything parented to it.
    delete m_watches;
    m_watches = new QObject(this);
    m_week = getCurrentWeek();
    m_year = getCurrentMonth();
    const state::Container &container = appContainer();
    const auto onChange = [this] { refresh(); };
    // Both series are followed whichever view shows, so switching draws at once.
    container.watch(weeklyMaxRevenueProvider(m_week), m_watches, onChange);
    container.watch(monthlyMaxRevenueProvider(m_year), m_watches, onChange);
    container.watch(weeklyRevenusProvider(m_week), m_watches, onChange);
    container.watch(monthlyRevenusProvider(m_year), m_watches, onChange);
    // Draws from the current values at once rather than waiting for a change.
    refresh();
}

QStringList RevenueCard::bottomLabelsShown() const
{
    return m_bottomLabels->shown();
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
        shown == ChartView::week ? container.read(weeklyMaxRevenueProvider(m_week))
                                 : container.read(monthlyMaxRevenueProvider(m_year));
    const QList<QPointF> spots = shown == ChartView::week
                                     ? seriesPoints(weeklyRevenusProvider(m_week), shown)
                                     : seriesPoints(monthlyRevenusProvider(m_year), shown);
    const std::optional<double> *bestValue = best.valueOrNull();
    // The best value counts only when it is loaded without an error; otherwise revenueTop gets
    // nothing besides the points.
    m_top = revenueTop(bestValue && !best.hasError() ? *bestValue : std::nullopt, spots);

    m_line->replace(spots);
    m_areaUpper->replace(spots);
    // One floor point per spot at the same x: spots (0, 120) and (1, 80) give the floor (0, 0) and
    // (1, 0).
    QList<QPointF> floor;
    for (const QPointF &spot : spots)
        floor.append(QPointF(spot.x(), 0));
    m_areaLower->replace(floor);

    // With n bottom labels for the view, the labels span x from 0 to n − 1.
    m_bottomLabels->show(shown, 0, double(bottomLabels(shown).size() - 1));

    const double top = axisTop(m_top);
    const QList<double> values = labelValues(top, labelInterval(top, false));
    QStringList labels;
    // Each grid value becomes a price label, or an empty text when formatPrice gives none; the
    // axis runs from 0 to the rounded top.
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
    // The tooltip works from the line's own points, since a hover on the fill can report any point
    // inside it.
    const QList<QPointF> spots = m_line->points();
    if (spots.isEmpty())
        return;
    // The point nearest to the pointer.
    const QPointF *nearest = &spots.front();
    // The comparison is strict, so of two equally near points the first wins: a pointer at x 2.5
    // picks the point at 2, not 3.
    for (const QPointF &spot : spots)
        if (std::abs(spot.x() - point.x()) < std::abs(nearest->x() - point.x()))
            nearest = &spot;
    QToolTip::showText(QCursor::pos(),
                       formatPrice(nearest->y()).value_or(QString()) + QStringLiteral(" FCFA"), m_chartView);
}

} // namespace quelmo
