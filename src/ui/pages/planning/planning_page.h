#pragma once

// The screen of "/planning": the toolbar (PlanningHeader) over a timeline of the month with one
// row per room that has a reservation of the loaded period, and one tile per such reservation. Only
// the month shown is read (its rows and its stays), whatever the length of the period. Tapping a
// tile hands the reservation to the page's "open reservation" action (the reservation detail dialog).

#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace quelmo {

class PlanningHeader;
class PlanningTimeline;

class PlanningPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanningPage)

public:
    // Opens the detail of the tapped reservation over `parent` (the page). The reservation is the
    // tile's copy; the dialog reads the stored one by its id.
    using OpenReservation = std::function<void(QWidget *parent, const ReservationModel &reservation)>;

    enum class View { loading, error, calendar };

    explicit PlanningPage(OpenReservation openReservation = {}, QWidget *parent = nullptr);

    void setOpenReservation(OpenReservation openReservation);

    // The period chosen: from today at 12:00 with no end at first, then the toolbar's dates.
    Period period() const { return Period{.from = m_from, .to = m_to}; }
    // The period the reservations are loaded for: the chosen days taken whole (from the start of
    // the From day to the end of the To day).
    Period loadedPeriod() const;

    View view() const;
    PlanningHeader *header() const { return m_header; }
    PlanningTimeline *timeline() const { return m_timeline; }
    QLabel *errorLabel() const { return m_error; }

private:
    void setRange(std::optional<QDateTime> from, std::optional<QDateTime> to);
    // Shows the month of `date`, and reads that month's stays when it is another month.
    void showDate(const QDate &date);
    // The rows follow the period; the stays follow the period and the month shown.
    void watchPeriod();
    void watchMonth();
    void refresh();

    OpenReservation m_openReservation;
    std::optional<QDateTime> m_from;
    std::optional<QDateTime> m_to;
    PlanningHeader *m_header = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_error = nullptr;
    PlanningTimeline *m_timeline = nullptr;
    QDate m_shownMonth;
    state::WatchHandle<state::AsyncValue<QList<RoomModel>>> *m_roomsWatch = nullptr;
    state::WatchHandle<state::AsyncValue<QList<ReservationModel>>> *m_staysWatch = nullptr;
};

} // namespace quelmo
