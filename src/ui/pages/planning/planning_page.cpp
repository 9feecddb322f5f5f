/*
 * Builds the planning screen as a header over a stack that switches between a loading indicator,
 * an error label and the timeline. The header's range callback goes to setRange and its navigation
 * callback to showDate. Both end in watchPeriod or watchMonth, which replace the two state
 * watches: rooms keyed by the loaded period, and stays keyed by that period plus the month shown.
 * Any change reported by either watch calls refresh, which reads both handles and picks the stack
 * page. m_roomsWatch must exist before watchMonth runs, and watchPeriod makes sure of that by
 * creating it first.
 */
#include "ui/pages/planning/planning_page.h"

#include "ui/common/custom_main_container.h"
#include "ui/common/loading.h"
#include "ui/pages/planning/planning_header.h"
#include "ui/pages/planning/planning_timeline.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "base/l10n/app_localizations.h"
#include "base/ex_to_string.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace quelmo {

PlanningPage::PlanningPage(OpenReservation openReservation, QWidget *parent)
    : QWidget(parent)
    , m_openReservation(std::move(openReservation))
    , m_from(today())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new CustomMainContainer(Qt::Vertical, QMargins());
    layout->addWidget(page);

    // A new From/To range reloads everything, while navigation only moves the timeline and
    // re-reads stays when the month changes.
    m_header = new PlanningHeader(
        [this](std::optional<QDateTime> from, std::optional<QDateTime> to) { setRange(from, to); },
        [this](const QDateTime &date) { showDate(date.date()); });
    page->box()->addWidget(m_header);

    m_stack = new QStackedWidget;
    m_loading = customLoading();
    m_error = new QLabel;
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_timeline = new PlanningTimeline;
    m_timeline->showDate(m_from->date());
    // Records the timeline's starting month so that showDate can later tell whether navigation
    // left it.
    m_shownMonth = m_timeline->month();
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_timeline);
    page->box()->addWidget(m_stack, 1);

    connect(m_timeline, &PlanningTimeline::reservationTapped, this,
            [this](const ReservationModel &reservation) {
                if (m_openReservation)
                    m_openReservation(this, reservation);
            });
    // Runs last because watchMonth reads the timeline's month and refresh switches the stack, so
    // all of the widgets above must already exist.
    watchPeriod();
}

void PlanningPage::setOpenReservation(OpenReservation openReservation)
{
    m_openReservation = std::move(openReservation);
}

Period PlanningPage::loadedPeriod() const
{
    Period loaded;
    // An unset From or To leaves that end of the loaded period open.
    if (m_from)
        loaded.from = m_from->date().startOfDay();
    if (m_to)
        loaded.to = getEndDay(*m_to);
    return loaded;
}

PlanningPage::View PlanningPage::view() const
{
    if (m_stack->currentWidget() == m_timeline)
        return View::calendar;
    return m_stack->currentWidget() == m_error ? View::error : View::loading;
}

void PlanningPage::setRange(std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    m_from = std::move(from);
    m_to = std::move(to);
    // Clearing From leaves the timeline on its current month.
    if (m_from)
        m_timeline->showDate(m_from->date());
    watchPeriod();
}

void PlanningPage::showDate(const QDate &date)
{
    m_timeline->showDate(date);
    // Navigating within the same month only scrolls, and the stays watch is kept.
    if (m_timeline->month() != m_shownMonth)
        watchMonth();
}

void PlanningPage::watchPeriod()
{
    // The old handle is deleted before the new watch is made, so only the current period's rooms
    // can trigger refresh.
    delete m_roomsWatch;
    m_roomsWatch = appContainer().watch(planningRoomsProvider(loadedPeriod()), this, [this] { refresh(); });
    // Stays are keyed by the period too, so they are rewatched along with it.
    watchMonth();
}

void PlanningPage::watchMonth()
{
    delete m_staysWatch;
    m_shownMonth = m_timeline->month();
    m_staysWatch = appContainer().watch(planningStaysProvider(PlanningMonth{loadedPeriod(), m_shownMonth}),
                                        this, [this] { refresh(); });
    // Refreshes at once, so the stack matches the new watches' current state; until values arrive,
    // it shows loading.
    refresh();
}

void PlanningPage::refresh()
{
    const auto rooms = m_roomsWatch->value();
    const auto stays = m_staysWatch->value();
    // The first failure shows; the calendar once both rows and stays are there (kept while either
    // reloads).
    for (const std::exception_ptr &error :
         {rooms.hasError() && !rooms.isLoading() ? rooms.error() : nullptr,
          stays.hasError() && !stays.isLoading() ? stays.error() : nullptr}) {
        if (error) {
            m_error->setText(exToString(AppLocalizations::of(), error));
            m_stack->setCurrentWidget(m_error);
            return;
        }
    }
    // For example, if the rooms are loaded but the first stays load is still pending, the loading
    // page shows.
    if (!rooms.hasValue() || !stays.hasValue()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    QList<PlanningTimeline::RoomRow> rows;
    rows.reserve(rooms.valueOrNull()->size());
    for (const RoomModel &room : *rooms.valueOrNull())
        rows.append(PlanningTimeline::RoomRow{.roomId = room.id.value_or(QString()), .room = room});
    m_timeline->setContent(std::move(rows), *stays.valueOrNull());
    m_stack->setCurrentWidget(m_timeline);
}

} // namespace quelmo
