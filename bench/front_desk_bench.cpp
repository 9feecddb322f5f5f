// The front desk at a hotel's real volume, each operation through the application's own path (the
// state container's providers over the data access, as the screens watch them) beside the same
// result computed with bare prepared sqlite3 statements in the same run, on the same file:
//   - today's arrivals and departures (the day's two lists the dashboard's cards and the tiles
//     counting them read: their stays with guest, room and type, no payment or booked extra);
//   - the reception list's first screen (its first page, as the list reads it);
//   - the free rooms for 7 nights;
//   - one reservation created with its client and first payment, until every open list and
//     figure (dashboard, reception, planning, client register, free rooms) is up to date;
//   - the planning month (the hotel's rooms over 31 days) from data to painted widget;
//   - the client search (the register's first page for a text);
//   - the dashboard's figures, and its takings alone (the bare side reads the takings kept per
//     day, as the application does), and those sums filled again from the payments;
// and, bare alone, the side of app_bench's steps that the table of bench/screen_figures.sh sets
// beside them: each page's first screen ("page/<path>/bare"), the sign-in ("sign_in/bare": the
// password checked, then the dashboard) and a page of 50 rows of the reception list read after the
// page before ("reception_page_of_50/bare").
// The data set (tools/dataset) is written once per run in a temporary folder: 200 rooms, 50,000
// stays over three years, 60,000 payments, 10,000 clients (--clients=N for another count) and
// 20,000 tasks (--scale=N for N times the rooms, stays, payments, tasks and extras, --history=N for
// N times the stays, payments, tasks and extras on the same rooms), or copied from
// --database=FILE, a file quelmo-dataset wrote. The ratios and the peak memory are printed at
// the end.

#include "data/dao/reservation_dao.h"
#include "data/local_storage/storage_service.h"
#include "data/database/app_database.h"
#include "data/database/takings_summary.h"
#include "ui/pages/planning/planning_timeline.h"
#include "state/providers/auth_provider.h"
#include "state/providers/client_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/list_provider.h"
#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "bare_sqlite.h"
#include "bench_dataset.h"
#include "bench_support.h"
#include "state/app_connectivity.h"
#include "dataset/hotel_dataset.h"
#include "platform/clock.h"
#include "platform/crypto/bcrypt.h"
#include "platform/sql/functions.h"
#include "platform/net/connectivity.h"
#include "platform/state/state.h"
#include "platform/storage/memory_secure_store.h"
#include "ratio_reporter.h"
#include "base/helpers.h"
#include "base/ref_generator.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

using namespace quelmo;
using namespace quelmo::bench;

namespace {

sqlite3 *s_bare = nullptr;
dataset::Dataset s_set;
// The reservations the benchmarks create go on days nobody holds, one side per decade.
int s_ourDay = 0, s_bareDay = 0;
const QSize s_viewport(1166, 650);

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Handles the next events, sleeping until one comes (at most 5 ms), as the application's event
// loop waits: QCoreApplication::processEvents never sleeps, whatever its flags, and a loop of it
// kept a core turning beside the database thread, which on a machine whose cores are all busy
// took that thread's time.
void spin()
{
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(5);
    QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ---- the periods the screens use ----

Period todayTakings()
{
    return Period{.from = today(0), .to = today(24)};
}
Period tonight()
{
    return Period{.from = today(), .to = today(36)};
}
Period sevenNights()
{
    const QDateTime from = today();
    return Period{.from = from, .to = from.addDays(7)};
}
Period planningMonth()
{
    const QDate first = currentDateTime().date().addDays(1 - currentDateTime().date().day());
    return Period{.from = first.startOfDay(),
                  .to = getEndDay(first.addDays(first.daysInMonth() - 1).startOfDay())};
}
// The planning page's period with its From date on the first of the month, and no To date.
Period planningPeriod()
{
    return Period{.from = planningMonth().from, .to = std::nullopt};
}
ReservationFilter arrivals()
{
    return ReservationFilter{.checkin = today()};
}
ReservationFilter departures()
{
    return ReservationFilter{.checkout = today()};
}
const TaskFilter s_toDoCard{.status = TaskStatus::todo, .limit = 5};

// ---- our side: providers watched as the screens watch them ----

// Providers kept observed, and whether each has settled.
class Watched
{
public:
    explicit Watched(const state::Container &container)
        : m_container(container)
    {}

    // An asynchronous provider: settled once it is no longer loading.
    template<class P>
    void async(const P &provider)
    {
        m_subscriptions.push_back(m_container.listen(provider, [](const auto &, const auto &) {}));
        if constexpr (std::is_copy_constructible_v<P>) // a family's member, made on the fly
            m_settled.push_back([this, provider] { return !m_container.read(provider).isLoading(); });
        else // a provider of its own, a global
            m_settled.push_back([this, p = &provider] { return !m_container.read(*p).isLoading(); });
    }
    // A computed provider of an optional: settled once it has a value.
    template<class P>
    void computed(const P &provider)
    {
        m_subscriptions.push_back(m_container.listen(provider, [](const auto &, const auto &) {}));
        m_settled.push_back([this, provider] { return m_container.read(provider).has_value(); });
    }
    // A provider whose value tells nothing of its loading (a total that is 0.0 meanwhile).
    template<class P>
    void plain(const P &provider)
    {
        m_subscriptions.push_back(m_container.listen(provider, [](const auto &, const auto &) {}));
    }
    // Ends every watching of this set.
    void stop()
    {
        m_subscriptions.clear();
        m_settled.clear();
    }
    // Until every provider has settled, and every query sent meanwhile (the plain ones') is back:
    // the worker runs jobs in order, so a job sent now comes back after them.
    void waitSettled() const
    {
        while (
            !std::all_of(m_settled.begin(), m_settled.end(), [](const auto &settled) { return settled(); }))
            spin();
        await(db().run([](sql::Connection &) { return 0; }));
        QCoreApplication::processEvents();
    }

private:
    const state::Container &m_container;
    std::vector<Subscription> m_subscriptions;
    std::vector<std::function<bool()>> m_settled;
};

// Ends the watching when the iteration ends, and lets the providers go (one turn of the event loop
// after their last watcher), so that the next iteration reads from the database again. Not timed.
void dropAfterwards(benchmark::State &state, Watched &watched)
{
    state.PauseTiming();
    watched.stop();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

// A container with the data set's hotel chosen, as after the sign-in.
std::unique_ptr<state::Container> hotelContainer()
{
    auto container = std::make_unique<state::Container>();
    container->set(hotelIdProvider, std::optional<QString>(s_set.hotel));
    const Subscription hotel = container->listen(currentHotelIdProvider, [](const auto &, const auto &) {});
    while (!container->read(currentHotelIdProvider))
        spin();
    return container;
}

// What the dashboard's cards watch when it opens (their first, week view), its list of the latest
// stays aside: the revenue chart's week (its series and best day), the occupancy chart's week, the
// room counts over tonight (the availability card's, the summary's free rooms and the occupancy
// chart's scale), today's arrivals and departures (the day's cards list them, the summary counts
// those lists), the first tasks to do and the day's takings. The year's figures are read only
// when a chart's month view is chosen.
void watchDashboard(Watched &watched)
{
    const Period week = getCurrentWeek();
    watched.computed(weeklyRevenusProvider(week));
    watched.async(weeklyMaxRevenueProvider(week));
    watched.computed(dailyOccupancyRateProvider(week));
    watched.async(roomCountsProvider(tonight()));
    watched.async(dayStaysProvider(arrivals()));
    watched.async(dayStaysProvider(departures()));
    watched.async(taskListProvider(s_toDoCard));
    watched.async(revenueTotalProvider(todayTakings()));
    watched.plain(totalRevenusProvider(todayTakings()));
}

// Whether the reception list's first page holds the stay `id`.
bool shownFirst(const state::Container &container, const QString &id)
{
    const auto value = container.read(reservationPagesProvider(ReservationFilter{}));
    const Paged<ReservationModel> *look = value.valueOrNull();
    return look && std::any_of(look->head.rows.cbegin(), look->head.rows.cend(),
                               [&id](const ReservationModel &row) { return row.id == id; });
}

// ---- bare queries ----

#define QUELMO_BARE_LIVE_JOINS                                                                               \
    " JOIN rooms ro ON ro.id = r.room_id AND ro.deleted_at IS NULL"                                          \
    " JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS NULL"                                       \
    " JOIN clients c ON c.id = r.client_id AND c.deleted_at IS NULL"
#define QUELMO_BARE_PAYMENT_JOINS                                                                            \
    " JOIN payment_methods m ON m.id = p.payment_method_id AND m.deleted_at IS NULL"                         \
    " JOIN reservations r ON r.id = p.reservation_id AND r.deleted_at IS NULL"                               \
    " JOIN rooms ro ON ro.id = r.room_id AND ro.deleted_at IS NULL"                                          \
    " JOIN clients c ON c.id = r.client_id AND c.deleted_at IS NULL"                                         \
    " WHERE +ro.hotel_id = ?1 AND p.deleted_at IS NULL"

// A reservation list with client, room and type, then the payments and extras of its rows unless
// it is a light list (the day's stays, whose rows show neither).
class BareReservationList
{
public:
    enum class Rows { full, light };

    // `hotel` the condition on the room's hotel: "+ro.hotel_id = ?1" for a list read in the order of
    // an index of its own (the stays by creation), which the hotel's index would otherwise displace.
    explicit BareReservationList(const char *where, const char *hotel = "ro.hotel_id = ?1",
                                 Rows rows = Rows::full)
        : m_related(rows == Rows::full)
        , m_main(
              s_bare,
              (QByteArray(
                   "SELECT " QUELMO_BARE_RESERVATION("r") ", " QUELMO_BARE_ROOM("ro") ", " QUELMO_BARE_TYPE(
                       "t") ", " QUELMO_BARE_CLIENT("c") " FROM reservations r" QUELMO_BARE_LIVE_JOINS
                                                         " WHERE ") +
               hotel + " AND r.deleted_at IS NULL" + where)
                  .constData())
    {}

    QList<ReservationModel> read(const std::function<void(Stmt &)> &bind = {})
    {
        QList<ReservationModel> list;
        QHash<QString, RoomModel> rooms;
        QHash<QString, ClientModel> clients;
        QHash<QString, qsizetype> at;
        m_main.text(1, s_set.hotel);
        if (bind)
            bind(m_main);
        while (m_main.step()) {
            ReservationModel &m = list.emplace_back(bareReservation(m_main, 0));
            auto room = rooms.constFind(*m.roomId);
            if (room == rooms.cend())
                room = rooms.insert(*m.roomId, bareRoom(m_main, 13));
            m.room = *room;
            auto client = clients.constFind(*m.clientId);
            if (client == clients.cend())
                client = clients.insert(*m.clientId, bareClient(m_main, 31));
            m.client = *client;
            if (!m_related)
                continue;
            m.payments.emplace();
            m.extras.emplace();
            at.insert(*m.id, list.size() - 1);
        }
        m_main.reset();
        if (m_related)
            attach(list, at);
        return list;
    }

private:
    // The rows' payments and extras, one statement each for the whole list.
    void attach(QList<ReservationModel> &list, const QHash<QString, qsizetype> &at)
    {
        if (list.isEmpty())
            return;
        QByteArray ids = "[";
        for (const ReservationModel &m : std::as_const(list))
            ids += (ids.size() > 1 ? ",\"" : "\"") + m.id->toUtf8() + '"';
        ids += ']';
        const QString json = QString::fromUtf8(ids);
        QHash<QString, PaymentMethodModel> methods;
        m_payments.text(1, json);
        while (m_payments.step()) {
            PaymentModel p{.id = m_payments.textAt(0),
                           .amount = m_payments.realAt(1),
                           .date = m_payments.timeAt(2),
                           .reservationId = m_payments.textAt(3),
                           .paymentMethodId = m_payments.textAt(4),
                           .createdAt = m_payments.timeAt(5),
                           .updatedAt = m_payments.timeAt(6),
                           .deletedAt = m_payments.optionalTime(7)};
            auto method = methods.constFind(*p.paymentMethodId);
            if (method == methods.cend())
                method = methods.insert(*p.paymentMethodId,
                                        PaymentMethodModel{.id = m_payments.textAt(8),
                                                           .label = m_payments.textAt(9),
                                                           .createdAt = m_payments.timeAt(10),
                                                           .updatedAt = m_payments.timeAt(11),
                                                           .deletedAt = m_payments.optionalTime(12)});
            p.paymentMethod = *method;
            list[at.value(*p.reservationId)].payments->append(std::move(p));
        }
        m_payments.reset();
        QHash<QString, ExtraModel> known;
        m_extras.text(1, json);
        while (m_extras.step()) {
            const QString id = m_extras.textAt(1);
            auto extra = known.constFind(id);
            if (extra == known.cend())
                extra = known.insert(id, ExtraModel{.id = id,
                                                    .label = m_extras.textAt(2),
                                                    .price = m_extras.realAt(3),
                                                    .hotelId = m_extras.textAt(4),
                                                    .createdAt = m_extras.timeAt(5),
                                                    .updatedAt = m_extras.timeAt(6),
                                                    .deletedAt = m_extras.optionalTime(7)});
            list[at.value(m_extras.textAt(0))].extras->append(*extra);
        }
        m_extras.reset();
    }

    bool m_related;
    Stmt m_main;
    Stmt m_payments{s_bare,
                    "SELECT p.id, p.amount, p.date, p.reservation_id, p.payment_method_id, p.created_at, "
                    "p.updated_at, p.deleted_at, m.id, m.label, m.created_at, m.updated_at, m.deleted_at "
                    "FROM json_each(?1) ids JOIN payments p ON p.reservation_id = ids.value "
                    "JOIN payment_methods m ON m.id = p.payment_method_id AND m.deleted_at IS NULL "
                    "WHERE p.deleted_at IS NULL"};
    Stmt m_extras{
        s_bare,
        "SELECT x.reservation_id, e.id, e.label, e.price, e.hotel_id, e.created_at, e.updated_at, "
        "e.deleted_at FROM json_each(?1) ids JOIN reservation_extras x ON x.reservation_id = ids.value "
        "JOIN extras e ON e.id = x.extra_id AND e.deleted_at IS NULL WHERE x.deleted_at IS NULL"};
};

// Today's arrivals and departures, as the dashboard's cards list them and its summary and the
// reception's tiles count them (the lengths of the same two lists): light rows, the stays with
// guest, room and type. (With each list the application also reads the ids of the day's guests
// whose live row is missing, which tell its watch which writes to the clients concern the list:
// the bookkeeping of a live list, which a read made once has no use for.)
struct BareArrivalsDepartures
{
    // Begun from the day's stays, as the application's day lists are.
    BareReservationList arriving{" AND r.check_in BETWEEN ?2 AND ?3", "+ro.hotel_id = ?1",
                                 BareReservationList::Rows::light};
    BareReservationList leaving{" AND r.check_out BETWEEN ?2 AND ?3", "+ro.hotel_id = ?1",
                                BareReservationList::Rows::light};

    // The two lists' lengths, as the tiles count them.
    qsizetype read()
    {
        const QDateTime from = today(0), to = getEndDay(today());
        const auto day = [&](Stmt &s) { s.time(2, from).time(3, to); };
        return arriving.read(day).size() + leaving.read(day).size();
    }
};

// The hotel's rooms with their type, free (or held) over a period, or all of them.
struct BareRooms
{
    static constexpr const char *select = "SELECT " QUELMO_BARE_ROOM("ro") ", " QUELMO_BARE_TYPE(
        "t") " FROM rooms ro JOIN room_types t ON t.id = ro.type_id AND "
             "t.deleted_at IS NULL WHERE ro.hotel_id = ?1 AND ro.deleted_at IS NULL";
    // A room's stays arriving between the earliest one the longest stay allows and the period's end.
    static constexpr const char *held =
        " EXISTS (SELECT 1 FROM reservations r WHERE r.room_id = ro.id AND "
        "r.deleted_at IS NULL AND r.is_cancelled = 0 AND r.stay_status IN "
        "('expected', 'checkedIn') AND r.check_in < ?3 AND r.check_in > ?2 - (SELECT MAX(l.check_out - "
        "l.check_in) FROM reservations l) AND +r.check_out > ?2)";
    Stmt all{s_bare, select};
    Stmt free{s_bare, (QByteArray(select) + " AND NOT" + held).constData()};
    Stmt reserved{s_bare, (QByteArray(select) + " AND" + held).constData()};

    static QList<RoomModel> read(Stmt &s, const std::optional<Period> &period = std::nullopt)
    {
        QList<RoomModel> rooms;
        s.text(1, s_set.hotel);
        if (period)
            s.time(2, *period->from).time(3, *period->to);
        while (s.step())
            rooms.append(bareRoom(s, 0));
        s.reset();
        return rooms;
    }
};

// A count of a history's rows as the tiles make it: the ids the rows name that the list would not
// show (another hotel's rooms, a deleted guest...) are found first, through the column's index (a
// seek from each id to the next where they are few, the two ordered lists' difference where they
// are many), then the rows are counted in one pass, tested against those few ids alone.
class BareCount
{
public:
    // An id column of the table, the select of the ids it may name (bound to the hotel as ?1), and
    // whether it holds few distinct ids.
    struct Named
    {
        const char *column;
        const char *wanted;
        bool few = true;
    };

    BareCount(const char *table, const char *own, std::initializer_list<Named> ids)
        : m_table(table)
        , m_own(own)
        , m_count(s_bare, (QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE " + own).constData())
    {
        for (const Named &id : ids) {
            const QByteArray column(id.column), from(table);
            const QByteArray present =
                id.few ? "WITH RECURSIVE present(v) AS (SELECT MIN(" + column + ") FROM " + from +
                             " UNION ALL SELECT (SELECT MIN(" + column + ") FROM " + from + " WHERE " +
                             column + " > present.v) FROM present WHERE present.v IS NOT NULL) " +
                             "SELECT v FROM present WHERE v IS NOT NULL EXCEPT " + id.wanted
                       : "SELECT DISTINCT " + column + " FROM " + from + " ORDER BY 1";
            m_present.push_back(std::make_unique<Stmt>(s_bare, present.constData()));
            const QByteArray wanted = QByteArray("SELECT * FROM (") + id.wanted + ") ORDER BY 1";
            m_wanted.push_back(id.few ? nullptr : std::make_unique<Stmt>(s_bare, wanted.constData()));
            m_columns.push_back(id.column);
        }
    }

    qint64 read(const QString &hotel)
    {
        QByteArray unwanted;
        for (size_t i = 0; i < m_present.size(); ++i) {
            QStringList left;
            if (!m_wanted[i]) {
                m_present[i]->text(1, hotel);
                while (m_present[i]->step())
                    left.append(m_present[i]->textAt(0));
                m_present[i]->reset();
            } else {
                const auto sorted = [&hotel](Stmt &s) {
                    QStringList texts;
                    s.text(1, hotel);
                    while (s.step())
                        texts.append(s.textAt(0));
                    s.reset();
                    if (!std::is_sorted(texts.cbegin(), texts.cend()))
                        std::sort(texts.begin(), texts.end());
                    return texts;
                };
                const QStringList present = sorted(*m_present[i]), wanted = sorted(*m_wanted[i]);
                std::set_difference(present.cbegin(), present.cend(), wanted.cbegin(), wanted.cend(),
                                    std::back_inserter(left));
            }
            if (left.isEmpty())
                continue;
            unwanted += QByteArray(" AND ") + m_columns[i] + " NOT IN (";
            for (qsizetype k = 0; k < left.size(); ++k)
                unwanted += (k ? ", '" : "'") + left[k].toUtf8().replace('\'', "''") + '\'';
            unwanted += ')';
        }
        if (!unwanted.isEmpty()) {
            const QByteArray sql = "SELECT COUNT(*) FROM " + m_table + " WHERE " + m_own + unwanted;
            Stmt narrowed(s_bare, sql.constData());
            narrowed.step();
            return narrowed.intAt(0);
        }
        m_count.step();
        const qint64 count = m_count.intAt(0);
        m_count.reset();
        return count;
    }

private:
    QByteArray m_table, m_own;
    Stmt m_count;
    std::vector<std::unique_ptr<Stmt>> m_present, m_wanted;
    std::vector<const char *> m_columns;
};

// The stays the reception's tile counts: those on the hotel's live rooms of a live type, of a live
// guest.
BareCount bareStayCount()
{
    return BareCount("reservations", "deleted_at IS NULL",
                     {{"room_id", "SELECT ro.id FROM rooms ro JOIN room_types t ON t.id = ro.type_id AND "
                                  "t.deleted_at IS NULL WHERE ro.hotel_id = ?1 AND ro.deleted_at IS NULL"},
                      {"client_id", "SELECT id FROM clients WHERE deleted_at IS NULL", false}});
}

// The tasks the reception's tiles count (`own`: the tasks' own conditions): those of the hotel's
// live staff, on a live room of a live type and category.
BareCount bareTaskCount(const char *own)
{
    return BareCount("tasks", own,
                     {{"assignee_id", "SELECT id FROM users WHERE hotel_id = ?1 AND deleted_at IS NULL"},
                      {"room_id", "SELECT ro.id FROM rooms ro JOIN room_types t ON t.id = ro.type_id AND "
                                  "t.deleted_at IS NULL JOIN room_categories g ON g.id = t.category_id AND "
                                  "g.deleted_at IS NULL WHERE ro.deleted_at IS NULL"}});
}

// The client register's first page, by name, with each client's last stay at the hotel begun by
// now (bound: the group, now, the hotel), as the register reads it.
const char *const s_registerFirstPage =
    "SELECT " QUELMO_BARE_CLIENT("c") ", (SELECT MAX(r.check_in) FROM reservations r JOIN rooms ro ON "
                                      "ro.id = r.room_id AND ro.deleted_at IS NULL WHERE r.client_id = c.id "
                                      "AND r.deleted_at IS NULL AND r.is_cancelled = 0 AND r.check_in <= ?2 "
                                      "AND ro.hotel_id = ?3) FROM clients c WHERE c.group_id = ?1 AND "
                                      "c.deleted_at IS NULL ORDER BY c.name_key, c.rowid LIMIT 50";

QList<ClientModel> readRegisterPage(Stmt &page)
{
    QList<ClientModel> clients;
    page.text(1, s_set.group).time(2, currentDateTime()).text(3, s_set.hotel);
    while (page.step())
        clients.append(bareClient(page, 0));
    page.reset();
    return clients;
}

// The dashboard's figures by hand: the same sums and counts.
struct BareDashboard
{
    // A period's takings per day or month, from the sums kept per hotel and day (the series and
    // the best alike: the periods end at 23:59:59), and what was taken at the last second itself,
    // which the series leave out.
    Stmt revenueByDay{s_bare,
                      "SELECT day, amount FROM takings_by_day WHERE hotel_id = ?1 AND day BETWEEN ?2 AND ?3"};
    Stmt revenueByMonth{s_bare, "SELECT strftime('%Y-%m', day * 86400, 'unixepoch'), TOTAL(amount) FROM "
                                "takings_by_day WHERE hotel_id = ?1 AND day BETWEEN ?2 AND ?3 GROUP BY 1"};
    Stmt atTheEnd{s_bare,
                  "SELECT TOTAL(p.amount) FROM payments p" QUELMO_BARE_PAYMENT_JOINS " AND p.date = ?2"};
    Stmt takings{s_bare,
                 "SELECT TOTAL(amount) FROM takings_by_day WHERE hotel_id = ?1 AND day >= ?2 AND day < ?3"};
    // The guests in house at noon, from the stays counted per hotel and local day.
    Stmt inHouse{s_bare, "SELECT day, in_house FROM stays_by_day WHERE hotel_id = ?1 AND day BETWEEN ?2 AND ?3"};
    // The first five tasks to do, each with every column of its task, assignee, room, type and
    // category, as the tasks card reads them.
    Stmt tasks{s_bare, "SELECT k.*, u.*, ro.*, t.*, g.* FROM tasks k "
                       "JOIN users u ON u.id = k.assignee_id AND u.deleted_at IS NULL "
                       "JOIN rooms ro ON ro.id = k.room_id AND ro.deleted_at IS NULL "
                       "JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS NULL "
                       "JOIN room_categories g ON g.id = t.category_id AND g.deleted_at IS NULL "
                       "WHERE u.hotel_id = ?1 AND k.deleted_at IS NULL AND k.status = 'todo' LIMIT 5"};
    // The rooms the night's stays hold, sought once by their arrival (the longest stay bounds the
    // earliest), each room then looked up in them.
    Stmt roomCounts{s_bare, "SELECT COUNT(*), TOTAL(held AND occ = 'occupied'), TOTAL(held AND occ = 'available'), "
                            "TOTAL(NOT held) FROM (SELECT ro.occ_status AS occ, ro.id IN (SELECT r.room_id FROM "
                            "reservations r WHERE r.deleted_at IS NULL AND r.is_cancelled = 0 AND r.stay_status IN "
                            "('expected', 'checkedIn') AND r.check_in < ?3 AND r.check_in > ?2 - (SELECT "
                            "MAX(l.check_out - l.check_in) FROM reservations l) AND +r.check_out > ?2) AS held FROM "
                            "rooms ro JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS NULL WHERE "
                            "ro.hotel_id = ?1 AND ro.deleted_at IS NULL LIMIT -1)"};

    // The offset of local time now: the bare side groups by whole days at one offset.
    static qint64 offset() { return currentDateTime().offsetFromUtc(); }
    // The local day of an instant, at that offset.
    static qint64 localDay(const QDateTime &t) { return (t.toSecsSinceEpoch() + offset()) / 86400; }

    // The week's takings with their best day, the year's with their best month when `year` (the
    // revenue chart's month view), and the day's takings.
    double readTakings(bool year = true)
    {
        double sink = 0;
        const Period week = getCurrentWeek();
        const auto day = &BareDashboard::localDay;
        const auto sums = [&](Stmt &s, const Period &p) {
            s.text(1, s_set.hotel).integer(2, day(*p.from)).integer(3, day(*p.to));
            double best = 0;
            while (s.step()) {
                sink += s.realAt(1);
                best = std::max(best, s.realAt(1));
            }
            s.reset();
            atTheEnd.text(1, s_set.hotel).time(2, *p.to);
            atTheEnd.step();
            sink += best - atTheEnd.realAt(0);
            atTheEnd.reset();
        };
        sums(revenueByDay, week);
        if (year)
            sums(revenueByMonth, getCurrentMonth());
        takings.text(1, s_set.hotel)
            .integer(2, day(*todayTakings().from))
            .integer(3, day(*todayTakings().to));
        takings.step();
        sink += takings.realAt(0);
        takings.reset();
        return sink;
    }

    // The availability card's counts over a night (all rooms, held and occupied, held and
    // available, free), which the summary's free rooms, the occupancy chart's scale and the
    // reception's tile take too: read once.
    double readRoomCounts(const Period &night)
    {
        double sink = 0;
        roomCounts.text(1, s_set.hotel).time(2, *night.from).time(3, *night.to);
        roomCounts.step();
        for (int i = 0; i < 4; ++i)
            sink += double(roomCounts.intAt(i));
        roomCounts.reset();
        return sink;
    }

    // The dashboard's figures in its first (week) view, today's arrivals and departures aside (the
    // two day lists, BareArrivalsDepartures, which it counts): the week's takings with their best
    // day and the day's takings, the week's stays in house at noon, the rooms' counts over
    // tonight, and the first five tasks to do.
    double read()
    {
        double sink = readTakings(false);
        const Period week = getCurrentWeek();
        // In house at each noon of the week, a row a day.
        {
            const qint64 first = QDate(1970, 1, 1).daysTo(week.from->date());
            QList<qint64> counts(7, 0);
            inHouse.text(1, s_set.hotel).integer(2, first).integer(3, first + 6);
            while (inHouse.step())
                counts[inHouse.intAt(0) - first] = inHouse.intAt(1);
            inHouse.reset();
            sink += double(counts.front());
        }
        sink += readRoomCounts(tonight());
        tasks.text(1, s_set.hotel);
        sink += double(bareRows(tasks).size());
        return sink;
    }
};

// A new reservation with a new client and its first payment, as insertReservation writes it.
struct BareInsert
{
    Stmt reference{s_bare, "SELECT 1 FROM reservations WHERE reference = ? LIMIT 1"};
    Stmt overlap{s_bare, "SELECT 1 FROM reservations WHERE room_id = ? AND deleted_at IS NULL AND "
                         "is_cancelled = 0 AND check_in < ? AND check_out > ? LIMIT 1"};
    Stmt identity{s_bare, "SELECT 1 FROM clients WHERE id_number = ? AND deleted_at IS NULL LIMIT 1"};
    Stmt client{s_bare,
                "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, "
                "preferences, group_id) VALUES (?, ?, ?, 'individual', '690000000', 'new@example.org', "
                "'newClient', '', ?)"};
    Stmt reservation{s_bare,
                     "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, "
                     "discount, payment_status, is_cancelled, client_id, room_id) VALUES (?, ?, ?, ?, "
                     "'expected', 0, 'pending', 0, ?, ?)"};
    Stmt payment{s_bare, "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) "
                         "VALUES (?, ?, ?, ?, ?)"};
    Stmt stay{s_bare, "SELECT r.check_in, r.check_out, r.discount, ro.price FROM reservations r "
                      "LEFT JOIN rooms ro ON ro.id = r.room_id WHERE r.id = ?"};
    Stmt extras{s_bare, "SELECT TOTAL(e.price) FROM reservation_extras x JOIN extras e ON e.id = x.extra_id AND "
                        "e.deleted_at IS NULL WHERE x.reservation_id = ? AND x.deleted_at IS NULL"};
    Stmt paid{s_bare, "SELECT TOTAL(amount) FROM payments WHERE reservation_id = ? AND deleted_at IS NULL"};
    Stmt status{s_bare,
                "UPDATE reservations SET payment_status = ?, synced = 0, updated_at = ? WHERE id = ?"};
    Stmt journal{s_bare, "INSERT INTO activities (id, label, date, user_id) VALUES (?, ?, ?, ?)"};

    // Returns the new stay's client's id.
    QString insert(const QString &roomId, const QDateTime &checkIn, const QDateTime &checkOut)
    {
        const qint64 now = currentDateTime().toSecsSinceEpoch();
        exec(s_bare, "BEGIN IMMEDIATE");
        QString ref;
        do {
            ref = ReservationRefGenerator::generate();
            reference.text(1, ref);
        } while ([&] {
            const bool taken = reference.step();
            reference.reset();
            return taken;
        }());
        overlap.text(1, roomId).time(2, checkOut).time(3, checkIn);
        if (overlap.step())
            throw std::runtime_error("the benchmark's room is held");
        overlap.reset();
        const QString clientId = generateUuid(), id = generateUuid();
        const QString idNumber = QStringLiteral("NEW-") + clientId;
        identity.text(1, idNumber);
        if (identity.step())
            throw std::runtime_error("the benchmark's client exists");
        identity.reset();
        client.text(1, clientId)
            .text(2, idNumber)
            .text(3, QStringLiteral("Binta Sow"))
            .text(4, s_set.group)
            .run();
        journal.text(1, generateUuid())
            .text(2, QStringLiteral("client_created"))
            .integer(3, now)
            .text(4, s_set.admin)
            .run();
        reservation.text(1, id)
            .text(2, ref)
            .time(3, checkIn)
            .time(4, checkOut)
            .text(5, clientId)
            .text(6, roomId)
            .run();
        payment.text(1, generateUuid()).real(2, 5000).integer(3, now).text(4, id).text(5, s_set.method).run();
        stay.text(1, id);
        stay.step();
        extras.text(1, id);
        extras.step();
        const double total =
            stay.timeAt(0).date().daysTo(stay.timeAt(1).date()) * stay.realAt(3) * (1 - stay.realAt(2) / 100) +
            extras.realAt(0);
        stay.reset();
        extras.reset();
        paid.text(1, id);
        paid.step();
        const double sum = paid.realAt(0);
        paid.reset();
        status.text(1, QString::fromLatin1(sum <= 0              ? "pending"
                                           : sum < total - 0.005 ? "partial"
                                                                 : "paid"))
            .integer(2, now)
            .text(3, id)
            .run();
        journal.text(1, generateUuid())
            .text(2, QStringLiteral("payment_created"))
            .integer(3, now)
            .text(4, s_set.admin)
            .run();
        journal.text(1, generateUuid())
            .text(2, QStringLiteral("reservation_created"))
            .integer(3, now)
            .text(4, s_set.admin)
            .run();
        exec(s_bare, "COMMIT");
        return clientId;
    }
};

// The planning month, in the light rows the tiles and the rows' headers show: the rooms with an
// arrival in the period (from the first of the month on), by their first arrival, with their
// number, floor and type; the month's stays with their room, days, payment status and guest (by id
// and name), in check-in order (sorted by SQLite here).
struct BarePlanning
{
    struct Row
    {
        QString id;
        QString number;
        qint64 floor = 0;
        QString typeId;
        QString hotelId;
        QString typeLabel;
    };
    struct Tile
    {
        QString id;
        QString roomId;
        QString clientId;
        QDateTime checkIn;
        QDateTime checkOut;
        PaymentStatus paymentStatus = PaymentStatus::pending;
        QString guestName;
    };

    Stmt rooms{s_bare,
               "SELECT ro.id, ro.number, ro.floor, ro.type_id, ro.hotel_id, t.label, (SELECT r.check_in FROM "
               "reservations r JOIN clients c ON c.id = r.client_id AND c.deleted_at IS NULL WHERE "
               "r.room_id = ro.id AND r.deleted_at IS NULL AND r.is_cancelled = 0 AND r.check_in >= ?2 "
               "ORDER BY r.check_in LIMIT 1) AS first FROM rooms ro JOIN room_types t ON t.id = ro.type_id "
               "AND t.deleted_at IS NULL WHERE ro.hotel_id = ?1 AND ro.deleted_at IS NULL AND first IS NOT "
               "NULL ORDER BY first, ro.number"};
    Stmt stays{s_bare,
               "SELECT r.id, r.room_id, r.client_id, r.check_in, r.check_out, r.payment_status, c.name "
               "FROM reservations r" QUELMO_BARE_LIVE_JOINS
               " WHERE ro.hotel_id = ?1 AND r.deleted_at IS NULL AND r.is_cancelled = 0 AND r.check_in >= ?2 "
               "AND r.check_in < ?3 AND r.check_out > ?4 ORDER BY r.check_in"};

    // The rows alone: the rooms with an arrival from the first of the month on.
    QList<Row> readRows()
    {
        const QDateTime first = *planningMonth().from;
        QList<Row> rows;
        this->rooms.text(1, s_set.hotel).time(2, first);
        while (this->rooms.step())
            rows.append(Row{.id = this->rooms.textAt(0),
                            .number = this->rooms.textAt(1),
                            .floor = this->rooms.intAt(2),
                            .typeId = this->rooms.textAt(3),
                            .hotelId = this->rooms.textAt(4),
                            .typeLabel = this->rooms.textAt(5)});
        this->rooms.reset();
        return rows;
    }

    std::pair<QList<Row>, QList<Tile>> read()
    {
        const QDateTime first = *planningMonth().from;
        QList<Row> rows = readRows();
        QList<Tile> tiles;
        stays.text(1, s_set.hotel).time(2, first).time(3, first.addMonths(1)).time(4, first);
        while (stays.step())
            tiles.append(Tile{.id = stays.textAt(0),
                              .roomId = stays.textAt(1),
                              .clientId = stays.textAt(2),
                              .checkIn = stays.timeAt(3),
                              .checkOut = stays.timeAt(4),
                              .paymentStatus = stays.enumAt<PaymentStatus>(5),
                              .guestName = stays.textAt(6)});
        stays.reset();
        return {rows, tiles};
    }
};

// A stay on a day nobody holds (far in the future, one benchmark side per decade).
std::pair<QString, QDateTime> freeSlot(int &day, int decade)
{
    const QDateTime base(QDate(2040 + 10 * decade, 1, 1), QTime(12, 0));
    const int n = day++;
    return {s_set.roomIds[n % s_set.roomIds.size()], base.addDays(2 * (n / s_set.roomIds.size()))};
}

// The first page of a list of reservations, the latest made first, as the lists read it: along
// the index of the time of making (s_byCreation, the hotel's condition of such a list).
const char *const s_firstPage = " ORDER BY r.created_at DESC, r.rowid DESC LIMIT 50";
const char *const s_byCreation = "+ro.hotel_id = ?1";

QString searchText()
{
    return QStringLiteral("number 12");
}

// ---- the benchmarks ----

// Today's arrivals and departures: the two day lists the dashboard's cards show and its summary
// and the reception's tiles count.
void arrivalsDeparturesOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    for (auto _ : state) {
        Watched watched(*container);
        watched.async(dayStaysProvider(arrivals()));
        watched.async(dayStaysProvider(departures()));
        watched.waitSettled();
        dropAfterwards(state, watched);
    }
}

// The same two day lists, light rows, and their lengths.
void arrivalsDeparturesBare(benchmark::State &state)
{
    BareArrivalsDepartures bare;
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.read());
}

void receptionFirstOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    for (auto _ : state) {
        Watched watched(*container);
        // What the reception page reads: the list's first page, and the count of its tile.
        watched.async(reservationPagesProvider(ReservationFilter{}));
        watched.async(reservationCountProvider(std::nullopt));
        watched.waitSettled();
        dropAfterwards(state, watched);
    }
}

void receptionFirstBare(benchmark::State &state)
{
    BareReservationList bare{s_firstPage, s_byCreation};
    BareCount count = bareStayCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(count.read(s_set.hotel));
        benchmark::DoNotOptimize(bare.read().size());
    }
}

void freeRoomsOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    for (auto _ : state) {
        Watched watched(*container);
        watched.async(availableRoomsProvider(sevenNights()));
        watched.waitSettled();
        dropAfterwards(state, watched);
    }
}

void freeRoomsBare(benchmark::State &state)
{
    BareRooms bare;
    for (auto _ : state)
        benchmark::DoNotOptimize(BareRooms::read(bare.free, sevenNights()).size());
}

// The time the database's thread has run on a core.
qint64 databaseCpuNs()
{
    return await(db().run([](sql::Connection &) { return threadCpuNs(); }));
}

// The dashboard's figures as it opens: every card but the list of the latest stays (watchDashboard).
// Beside the time, the time each thread ran on a core per opening (the GUI thread's "gui_cpu_ms",
// the database's "db_cpu_ms"; the letting go of the providers afterwards included): on a busy
// machine the threads wait for cores, and what they run counts more than the wall time.
void dashboardOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    const qint64 gui0 = threadCpuNs(), db0 = databaseCpuNs();
    for (auto _ : state) {
        Watched watched(*container);
        watchDashboard(watched);
        watched.waitSettled();
        dropAfterwards(state, watched);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["gui_cpu_ms"] = double(threadCpuNs() - gui0) / 1e6 / iterations;
    state.counters["db_cpu_ms"] = double(databaseCpuNs() - db0) / 1e6 / iterations;
}

// The same figures: the week view's sums, counts and tasks, and the two day lists counted.
void dashboardBare(benchmark::State &state)
{
    BareDashboard figures;
    BareArrivalsDepartures lists;
    for (auto _ : state)
        benchmark::DoNotOptimize(figures.read() + double(lists.read()));
}

// The dashboard's takings alone: the revenue chart in both its views (the week's and the year's
// series with their best day and month), and the summary's takings of the day.
void takingsOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    const Period week = getCurrentWeek(), year = getCurrentMonth();
    for (auto _ : state) {
        Watched watched(*container);
        watched.computed(weeklyRevenusProvider(week));
        watched.computed(monthlyRevenusProvider(year));
        watched.async(weeklyMaxRevenueProvider(week));
        watched.async(monthlyMaxRevenueProvider(year));
        watched.plain(totalRevenusProvider(todayTakings()));
        watched.waitSettled();
        dropAfterwards(state, watched);
    }
}

void takingsBare(benchmark::State &state)
{
    BareDashboard figures;
    for (auto _ : state)
        benchmark::DoNotOptimize(figures.readTakings());
}

// The takings per day filled again from every payment with its stay, room and client: what the
// upgrade to them and an opening in another zone cost, once.
void takingsRebuiltOurs(benchmark::State &state)
{
    for (auto _ : state)
        await(db().transaction([](sql::Connection &c) { takings::rebuild(c); }));
}

void takingsRebuiltBare(benchmark::State &state)
{
    for (auto _ : state) {
        exec(s_bare, "BEGIN IMMEDIATE");
        exec(s_bare, "DELETE FROM takings_by_day");
        exec(s_bare,
             "INSERT INTO takings_by_day (hotel_id, day, amount, payments) SELECT ro.hotel_id, "
             "(CAST((p.date + COALESCE((SELECT o.utc_offset FROM takings_zone_offsets o WHERE o.since <= "
             "p.date ORDER BY o.since DESC LIMIT 1), 0) + 86400000000) / 86400 AS INTEGER) - 1000000), "
             "TOTAL(CASE WHEN abs(p.amount) <= 1.7976931348623157e308 THEN "
             "p.amount ELSE 0 END), COUNT(*) FROM payments p JOIN reservations r ON r.id = "
             "p.reservation_id JOIN rooms ro ON ro.id = r.room_id JOIN clients c ON c.id = r.client_id "
             "WHERE p.deleted_at IS NULL AND r.deleted_at IS NULL AND ro.deleted_at IS NULL AND "
             "c.deleted_at IS NULL GROUP BY 1, 2");
        exec(s_bare, "COMMIT");
    }
}

void clientSearchOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    bool odd = false;
    for (auto _ : state) {
        // The register's search box: a new text reads the list again.
        container->set(
            filterClientProvider,
            std::optional<QString>(searchText() + (odd ? QStringLiteral("") : QStringLiteral("3"))));
        odd = !odd;
        Watched watched(*container);
        // The register reads the first page of the clients whose names hold the text.
        watched.async(clientPagesProvider(*container->read(filterClientProvider)));
        watched.waitSettled();
        dropAfterwards(state, watched);
    }
}

void clientSearchBare(benchmark::State &state)
{
    Stmt search(s_bare, "SELECT " QUELMO_BARE_CLIENT(
                            "c") " FROM clients c WHERE c.group_id = ? AND "
                                 "c.deleted_at IS NULL AND instr(lower(c.name), lower(?)) > 0 "
                                 "ORDER BY c.name COLLATE NOCASE, c.rowid LIMIT 50");
    bool odd = false;
    for (auto _ : state) {
        QList<ClientModel> found;
        search.text(1, s_set.group).text(2, searchText() + (odd ? QStringLiteral("") : QStringLiteral("3")));
        odd = !odd;
        while (search.step())
            found.append(bareClient(search, 0));
        search.reset();
        benchmark::DoNotOptimize(found.size());
    }
}

void planningOurs(benchmark::State &state)
{
    PlanningTimeline timeline;
    timeline.resize(s_viewport);
    timeline.setMonth(planningMonth().from->date());
    QImage image(s_viewport, QImage::Format_ARGB32_Premultiplied);
    const auto rooms = planningRoomsProvider(planningPeriod());
    const auto stays = planningStaysProvider(
        PlanningMonth{.period = planningPeriod(), .month = planningMonth().from->date()});
    const auto container = hotelContainer();
    for (auto _ : state) {
        Watched watched(*container);
        watched.async(rooms);
        watched.async(stays);
        watched.waitSettled();
        QList<PlanningTimeline::RoomRow> rows;
        const auto roomList = container->read(rooms);
        for (const RoomModel &room : *roomList.valueOrNull())
            rows.append(PlanningTimeline::RoomRow{.roomId = *room.id, .room = room});
        timeline.setContent(std::move(rows), *container->read(stays).valueOrNull());
        timeline.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        dropAfterwards(state, watched);
    }
}

// The least a painter does for the same month: each visible tile's box and elided name.
void planningBare(benchmark::State &state)
{
    BarePlanning bare;
    QImage image(s_viewport, QImage::Format_ARGB32_Premultiplied);
    const QDate first = planningMonth().from->date();
    constexpr int rowHeight = 44, dayWidth = 60, left = 200, top = 84;
    for (auto _ : state) {
        const auto [rows, list] = bare.read();
        QHash<QString, int> rowOf;
        for (const BarePlanning::Row &room : rows)
            rowOf.insert(room.id, int(rowOf.size()));
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(painter.font());
        for (const BarePlanning::Tile &r : list) {
            const int at = rowOf.value(r.roomId, -1);
            if (at < 0)
                continue;
            const double start = first.daysTo(r.checkIn.date()) + r.checkIn.time().hour() / 24.0;
            const double end = first.daysTo(r.checkOut.date()) + r.checkOut.time().hour() / 24.0;
            const QRect rect(left + int(start * dayWidth), top + at * rowHeight + 4,
                             int((end - start) * dayWidth), rowHeight - 8);
            if (!rect.intersects(image.rect()))
                continue;
            painter.setPen(Qt::NoPen);
            painter.setBrush(toColor(r.paymentStatus));
            painter.drawRoundedRect(rect, 5, 5);
            painter.setPen(Qt::white);
            painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(r.guestName, Qt::ElideRight, rect.width() - 16));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void newReservationOurs(benchmark::State &state)
{
    const auto container = hotelContainer();
    Watched watched(*container);
    // Every screen open: the dashboard with its list of the ten latest stays, the reception page
    // (its list's first page and its tiles: the stays and tasks counted, and the day lists and
    // room counts the dashboard watches already), the planning, the client register and the
    // booking form's free rooms.
    watchDashboard(watched);
    watched.async(reservationPagesProvider(ReservationFilter{.limit = 10}));
    watched.async(reservationPagesProvider(ReservationFilter{}));
    watched.async(reservationCountProvider(std::nullopt));
    watched.async(taskCountProvider(std::nullopt));
    watched.async(taskCountProvider(TaskFilter{.priority = TaskPriority::urgent}));
    watched.async(planningRoomsProvider(planningPeriod()));
    watched.async(planningStaysProvider(
        PlanningMonth{.period = planningPeriod(), .month = planningMonth().from->date()}));
    watched.async(clientPagesProvider(QString()));
    watched.async(availableRoomsProvider(sevenNights()));
    watched.waitSettled();
    // The reservation and its payment are journaled under the signed-in user (offline sign-in).
    const dataset::Options admin;
    await(container->notifier(authUserProvider)->login(admin.adminEmail, admin.adminPassword));
    const auto notifier = container->notifier(reservationsProvider(std::nullopt));
    for (auto _ : state) {
        const auto [roomId, checkIn] = freeSlot(s_ourDay, 0);
        ReservationModel reservation{.checkIn = checkIn,
                                     .checkOut = checkIn.addDays(2),
                                     .stayStatus = StayStatus::expected,
                                     .paymentStatus = PaymentStatus::pending,
                                     .roomId = roomId,
                                     .client =
                                         ClientModel{.idNumber = QStringLiteral("NEW-") + generateUuid(),
                                                     .name = QStringLiteral("Binta Sow"),
                                                     .type = ClientType::individual,
                                                     .phone = QStringLiteral("690000000"),
                                                     .email = QStringLiteral("new@example.org"),
                                                     .fidelityStatus = FidelityStatus::newClient,
                                                     .preferences = QString(),
                                                     .groupId = s_set.group}};
        const ReservationModel made = await(notifier->insertReservation(
            std::move(reservation), PaymentModel{.amount = 5000.0, .paymentMethodId = s_set.method}));
        // Done when the reception's first page shows the new stay (the latest made comes first),
        // and every other watched list and figure has come back.
        while (!shownFirst(*container, *made.id))
            spin();
        watched.waitSettled();
    }
}

// The same booking written with plain statements, then what it changes on the open screens read
// again, as the application's watches read it again: a payment taken now, a new client, a stay far
// from today, from this month and from the coming nights. The week's takings with their best day
// and the day's takings; the dashboard's ten latest stays and the reception's first page (with
// payments and extras); the stays' count, read once before and kept by testing the new stay alone
// (on the hotel's live room of a live type, of a live guest); the planning's rows (the rooms by
// their first arrival from the first of the month on, which a stay to come may change); and the
// client register's first page. The rest (the day lists, the room counts, the stays in house, the
// tasks, the planning month's tiles, the free rooms) reads nothing the booking writes: neither
// side reads it again.
void newReservationBare(benchmark::State &state)
{
    BareInsert insert;
    BareDashboard dashboard;
    BareReservationList latest{" ORDER BY r.created_at DESC, r.rowid DESC LIMIT 10", s_byCreation};
    BareReservationList reception{s_firstPage, s_byCreation};
    qint64 stays = bareStayCount().read(s_set.hotel);
    Stmt counted(s_bare, "SELECT EXISTS (SELECT 1 FROM rooms ro JOIN room_types t ON t.id = ro.type_id AND "
                         "t.deleted_at IS NULL WHERE ro.id = ?1 AND ro.hotel_id = ?2 AND ro.deleted_at IS NULL) "
                         "AND EXISTS (SELECT 1 FROM clients c WHERE c.id = ?3 AND c.deleted_at IS NULL)");
    BarePlanning planning;
    Stmt clients(s_bare, s_registerFirstPage);
    for (auto _ : state) {
        const auto [roomId, checkIn] = freeSlot(s_bareDay, 1);
        const QString clientId = insert.insert(roomId, checkIn, checkIn.addDays(2));
        counted.text(1, roomId).text(2, s_set.hotel).text(3, clientId);
        counted.step();
        stays += counted.intAt(0);
        counted.reset();
        double sink = dashboard.readTakings(false) + double(latest.read().size()) +
                      double(reception.read().size()) + double(stays);
        sink += double(planning.readRows().size()) + double(readRegisterPage(clients).size());
        benchmark::DoNotOptimize(sink);
    }
}

// ---- each page's first screen, bare: what it shows when it opens (its first page of rows and its
// tiles), read with plain statements. The application's side of these is app_bench's step for the
// page (built, read and painted once); the table of bench/screen_figures.sh sets them side by side.

// The first page of the hotel's payments, latest first (with their stay, client and method), for a
// period or for all time, and their total.
struct BarePayments
{
    static constexpr const char *select =
        "SELECT p.id, p.amount, p.date, p.reservation_id, p.payment_method_id, p.created_at, p.updated_at, "
        "p.deleted_at, m.label, " QUELMO_BARE_RESERVATION("r") ", " QUELMO_BARE_CLIENT(
            "c") " FROM payments p JOIN reservations r ON r.id = p.reservation_id AND r.deleted_at IS NULL "
                 "JOIN rooms ro ON ro.id = r.room_id AND ro.deleted_at IS NULL "
                 "JOIN clients c ON c.id = r.client_id AND c.deleted_at IS NULL "
                 "LEFT JOIN payment_methods m ON m.id = p.payment_method_id "
                 "WHERE +ro.hotel_id = ?1 AND p.deleted_at IS NULL";
    Stmt all{s_bare, (QByteArray(select) + " ORDER BY p.date DESC, p.rowid DESC LIMIT 50").constData()};
    Stmt within{s_bare, (QByteArray(select) +
                         " AND p.date >= ?2 AND p.date < ?3 ORDER BY p.date DESC, p.rowid DESC LIMIT 50")
                            .constData()};
    // The takings, from the sums kept per hotel and local day, as the application reads them: all
    // of them, or whole local days (bound as day numbers).
    Stmt total{s_bare, "SELECT TOTAL(amount) FROM takings_by_day WHERE hotel_id = ?1"};
    Stmt totalWithin{
        s_bare, "SELECT TOTAL(amount) FROM takings_by_day WHERE hotel_id = ?1 AND day >= ?2 AND day < ?3"};

    static QList<PaymentModel> page(Stmt &s, const std::optional<Period> &period = std::nullopt)
    {
        QList<PaymentModel> list;
        s.text(1, s_set.hotel);
        if (period)
            s.time(2, *period->from).time(3, *period->to);
        while (s.step()) {
            auto stay = std::make_shared<ReservationModel>(bareReservation(s, 9));
            stay->client = bareClient(s, 22);
            list.append(PaymentModel{.id = s.textAt(0),
                                     .amount = s.realAt(1),
                                     .date = s.timeAt(2),
                                     .reservationId = s.textAt(3),
                                     .paymentMethodId = s.textAt(4),
                                     .paymentMethod = PaymentMethodModel{.label = s.textAt(8)},
                                     .reservation = std::move(stay),
                                     .createdAt = s.timeAt(5),
                                     .updatedAt = s.timeAt(6),
                                     .deletedAt = s.optionalTime(7)});
        }
        s.reset();
        return list;
    }
    // The takings of the local days from the period's start to its end (both at midnight).
    static double sum(Stmt &s, const std::optional<Period> &period = std::nullopt)
    {
        s.text(1, s_set.hotel);
        if (period)
            s.integer(2, BareDashboard::localDay(*period->from))
                .integer(3, BareDashboard::localDay(*period->to));
        s.step();
        const double value = s.realAt(0);
        s.reset();
        return value;
    }
};

// The dashboard as it opens: its figures (the week view), today's arrivals and departures (light
// rows, counted for the summary), and the ten latest stays with their payments and extras.
struct BareHome
{
    BareDashboard figures;
    BareArrivalsDepartures lists;
    BareReservationList latest{" ORDER BY r.created_at DESC, r.rowid DESC LIMIT 10", s_byCreation};

    double read() { return figures.read() + double(lists.read()) + double(latest.read().size()); }
};

// Today's local day, as the cash desk and the journal show it.
Period todayOnly()
{
    const QDateTime from = today(0);
    return Period{.from = from, .to = QDateTime(from.date().addDays(1), QTime(0, 0))};
}

// The statements of a page that reads rows of its own, each bound to the hotel or the group.
double readEach(std::initializer_list<std::pair<Stmt *, const QString *>> reads)
{
    double sink = 0;
    for (const auto &[statement, scope] : reads) {
        if (scope)
            statement->text(1, *scope);
        sink += double(bareRows(*statement).size());
    }
    return sink;
}

// The sign-in: the user by e-mail, the password checked against its stored hash, the hotel, then
// the dashboard (the reads the application makes between the click and the dashboard painted).
void signInBare(benchmark::State &state)
{
    Stmt user(s_bare, "SELECT id, name, role, email, password, hotel_id FROM users WHERE email = ? AND "
                      "deleted_at IS NULL LIMIT 1");
    Stmt hotel(s_bare, "SELECT * FROM hotels WHERE id = ? AND deleted_at IS NULL");
    BareHome home;
    const dataset::Options admin;
    for (auto _ : state) {
        user.text(1, admin.adminEmail);
        if (!user.step() || !crypto::bcryptVerify(admin.adminPassword, user.textAt(4)))
            throw std::runtime_error("the administrator cannot sign in");
        const QString hotelId = user.textAt(5);
        user.reset();
        hotel.text(1, hotelId);
        benchmark::DoNotOptimize(bareRows(hotel).size() + home.read());
    }
}

void homeBare(benchmark::State &state)
{
    BareHome home;
    for (auto _ : state)
        benchmark::DoNotOptimize(home.read());
}

void planningPageBare(benchmark::State &state)
{
    BarePlanning planning;
    for (auto _ : state) {
        const auto [rows, stays] = planning.read();
        benchmark::DoNotOptimize(rows.size() + stays.size());
    }
}

// The reception page: the list's first page, and its tiles: the stays, the tasks and the urgent
// ones counted, today's arrivals and departures counted on the day's two lists (light rows), and
// the rooms free tonight taken from the room counts.
void receptionPageBare(benchmark::State &state)
{
    BareReservationList list{s_firstPage, s_byCreation};
    BareArrivalsDepartures days;
    BareDashboard counts;
    BareCount stays = bareStayCount();
    BareCount allTasks = bareTaskCount("deleted_at IS NULL");
    BareCount urgent = bareTaskCount("deleted_at IS NULL AND priority = 'urgent'");
    for (auto _ : state) {
        double sink = double(list.read().size()) + double(stays.read(s_set.hotel)) +
                      double(allTasks.read(s_set.hotel)) + double(urgent.read(s_set.hotel));
        sink += double(days.read()) + counts.readRoomCounts(tonight());
        benchmark::DoNotOptimize(sink);
    }
}

// The client register's first page.
void clientsPageBare(benchmark::State &state)
{
    Stmt page(s_bare, s_registerFirstPage);
    for (auto _ : state)
        benchmark::DoNotOptimize(readRegisterPage(page).size());
}

// The housekeeping board: every room of the hotel with its type, and the staff to assign.
void houseKeeperPageBare(benchmark::State &state)
{
    BareRooms rooms;
    Stmt staff(s_bare, "SELECT * FROM users WHERE hotel_id = ? AND deleted_at IS NULL");
    for (auto _ : state)
        benchmark::DoNotOptimize(double(BareRooms::read(rooms.all).size()) +
                                 readEach({{&staff, &s_set.hotel}}));
}

// The cash desk: today's takings and payments, and the first page of every payment.
void cashDeskPageBare(benchmark::State &state)
{
    BarePayments payments;
    for (auto _ : state)
        benchmark::DoNotOptimize(BarePayments::sum(payments.totalWithin, todayOnly()) +
                                 double(BarePayments::page(payments.within, todayOnly()).size()) +
                                 double(BarePayments::page(payments.all).size()));
}

// The ledger: the takings of all time and the first page of the payments.
void ledgerPageBare(benchmark::State &state)
{
    BarePayments payments;
    for (auto _ : state)
        benchmark::DoNotOptimize(BarePayments::sum(payments.total) +
                                 double(BarePayments::page(payments.all).size()));
}

void hotelInfoPageBare(benchmark::State &state)
{
    Stmt hotels(s_bare, "SELECT * FROM hotels WHERE group_id = ? AND deleted_at IS NULL");
    for (auto _ : state)
        benchmark::DoNotOptimize(readEach({{&hotels, &s_set.group}}));
}

// The inventory: the room categories, and the first page of room cards (by number, with type and
// amenities).
void inventoryPageBare(benchmark::State &state)
{
    Stmt categories(s_bare, "SELECT * FROM room_categories WHERE deleted_at IS NULL");
    Stmt cards(s_bare, "SELECT " QUELMO_BARE_ROOM("ro") ", " QUELMO_BARE_TYPE(
                           "t") " FROM rooms ro JOIN room_types t ON t.id = ro.type_id AND t.deleted_at IS "
                                "NULL WHERE ro.hotel_id = ?1 AND ro.deleted_at IS NULL ORDER BY "
                                "ro.number_key LIMIT 50");
    Stmt amenities(s_bare, "SELECT x.room_id, a.id, a.label FROM json_each(?1) ids JOIN room_amenities x ON "
                           "x.room_id = ids.value AND x.deleted_at IS NULL JOIN amenities a ON a.id = "
                           "x.amenity_id AND a.deleted_at IS NULL");
    for (auto _ : state) {
        double sink = readEach({{&categories, nullptr}});
        QByteArray ids = "[";
        cards.text(1, s_set.hotel);
        while (cards.step()) {
            const RoomModel room = bareRoom(cards, 0);
            ids += (ids.size() > 1 ? ",\"" : "\"") + room.id->toUtf8() + '"';
        }
        cards.reset();
        amenities.text(1, QString::fromUtf8(ids + ']'));
        sink += double(bareRows(amenities).size());
        benchmark::DoNotOptimize(sink);
    }
}

// The team: the hotel's staff and the hotel.
void teamPageBare(benchmark::State &state)
{
    Stmt staff(s_bare, "SELECT * FROM users WHERE hotel_id = ? AND deleted_at IS NULL");
    Stmt hotel(s_bare, "SELECT * FROM hotels WHERE id = ? AND deleted_at IS NULL");
    for (auto _ : state)
        benchmark::DoNotOptimize(readEach({{&staff, &s_set.hotel}, {&hotel, &s_set.hotel}}));
}

// The journal: its first page, latest first, with each entry's user, and today's entries counted.
void journalPageBare(benchmark::State &state)
{
    Stmt page(s_bare, "SELECT a.id, a.label, a.description, a.date, u.id, u.name, u.role FROM activities a "
                      "JOIN users u ON u.id = a.user_id AND u.deleted_at IS NULL WHERE +u.hotel_id = ?1 AND "
                      "a.deleted_at IS NULL ORDER BY a.date DESC, a.rowid DESC LIMIT 50");
    Stmt todays(s_bare,
                "SELECT COUNT(*) FROM activities a JOIN users u ON u.id = a.user_id AND "
                "u.deleted_at IS NULL WHERE +u.hotel_id = ?1 AND a.deleted_at IS NULL AND a.date >= ?2 "
                "AND a.date < ?3");
    for (auto _ : state) {
        todays.text(1, s_set.hotel).time(2, *todayOnly().from).time(3, *todayOnly().to);
        benchmark::DoNotOptimize(readEach({{&page, &s_set.hotel}}) + double(bareRows(todays).size()));
    }
}

void profilePageBare(benchmark::State &state)
{
    Stmt user(s_bare, "SELECT * FROM users WHERE id = ? AND deleted_at IS NULL");
    for (auto _ : state)
        benchmark::DoNotOptimize(readEach({{&user, &s_set.admin}}));
}

// The reception list read page after page to its end, as its scroll reads it: 50 rows a page
// (with client, room, type, payments and extras) after the last row of the page before. The time
// is a page's; at the end the list starts again from its first page.
void receptionPageOf50Bare(benchmark::State &state)
{
    BareReservationList first{s_firstPage, s_byCreation};
    BareReservationList next{" AND (r.created_at, r.rowid) < (?2, ?3) ORDER BY r.created_at DESC, r.rowid "
                             "DESC LIMIT 50",
                             s_byCreation};
    Stmt rowid(s_bare, "SELECT rowid FROM reservations WHERE id = ?");
    std::optional<std::pair<QDateTime, qint64>> after;
    for (auto _ : state) {
        const QList<ReservationModel> page =
            after ? next.read([&](Stmt &s) { s.time(2, after->first).integer(3, after->second); })
                  : first.read();
        if (page.size() < 50) {
            after.reset();
            continue;
        }
        rowid.text(1, *page.back().id);
        rowid.step();
        after = {*page.back().createdAt, rowid.intAt(0)};
        rowid.reset();
    }
}

class SummaryReporter final : public RatioReporter
{
public:
    void summary(long dataKiB) const
    {
        std::printf(
            "\nRatios to the bare sqlite3 path (real time; the median with --benchmark_repetitions):\n");
        for (const auto &[what, name] : s_cases)
            printRatio(what, std::string(name) + "/ours", std::string(name) + "/bare");
        std::printf("Peak resident memory: %.1f MiB (%.1f MiB after generating the data set)\n",
                    peakKiB() / 1024.0, dataKiB / 1024.0);
    }

    static constexpr std::pair<const char *, const char *> s_cases[] = {
        {"today's arrivals and departures", "arrivals_departures"},
        {"reception list, first screen", "reception_first_screen"},
        {"free rooms for 7 nights", "free_rooms_7_nights"},
        {"new reservation, every open screen updated", "new_reservation"},
        {"planning month, data to painted widget", "planning_month"},
        {"client search", "client_search"},
        {"dashboard's figures", "dashboard_figures"},
        {"dashboard's takings alone", "dashboard_takings"},
        {"takings per day filled again", "takings_rebuilt"},
    };
};

void registerAll()
{
    const auto ms = [](benchmark::internal::Benchmark *b) {
        return b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    const auto pair = [&](const char *name, void (*ours)(benchmark::State &),
                          void (*bare)(benchmark::State &), int iterations) {
        auto *b = ms(benchmark::RegisterBenchmark((std::string(name) + "/bare").c_str(), bare));
        auto *o = ms(benchmark::RegisterBenchmark((std::string(name) + "/ours").c_str(), ours));
        if (iterations > 0) {
            b->Iterations(iterations);
            o->Iterations(iterations);
        }
    };
    pair("arrivals_departures", arrivalsDeparturesOurs, arrivalsDeparturesBare, 0);
    pair("reception_first_screen", receptionFirstOurs, receptionFirstBare, 5);
    pair("free_rooms_7_nights", freeRoomsOurs, freeRoomsBare, 0);
    pair("new_reservation", newReservationOurs, newReservationBare, 10);
    pair("planning_month", planningOurs, planningBare, 0);
    pair("client_search", clientSearchOurs, clientSearchBare, 0);
    pair("dashboard_figures", dashboardOurs, dashboardBare, 0);
    pair("dashboard_takings", takingsOurs, takingsBare, 0);
    pair("takings_rebuilt", takingsRebuiltOurs, takingsRebuiltBare, 5);
    // The bare side of app_bench's steps: each page's first screen, the sign-in, a page of the
    // reception list's scroll.
    const std::pair<const char *, void (*)(benchmark::State &)> screens[] = {
        {"sign_in", signInBare},
        {"page/home", homeBare},
        {"page/planning", planningPageBare},
        {"page/reception", receptionPageBare},
        {"page/clients", clientsPageBare},
        {"page/house_keeper", houseKeeperPageBare},
        {"page/cash_and_treasury", cashDeskPageBare},
        {"page/general_ledger", ledgerPageBare},
        {"page/hotel_info", hotelInfoPageBare},
        {"page/inventory", inventoryPageBare},
        {"page/team_members", teamPageBare},
        {"page/audit_and_logs", journalPageBare},
        {"page/my_profile", profilePageBare},
        {"reception_page_of_50", receptionPageOf50Bare},
    };
    for (const auto &[name, bare] : screens)
        ms(benchmark::RegisterBenchmark((std::string(name) + "/bare").c_str(), bare));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const dataset::Options options = takeDatasetOptions(argc, argv);
    const QString shared = takeTextOption(argc, argv, "--database=");
    // A machine of its own for the sign-in: preferences in a fresh folder, the token in memory, no
    // network.
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelmo"));
    QApplication::setOrganizationName(QStringLiteral("Quelmo"));
    StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
    await(StorageService::init(dir.filePath(QStringLiteral("preferences.ini"))));
    net::ManualConnectivity offline(false);
    ScopedConnectivityOverride noNetwork(offline);
    benchmark::Initialize(&argc, argv);
    const QString file = dir.filePath(AppDatabase::fileName());
    s_set = dataSetAt(file, shared, options);
    const long dataKiB = peakKiB();
    AppDatabase::resetForTesting(dir.path());
    // The file brought to the application's schema (its steps, its indexes) before the bare side
    // prepares a statement: both sides read the same file.
    await(db().run([](sql::Connection &) { return 0; }));
    if (sqlite3_open_v2(file.toUtf8().constData(), &s_bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sql::detail::registerScalarFunctions(s_bare) != SQLITE_OK) // the sort keys' functions
        return 1;
    // The bare side keeps the file in memory as the application's connection does.
    exec(s_bare, "PRAGMA cache_size = -65536");
    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary(dataKiB);
    sqlite3_close(s_bare);
    benchmark::Shutdown();
    return 0;
}
