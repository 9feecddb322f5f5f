/*
 * Builds the front desk: five tiles over a stacked widget holding the list the selected tile
 * picks. Each tile's count comes from a watched provider through follow, which stores the count
 * and refreshes that tile; the departures count reuses the tileCount slot and feeds the arrivals
 * tile's badge. The selected tile and both list filters are page-owned state providers: select
 * writes them, and the watch on m_selected calls showSelection, which creates each list on first
 * use. watchDay rebuilds the day-bound watches under a fresh owner object, so deleting that owner
 * drops the previous day's watches.
 */
#include "ui/pages/front_desk/reception_page.h"

#include "ui/common/custom_main_container.h"
#include "ui/common/stats_card.h"
#include "ui/pages/reception/room_list.h"
#include "ui/pages/tasks/task_list.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/day_clock.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Used as both the selected and the theme colour of the urgencies tile only.
constexpr QColor urgentRed(0xFF, 0x57, 0x4E);

// The count a provider holds now; none while it holds none (first load, failure).
std::optional<qsizetype> countOf(const state::AsyncValue<qint64> &value)
{
    // An error hides any earlier value: the tile then shows no figure, not a stale one.
    if (value.hasError() || !value.hasValue())
        return std::nullopt;
    return qsizetype(*value.valueOrNull());
}

// The number of rows a list provider holds now; none while it holds no list (first load, failure).
template<class T>
std::optional<qsizetype> countOf(const state::AsyncValue<QList<T>> &value)
{
    if (value.hasError() || !value.hasValue())
        return std::nullopt;
    // The count is the size of the list the provider holds now.
    return value.valueOrNull()->size();
}

// A known count becomes its text (3 gives "3"); an unknown one stays none, so the tile shows no
// figure.
std::optional<QString> figure(const std::optional<qsizetype> &count)
{
    if (!count)
        return std::nullopt;
    return QString::number(*count);
}

} // namespace

ReceptionPage::ReceptionPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("receptionPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new CustomMainContainer(Qt::Vertical);
    outer->addWidget(page);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    // tileCount is not a tile, so the loop stops before it.
    for (int i = 0; i < tileCount; ++i) {
        const auto which = Tile(i);
        const bool urgent = which == urgencies;
        // Created empty; follow fills each card through refreshTile as its count arrives.
        m_tiles[i] = customStatsCard(
            CardData{}, {.onTap = [this, which] { select(which); },
                         .selectedColor = urgent ? urgentRed : UIData::colors().primary,
                         .themeColor = urgent ? std::optional<QColor>(urgentRed) : std::nullopt});
        row->addWidget(m_tiles[i]);
    }
    page->box()->addLayout(row);
    page->box()->addSpacing(20);
    m_bodies = new QStackedWidget;
    page->box()->addWidget(m_bodies, 1);

    // The page's own state lives as long as the page: watching keeps it.
    appContainer().watch(m_reservationFilter, this, [] {});
    appContainer().watch(m_taskFilter, this, [] {});
    // Later selections reach showSelection through this watch; the current one is shown at the end
    // of the constructor.
    auto *selected = appContainer().watch(m_selected, this, [this](int index) { showSelection(index); });

    const TaskFilter urgent{.priority = TaskPriority::urgent};
    // Counted by SQL: no tile reads the rows it counts.
    follow(reservations, reservationCountProvider(std::optional<ReservationFilter>()), this);
    follow(urgencies, taskCountProvider(std::optional<TaskFilter>(urgent)), this);
    follow(tasks, taskCountProvider(std::optional<TaskFilter>()), this);
    // Called once now so the day's figures are watched at once; followDay calls it again when the
    // day changes.
    watchDay();
    followDay(this, [this] { watchDay(); });
    // Last, because showSelection needs the tiles and m_bodies built above.
    showSelection(selected->value());
}

ReceptionPage::~ReceptionPage() = default;

void ReceptionPage::watchDay()
{
    // The old day is kept so the arrivals filter can be recognised as still pointing at it.
    const QDateTime previous = m_today;
    m_today = today();
    // Deleting the old owner ends the previous day's watches; on the first call it is null and
    // nothing is deleted.
    delete m_dayWatches;
    m_dayWatches = new QObject(this);
    const ReservationFilter arrivingToday{.checkin = m_today};
    const ReservationFilter leavingToday{.checkout = m_today};
    // Today's arrivals and departures are counted on the day's lists, and the free rooms on the
    // room counts, as the dashboard reads them: coming from it, the tiles find them read.
    follow(arrivals, dayStaysProvider(arrivingToday), m_dayWatches);
    // The tileCount slot holds the departures, shown as the arrivals tile's badge.
    follow(tileCount, dayStaysProvider(leavingToday), m_dayWatches);
    // Rooms need their own count: the free entry of the room counts, not the length of a list.
    follow(availableRooms, roomCountsProvider(RoomList::comingNight()), m_dayWatches,
           [](const state::AsyncValue<QList<qint64>> &value) -> std::optional<qsizetype> {
               return roomCountOf(value, RoomCount::free);
           });
    // The arrivals listed under their tile are today's: yesterday's once the day has passed.
    const ReservationFilter filter = appContainer().read(m_reservationFilter);
    // Only on a day change, with the arrivals tile selected and a filter still on the old day:
    // open at 23:00 on day D, the filter moves from D to D + 1 at midnight, while a check-in date
    // the user chose otherwise is left alone.
    if (previous.isValid() && appContainer().read(m_selected) == arrivals && filter.checkin == previous)
        appContainer().set(m_reservationFilter,
                           filter.copyWith({.checkin = std::optional<QDateTime>(m_today)}));
}

template<class P>
void ReceptionPage::follow(Tile which, const P &provider, QObject *owner)
{
    // countOf's overload is picked by the provider's value type: a single count or a list whose
    // size is counted.
    follow(which, provider, owner, [](const auto &value) { return countOf(value); });
}

template<class P, class C>
void ReceptionPage::follow(Tile which, const P &provider, QObject *owner, C count)
{
    // `tileCount` stands for the departures, the badge of the arrivals' tile.
    auto store = [this, which, count](const auto &value) {
        if (which == tileCount)
            m_departures = count(value);
        else
            m_counts[which] = count(value);
        // A departures change refreshes the arrivals tile, whose badge shows it.
        refreshTile(which == tileCount ? arrivals : which);
    };
    auto *watch = appContainer().watch(provider, owner, store);
    // The value held now is stored at once, so the tile does not wait for the next change.
    store(watch->value());
}

// Builds the card from the stored counts; tileCount returns before indexing m_tiles, which has no
// entry for it.
void ReceptionPage::refreshTile(Tile which)
{
    const AppLocalizations &loc = AppLocalizations::of();
    CardData data;
    const std::optional<QString> value = figure(m_counts[which]);
    switch (which) {
    case reservations:
        data = {.icon = QStringLiteral("users.png"),
                .title = loc.pick(u"Réservations", u"Reservations"),
                .value = value};
        break;
    case arrivals:
        data = {.icon = QStringLiteral("arrival.png"),
                .title = loc.pick(u"Arrivées", u"Arrivals"),
                .value = value,
                .badge = figure(m_departures),
                .subtitle = loc.pick(u"Départs", u"Departures")};
        break;
    case urgencies:
        data = {.icon = QStringLiteral("danger.png"),
                .title = loc.pick(u"Urgences", u"Urgencies"),
                .value = value,
                .subtitle = loc.pick(u"À traiter d'urgence", u"To address urgently")};
        break;
    case tasks:
        data = {.icon = QStringLiteral("task.png"), .title = loc.pick(u"Tâches", u"Tasks"), .value = value};
        break;
    case availableRooms:
        data = {.icon = QStringLiteral("available_room.png"),
                .title = loc.pick(u"Chambres disponibles", u"Available rooms"),
                .value = value};
        break;
    case tileCount:
        return;
    }
    m_tiles[which]->setData(data);
}

// Setting m_selected first makes its watch show the right list, then the filter below narrows it.
void ReceptionPage::select(Tile which)
{
    appContainer().set(m_selected, int(which));
    const ReservationFilter reservation = appContainer().read(m_reservationFilter);
    const TaskFilter task = appContainer().read(m_taskFilter);
    // Reservations and arrivals share one list and filter: reservations clears the check-in date,
    // arrivals sets it to today; urgencies and tasks likewise set or clear the priority of the
    // task filter.
    switch (which) {
    case reservations:
        appContainer().set(m_reservationFilter,
                           reservation.copyWith({.checkin = std::optional<QDateTime>()}));
        break;
    case arrivals:
        appContainer().set(m_reservationFilter,
                           reservation.copyWith({.checkin = std::optional<QDateTime>(m_today)}));
        break;
    case urgencies:
        appContainer().set(m_taskFilter,
                           task.copyWith({.priority = std::optional<TaskPriority>(TaskPriority::urgent)}));
        break;
    case tasks:
        appContainer().set(m_taskFilter, task.copyWith({.priority = std::optional<TaskPriority>()}));
        break;
    case availableRooms:
    case tileCount:
        break;
    }
}

void ReceptionPage::showSelection(int selected)
{
    // Exactly one tile is marked selected, the one at the chosen index.
    for (int i = 0; i < tileCount; ++i)
        m_tiles[i]->setSelected(i == selected);
    // Each list is built the first time its tiles are chosen and kept, with its state, after.
    QWidget *shown = nullptr;
    // Two tiles map to each of the first two lists; any other value shows the rooms.
    if (selected == reservations || selected == arrivals) {
        if (!m_reservationList) {
            m_reservationList = new ReservationList(true, m_reservationFilter);
            m_bodies->addWidget(m_reservationList);
        }
        shown = m_reservationList;
    } else if (selected == urgencies || selected == tasks) {
        if (!m_taskList) {
            m_taskList = new TaskList(m_taskFilter);
            m_bodies->addWidget(m_taskList);
        }
        shown = m_taskList;
    } else {
        if (!m_roomList) {
            m_roomList = new RoomList;
            m_bodies->addWidget(m_roomList);
        }
        shown = m_roomList;
    }
    m_bodies->setCurrentWidget(shown);
}

QWidget *ReceptionPage::body() const
{
    // The widget on top of the stack now, set by the last showSelection.
    return m_bodies->currentWidget();
}

} // namespace quelmo
