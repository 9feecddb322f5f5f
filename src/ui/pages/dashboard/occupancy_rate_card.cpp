/*
 * Draws the occupancy card as a stacked bar chart with one occupied set and one free set per day
 * or month. The constructor builds the series, two left-hand category axes (one with visible
 * labels, one hidden that only carries grid lines) and a chart view that ignores the pointer, then
 * calls rebind. watchPeriods stores tonight's period and subscribes to its room counts and to the
 * rate figures of the shown view, and each change calls refresh. refresh reads those same
 * providers, sets the scale's top from the room count, spreads the bars over the groups and
 * rebuilds both axes. m_tonight must be set in watchPeriods before refresh reads it.
 */
#include "ui/pages/dashboard/occupancy_rate_card.h"

#include "ui/pages/dashboard/dashboard_widgets.h"
#include "state/providers/app_container.h"
#include "state/providers/room_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/helpers.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>

#include <cmath>

namespace quelmo {

namespace {

// The positions 0, 1, 2... as text: unique labels for an axis that shows none.
QStringList numbered(const QList<double> &values)
{
    QStringList labels;
    // QCategoryAxis refuses a label it already holds, so each grid value is given its own text.
    for (const double value : values)
        labels.append(formatDecimal(value));
    return labels;
}

} // namespace

OccupancyRateCard::OccupancyRateCard(const QColor &occupiedColor, const QColor &freeColor, QWidget *parent)
    : ChartCard(AppLocalizations::of().pick(u"Taux d'occupation", u"Occupancy rate"), parent)
    , m_series(new QStackedBarSeries)
    , m_occupied(new QBarSet(QStringLiteral("occupied")))
    , m_free(new QBarSet(QStringLiteral("free")))
{
    setObjectName(QStringLiteral("occupancyRateCard"));
    // With no pen, the occupied and free parts of a bar meet without an outline between them.
    for (QBarSet *set : {m_occupied, m_free})
        set->setPen(Qt::NoPen);
    m_occupied->setColor(occupiedColor);
    m_free->setColor(freeColor);
    // The first set appended is stacked lowest, so occupied sits under free.
    m_series->append(m_occupied);
    m_series->append(m_free);
    m_chart->addSeries(m_series);

    m_labelsAxis = valueLabelsAxis(m_chart, Qt::AlignLeft);
    // Grid lines only at the label values that are multiples of 10: a second axis of their own.
    m_gridAxis = valueLabelsAxis(m_chart, Qt::AlignLeft);
    m_gridAxis->setLabelsVisible(false);
    m_gridAxis->setGridLineVisible(true);
    m_gridAxis->setGridLinePen(QPen(UIData::withOpacity(UIData::colors().border, 0.4), 1));
    // Both value axes are attached to the same series and get the same 0 to top range in refresh,
    // so the hidden axis's grid lines fall on the visible labels.
    m_series->attachAxis(m_xAxis);
    m_series->attachAxis(m_labelsAxis);
    m_series->attachAxis(m_gridAxis);

    QChartView *chartView = addChartView();
    // Touch is off: no tooltip, no reaction to the pointer.
    chartView->setInteractive(false);
    // Mouse events pass through the view to the widgets beneath it.
    chartView->setAttribute(Qt::WA_TransparentForMouseEvents);
    rebind();
}

void OccupancyRateCard::watchPeriods(QObject *owner)
{
    const state::Container &container = appContainer();
    const auto onChange = [this] { refresh(); };
    // The rooms counted by SQL, in the query the availability card shares: none is read for a
    // number.
    m_tonight = roomsTonight();
    container.watch(roomCountsProvider(m_tonight), owner, onChange);
    // The shown view's figures only: the year's are read when the month view is chosen.
    if (view() == ChartView::week)
        container.watch(dailyOccupancyRateProvider(week()), owner, onChange);
    else
        container.watch(monthlyOccupancyRateProvider(year()), owner, onChange);
}

QList<double> OccupancyRateCard::gridValues() const
{
    QList<double> values;
    // Reads the values back from the grid axis itself, so tests see what the axis holds.
    for (const QString &label : m_gridAxis->categoriesLabels())
        values.append(m_gridAxis->endValue(label));
    return values;
}

void OccupancyRateCard::refresh()
{
    const ChartView shown = view();
    const state::Container &container = appContainer();
    const auto rooms = container.read(roomCountsProvider(m_tonight));
    // While the room count loads or has failed, the top is worked out from 0 rooms.
    m_top = occupancyTop(int(roomCountOf(rooms, RoomCount::all).value_or(0)), shown);
    const std::optional<OccupancyMap> counts = shown == ChartView::week
                                                   ? container.read(dailyOccupancyRateProvider(week()))
                                                   : container.read(monthlyOccupancyRateProvider(year()));
    // No figures yet means no bars at all.
    m_bars = counts ? occupancyBars(*counts, m_top, shown) : QList<OccupancyBar>();

    const QStringList groups = bottomLabels(shown);
    // Each group starts at zero; a bar whose x is outside the groups is dropped, and a later bar
    // with the same x overwrites an earlier one.
    QList<qreal> occupied(groups.size(), 0);
    QList<qreal> free(groups.size(), 0);
    for (const OccupancyBar &bar : m_bars) {
        if (bar.x < 0 || bar.x >= groups.size())
            continue;
        occupied[bar.x] = bar.occupied;
        free[bar.x] = bar.free;
    }
    m_occupied->remove(0, m_occupied->count());
    m_free->remove(0, m_free->count());
    // With no bars the sets stay empty, so no row of zero-height bars is drawn.
    if (!m_bars.isEmpty()) {
        m_occupied->append(occupied);
        m_free->append(free);
    }

    const BarGeometry geometry = barGeometry(shown);
    m_series->setBarWidth(geometry.barShare);
    // Centres the label range on the groups, for example 7 groups give middle 3, and 8 slots give
    // the range -1 to 7.
    const double middle = (groups.size() - 1) / 2.0;
    m_bottomLabels->show(shown, middle - geometry.slots / 2, middle + geometry.slots / 2);

    const double top = axisTop(m_top);
    const QList<double> values = labelValues(top, labelInterval(top, true));
    QStringList labels;
    QList<double> grid;
    for (const double value : values) {
        labels.append(QString::number(qRound64(value)));
        // Exact comparison works because label values are whole numbers; for example labels 0, 5,
        // 10, 15, 20 put grid lines at 0, 10 and 20.
        if (std::fmod(value, 10.0) == 0)
            grid.append(value);
    }
    setAxisLabels(m_labelsAxis, labels, values, 0, top);
    setAxisLabels(m_gridAxis, numbered(grid), grid, 0, top);
}

} // namespace quelmo
