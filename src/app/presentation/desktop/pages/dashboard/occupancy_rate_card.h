#pragma once

#include "app/presentation/desktop/pages/dashboard/dashboard_widgets.h"
#include "app/presentation/desktop/pages/dashboard/dashboard_series.h"

class QBarSet;
class QCategoryAxis;
class QChart;
class QStackedBarSeries;
class QValueAxis;

namespace quelmo {

class BottomLabels;
class ViewSwitch;

// The dashboard's occupancy: one bar per day of the current week (stays in house against the
// hotel's N rooms) or per month of the current year (room-nights scaled to 30 days, against
// 30 × N), occupied from the bottom in one colour and free to the top in the other.
//     row->addWidget(new OccupancyRateCard(blue, Qt::white), 1);
class OccupancyRateCard final : public CardFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OccupancyRateCard)

public:
    OccupancyRateCard(const QColor &occupiedColor, const QColor &freeColor, QWidget *parent = nullptr);

    ChartView view() const;
    void setView(ChartView view);
    ViewSwitch *viewSwitch() const { return m_switch; }

    // Follows the periods of the current week and year again (after midnight).
    void rebind();

    // What is drawn: the bars in order, the top of the scale (the rooms' capacity), and the
    // values where grid lines stand.
    QList<OccupancyBar> bars() const { return m_bars; }
    int top() const { return m_top; }
    QList<double> gridValues() const;
    QChart *chart() const { return m_chart; }
    QStringList bottomLabelsShown() const;

private:
    void refresh();

    ViewSwitch *m_switch;
    QChart *m_chart;
    QStackedBarSeries *m_series;
    QBarSet *m_occupied;
    QBarSet *m_free;
    QCategoryAxis *m_xAxis;
    QCategoryAxis *m_labelsAxis;
    QCategoryAxis *m_gridAxis;
    BottomLabels *m_bottomLabels;
    QObject *m_watches = nullptr;
    Period m_week;
    Period m_year;
    QList<OccupancyBar> m_bars;
    int m_top = 0;
};

} // namespace quelmo
