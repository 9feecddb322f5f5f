#pragma once

#include "data/models/reservation_model.h"
#include "data/models/task_model.h"
#include "ui/pages/reception/reservation_list.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QWidget>

#include <array>

class QStackedWidget;

namespace quelmo {

class RoomList;
class StatsCard;
class TaskList;

// The front desk ("/reception"): five figure tiles (the reservations; today's arrivals with the
// departures as badge; the urgent tasks; all tasks; the rooms free for the coming night) over the
// list the selected tile picks. A tile is both a counter and the page's navigation: tapping it
// selects it and sets the filter of the list below.
//
// The page owns the selected tile and the two filters it hands to its lists; they live as long as
// the page, which the side menu's shell keeps while other branches show. Left open across
// midnight, the tiles count the new day, and the arrivals listed are the new day's.
class ReceptionPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceptionPage)

public:
    enum Tile { reservations, arrivals, urgencies, tasks, availableRooms, tileCount };

    explicit ReceptionPage(QWidget *parent = nullptr);
    ~ReceptionPage() override;

    StatsCard *tile(Tile which) const { return m_tiles[which]; }
    // The list under the tiles now: a ReservationList, a TaskList or a RoomList.
    QWidget *body() const;

    const ReservationFilterProvider &reservationFilter() const { return m_reservationFilter; }
    const state::StateProvider<TaskFilter> &taskFilter() const { return m_taskFilter; }

private:
    void select(Tile which);
    void showSelection(int selected);
    void refreshTile(Tile which);
    template<class P>
    void follow(Tile which, const P &provider, QObject *owner);
    // The same with the count that `count` takes from the provider's value.
    template<class P, class C>
    void follow(Tile which, const P &provider, QObject *owner, C count);
    // Watches the figures of the current day (again after midnight).
    void watchDay();

    const state::StateProvider<int> m_selected{0, state::AutoDispose};
    const ReservationFilterProvider m_reservationFilter{ReservationFilter{}, state::AutoDispose};
    const state::StateProvider<TaskFilter> m_taskFilter{TaskFilter{}, state::AutoDispose};
    // The day the figures count (today at 12:00), and the watches of its figures.
    QDateTime m_today;
    QObject *m_dayWatches = nullptr;

    std::array<StatsCard *, tileCount> m_tiles{};
    // The number of rows of each tile's list, none while it is not known (loading, failed).
    std::array<std::optional<qsizetype>, tileCount> m_counts{};
    std::optional<qsizetype> m_departures;
    QStackedWidget *m_bodies = nullptr;
    ReservationList *m_reservationList = nullptr;
    TaskList *m_taskList = nullptr;
    RoomList *m_roomList = nullptr;
};

} // namespace quelmo
