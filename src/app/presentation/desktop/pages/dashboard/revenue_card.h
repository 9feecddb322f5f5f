#pragma once

#include "app/presentation/desktop/pages/dashboard/dashboard_widgets.h"
#include "app/presentation/desktop/pages/dashboard/dashboard_series.h"

class QAreaSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;

namespace quelmo {

class BottomLabels;
class ViewSwitch;

// The dashboard's takings: a line over the days of the current week (Monday first) or the months
// of the current year (January first), up to 10 % above the best day or month. Hovering a point
// shows its amount in FCFA.
//     row->addWidget(new RevenueCard, 1);
class RevenueCard final : public CardFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueCard)

public:
    explicit RevenueCard(QWidget *parent = nullptr);

    ChartView view() const;
    void setView(ChartView view);
    ViewSwitch *viewSwitch() const { return m_switch; }

    // Follows the periods of the current week and year again (after midnight).
    void rebind();

    // What is drawn.
    QList<QPointF> points() const;
    double top() const { return m_top; }
    QChart *chart() const { return m_chart; }
    QStringList bottomLabelsShown() const;

private:
    void refresh();
    void showTooltip(const QPointF &point, bool entered);

    ViewSwitch *m_switch;
    QChart *m_chart;
    QChartView *m_chartView;
    QLineSeries *m_line;
    QLineSeries *m_areaUpper;
    QLineSeries *m_areaLower;
    QAreaSeries *m_area;
    QCategoryAxis *m_xAxis;
    QCategoryAxis *m_yAxis;
    BottomLabels *m_bottomLabels;
    QObject *m_watches = nullptr;
    Period m_week;
    Period m_year;
    double m_top = 0;
};

} // namespace quelmo
