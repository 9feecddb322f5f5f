#pragma once

#include "data/models/reservation_model.h"
#include "ui/common/row_painter.h"
#include "ui/pages/dashboard/dashboard_widgets.h"

class QLabel;

namespace quelmo {

class RecordView;
class WatchedSection;
template<class T>
class RecordRows;

// Today's arrivals or departures: the reservations whose check-in (or check-out) falls on today,
// one row each with the guest, the expected time and badges (room, then nights for an arrival or
// the payment status for a departure). The rows are painted as they show, a busy day's hundreds of
// stays included: no widget is made per row.
class TodayStaysCard : public CardFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TodayStaysCard)

public:
    enum class Kind { arrivals, departures };

    // Follows today's filter again (after midnight).
    void rebind();

    Kind kind() const { return m_kind; }
    WatchedSection *section() const { return m_section; }
    // The text shown for an empty list (null while rows or nothing else show).
    QLabel *emptyText() const { return m_empty; }
    // Each row's texts, top to bottom: the guest's name, the expected time line, then the badges'.
    QList<QStringList> rowTexts() const;
    RecordView *rowsView() const { return m_view; }

protected:
    TodayStaysCard(Kind kind, QWidget *parent);

private:
    void refresh();
    RowCells cellsOf(const ReservationModel &reservation) const;
    RowGeometry layoutStay(QPainter *painter, const QRect &rect, int row, std::optional<QPoint> hover) const;

    Kind m_kind;
    WatchedSection *m_section;
    RecordRows<ReservationModel> *m_stays;
    RecordView *m_view;
    QLabel *m_empty;
    QObject *m_watches = nullptr;
    ReservationFilter m_filter;
};

class ArrivalsCard final : public TodayStaysCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrivalsCard)

public:
    explicit ArrivalsCard(QWidget *parent = nullptr)
        : TodayStaysCard(Kind::arrivals, parent)
    {}
};

class DeparturesCard final : public TodayStaysCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeparturesCard)

public:
    explicit DeparturesCard(QWidget *parent = nullptr)
        : TodayStaysCard(Kind::departures, parent)
    {}
};

} // namespace quelmo
