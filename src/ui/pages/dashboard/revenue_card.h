#pragma once

#include "ui/pages/dashboard/dashboard_widgets.h"

class QAreaSeries;
class QCategoryAxis;
class QChartView;
class QLineSeries;

namespace quelmo {

// The dashboard's takings: a line over the days of the current week (Monday first) or the months
// of the current year (January first), up to 10 % above the best day or month. Hovering a point
// shows its amount in FCFA.
//     row->addWidget(new RevenueCard, 1);
class RevenueCard final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RevenueCard)

public:
    explicit RevenueCard(QWidget *parent = nullptr);

    // What is drawn.
    QList<QPointF> points() const;
    double top() const { return m_top; }

protected:
    void watchPeriods(QObject *owner) override;
    void refresh() override;

private:
    void showTooltip(const QPointF &point, bool entered);

    QChartView *m_chartView;
    QLineSeries *m_line;
    QLineSeries *m_areaUpper;
    QLineSeries *m_areaLower;
    QAreaSeries *m_area;
    QCategoryAxis *m_yAxis;
    double m_top = 0;
};

} // namespace quelmo
