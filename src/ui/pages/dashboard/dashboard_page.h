#pragma once

#include "data/models/reservation_model.h"
#include "ui/pages/dashboard/tasks_card.h"
#include "platform/state/providers.h"

#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace quelmo {

class ArrivalsCard;
class DeparturesCard;
class OccupancyRateCard;
class RevenueCard;
class RoomAvailabilityCard;
class SummaryCard;

// The page-local reservation filter: the dashboard owns it, its reservation list reads and
// replaces it.
using ReservationFilterProvider = state::StateProvider<ReservationFilter>;

// Builds the reservation list shown on the dashboard, without its date filters, over the page's
// filter provider (which outlives the list).
using ReservationListFactory = std::function<QWidget *(const ReservationFilterProvider &filterProvider)>;

struct DashboardOptions
{
    // Null: the reservation list of the reception, without its date filters.
    ReservationListFactory reservationList{};
    // Null: the tasks card's add button does nothing.
    TaskFormOpener openTaskForm{};
};

// "/home": today's banner, the revenue and occupancy charts, today's arrivals and departures, the
// latest reservations (at most 10), the rooms' availability and the tasks to do, in two scrolling
// columns; a round button at the bottom right opens the reservation form.
//     factories.pages.insert(u"/home"_s, [](QWidget *parent) { return new DashboardPage({}, parent); });
class DashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardPage)

public:
    explicit DashboardPage(DashboardOptions options = {}, QWidget *parent = nullptr);
    ~DashboardPage() override;

    // The filter of the embedded reservation list; at first only its limit, 10.
    const ReservationFilterProvider &filterProvider() const { return *m_filterProvider; }
    // The container that holds the reservation list (400 px high).
    QWidget *reservationListSlot() const { return m_listSlot; }
    QToolButton *addButton() const { return m_add; }

    SummaryCard *summaryCard() const { return m_summary; }
    RevenueCard *revenueCard() const { return m_revenue; }
    OccupancyRateCard *occupancyRateCard() const { return m_occupancy; }
    ArrivalsCard *arrivalsCard() const { return m_arrivals; }
    DeparturesCard *departuresCard() const { return m_departures; }
    RoomAvailabilityCard *roomAvailabilityCard() const { return m_rooms; }
    TasksCard *tasksCard() const { return m_tasks; }

    // Makes every card follow the current day, week and year (called at each midnight).
    void refreshDay();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAddButton();

    std::unique_ptr<ReservationFilterProvider> m_filterProvider;
    SummaryCard *m_summary;
    RevenueCard *m_revenue;
    OccupancyRateCard *m_occupancy;
    ArrivalsCard *m_arrivals;
    DeparturesCard *m_departures;
    QWidget *m_listSlot;
    RoomAvailabilityCard *m_rooms;
    TasksCard *m_tasks;
    QWidget *m_rightColumn; // the right column's scroll area and, below it, the button's room
    QWidget *m_addRoom;
    QToolButton *m_add;
};

} // namespace quelmo
