#pragma once

#include "ui/pages/dashboard/dashboard_widgets.h"

class QBarSet;
class QCategoryAxis;
class QStackedBarSeries;

namespace quelmo {

// The dashboard's occupancy: one bar per day of the current week (stays in house against the
// hotel's N rooms) or per month of the current year (room-nights scaled to 30 days, against
// 30 × N), occupied from the bottom in one colour and free to the top in the other.
//     row->addWidget(new OccupancyRateCard(blue, Qt::white), 1);
class OccupancyRateCard final : public ChartCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OccupancyRateCard)

public:
    OccupancyRateCard(const QColor &occupiedColor, const QColor &freeColor, QWidget *parent = nullptr);

    // What is drawn: the bars in order, the top of the scale (the rooms' capacity), and the
    // values where grid lines stand.
    QList<OccupancyBar> bars() const { return m_bars; }
    int top() const { return m_top; }
    QList<double> gridValues() const;

protected:
    void watchPeriods(QObject *owner) override;
    void refresh() override;

private:
    QStackedBarSeries *m_series;
    QBarSet *m_occupied;
    QBarSet *m_free;
    QCategoryAxis *m_labelsAxis;
    QCategoryAxis *m_gridAxis;
    QList<OccupancyBar> m_bars;
    int m_top = 0;
    Period m_tonight; // whose room count gives the top
};

} // namespace quelmo
