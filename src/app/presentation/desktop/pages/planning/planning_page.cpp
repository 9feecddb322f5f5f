/*
 * Shows the reservations of a date range on a timeline, with a spinner while they load and the
 * error's text when loading fails. The header reports a new range through setRange, which moves
 * the timeline to the range's start and subscribes again. watchPeriod drops the previous
 * subscription, watches the provider for the new loaded period and shows its current value at
 * once. showValue picks the stack's page from the state of that value. Tapping a reservation calls
 * the handler given at construction or set later, if there is one.
 */
#include "app/presentation/desktop/pages/planning/planning_page.h"

#include "app/presentation/desktop/common/custom_main_container.h"
#include "app/presentation/desktop/common/loading.h"
#include "app/presentation/desktop/pages/planning/planning_header.h"
#include "app/presentation/desktop/pages/planning/planning_timeline.h"
#include "app/providers/app_container.h"
#include "app/providers/reservation_provider.h"
#include "l10n/app_localizations.h"
#include "utils/ex_to_string.h"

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

    m_header = new PlanningHeader(
        [this](std::optional<QDateTime> from, std::optional<QDateTime> to) { setRange(from, to); },
        [this](const QDateTime &date) { m_timeline->showDate(date.date()); });
    page->box()->addWidget(m_header);

    m_stack = new QStackedWidget;
    m_loading = customLoading();
    m_error = new QLabel;
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_timeline = new PlanningTimeline;
    m_timeline->showDate(m_from->date());
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_timeline);
    page->box()->addWidget(m_stack, 1);

    connect(m_timeline, &PlanningTimeline::reservationTapped, this,
            [this](const ReservationModel &reservation) {
                if (m_openReservation)
                    m_openReservation(this, reservation);
            });
    watchPeriod();
}

void PlanningPage::setOpenReservation(OpenReservation openReservation)
{
    m_openReservation = std::move(openReservation);
}

// Turns the range into whole days: from the start of the first day to what getEndDay gives for the
// end; an absent bound stays absent.
Period PlanningPage::loadedPeriod() const
{
    Period loaded;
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
    // Any page other than the timeline and the error label counts as loading.
    return m_stack->currentWidget() == m_error ? View::error : View::loading;
}

void PlanningPage::setRange(std::optional<QDateTime> from, std::optional<QDateTime> to)
{
    m_from = std::move(from);
    m_to = std::move(to);
    if (m_from)
        m_timeline->showDate(m_from->date());
    watchPeriod();
}

void PlanningPage::watchPeriod()
{
    // Deleting the previous handle first keeps its callback from drawing an older range's
    // reservations over the new one.
    delete m_watch;
    auto *handle = appContainer().watch(
        planningProvider(loadedPeriod()), this,
        [this](const state::AsyncValue<QList<ReservationModel>> &value) { showValue(value); });
    m_watch = handle;
    // The current value is shown right away, so the stack reflects the new range from the start.
    showValue(handle->value());
}

void PlanningPage::showValue(const state::AsyncValue<QList<ReservationModel>> &value)
{
    value.when(
        [this](const QList<ReservationModel> &reservations) {
            // A cancelled stay holds no room: it is not drawn.
            QList<ReservationModel> shown;
            shown.reserve(reservations.size());
            for (const ReservationModel &reservation : reservations)
                if (!reservation.isCancelled)
                    shown.append(reservation);
            m_timeline->setReservations(std::move(shown));
            m_stack->setCurrentWidget(m_timeline);
        },
        [this](const std::exception_ptr &error) {
            m_error->setText(exToString(AppLocalizations::of(), error));
            m_stack->setCurrentWidget(m_error);
        },
        [this] { m_stack->setCurrentWidget(m_loading); });
}

} // namespace quelmo
