// ReservationDao's figures: counts of the same rows that its lists read, computed by SQL so that
// no stay is read into memory for a number.

#include "data/dao/reservation_dao.h"

#include "data/dao/dao_support.h"
#include "data/dao/reservation_queries.h"
#include "data/dao/watch_scopes.h"
#include "data/database/app_database.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"
#include "data/database/table_access.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "platform/local_zone.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

namespace quelmo {
namespace {

// Runs a one-row select of figures and reads its columns as whole numbers (0 for none).
QList<qint64> readFigures(sql::Connection &c, const sql::Statement &statement)
{
    QList<qint64> figures;
    if (const std::optional<sql::Row> row = c.selectOne(statement))
        for (const sql::Value &value : row->values())
            figures.append(value.isNull() ? 0 : value.toInt64());
    return figures;
}

// The figures of the stays `stays` selects (read through `tables`), kept across a booking of
// another period with its new guest.
Stream<QList<qint64>> watchKeptFigures(const QStringList &tables, sql::WatchScope::RowTest stays,
                                       sql::Statement statement)
{
    const dao::KeptAcrossNewGuests<QList<qint64>> kept(tables, std::move(stays));
    return db().watch(kept.scope(), [kept, statement = std::move(statement)](sql::Connection &c) {
        return kept.read(
            c, [&statement](sql::Connection &connection) { return readFigures(connection, statement); });
    });
}

// The hotel's stays counted per local day (stay_days_summary.h) from day `first` to day `last`:
// `column` ("in_house" or "nights") of each day that has a row, by day number. Watched through the
// counts and the zone they are keyed in: every write that may change one writes them.
QHash<qint64, qint64> keptPerDay(sql::Connection &c, const QString &hotelId, const QString &column, qint64 first,
                                 qint64 last)
{
    QHash<qint64, qint64> perDay;
    c.forEach(QStringLiteral("SELECT day, %1 FROM stays_by_day WHERE hotel_id = ? AND day BETWEEN ? AND ?").arg(column),
              {hotelId, first, last},
              [&perDay](const sql::Row &row) { perDay.insert(row[0].toInt64(), row[1].toInt64()); });
    return perDay;
}

// Changes of the kept counts of the hotel's days [first, last], and of the zone they are keyed in.
sql::WatchScope keptDaysScope(const QString &hotelId, qint64 first, qint64 last)
{
    sql::WatchScope scope;
    scope.table(takings::zoneTable);
    scope.rows(stayDays::dailyTable, [hotelId, first, last](const sql::ChangedRow &row) {
        const sql::Value *hotel = row.value(u"hotel_id");
        const sql::Value *day = row.value(u"day");
        if (!hotel || !day || !day->integer())
            return true;
        return hotel->toText() == hotelId && first <= *day->integer() && *day->integer() <= last;
    });
    return scope;
}

const QDate s_epoch(1970, 1, 1);

// The count of the hotel's live stays (through live rooms, types and guests), kept up to date from
// the stays that commits wrote: each stay's row before a write takes away what it counted, its row
// after adds what it counts, both told by its tracked columns and its room and guest as they are.
// It is counted again (the `recount` that read() is given) at the first read, after a write to
// the rooms, the types or the guests that may change what counts (a guest's new row counts only
// when a stay names it), when the stays written went unseen (too many of them), and when a commit
// since the last read was not observed (while the watch was not listened to, or whose news has
// not arrived yet): what is delivered always stands for every commit the read could see. The
// observer runs on the UI thread, the read on the worker; copies share one state.
class KeptStayCount
{
public:
    explicit KeptStayCount(QString hotelId)
        : m_state(std::make_shared<State>())
    {
        m_state->hotelId = std::move(hotelId);
    }

    void observe(const sql::Changes &changes, quint64 sequence) const
    {
        std::lock_guard lock(m_state->mutex);
        State &s = *m_state;
        if (!s.since.note(sequence))
            return; // counted already
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            const QString &table = it.key();
            if (table == ReservationsTable().sqlName()) {
                if (it->anyRow)
                    s.recount = true;
                else
                    s.stays.insert(s.stays.end(), it->rows.begin(), it->rows.end());
            } else if (table == ClientsTable().sqlName()) {
                for (const sql::ChangedRow &row : it->rows) {
                    const sql::Value *id = row.value(u"id");
                    if (!row.inserted() || !id)
                        s.recount = true;
                    else
                        s.newGuests.append(id->toText());
                }
                s.recount = s.recount || it->anyRow;
            } else if (table == RoomsTable().sqlName() || table == RoomTypesTable().sqlName()) {
                s.recount = true;
            }
        }
    }

    template<class Recount>
    qint64 read(sql::Connection &c, const Recount &recount) const
    {
        // What was observed, taken under the lock; the statements run without it, so that the UI
        // thread never waits on them. No commit runs meanwhile (this is the worker), and the news
        // of those before `now` that arrives meanwhile is of commits the count stands for.
        const quint64 now = c.commitSequence();
        std::optional<qint64> count;
        std::vector<sql::ChangedRow> stays;
        QStringList newGuests;
        bool again = false;
        {
            std::lock_guard lock(m_state->mutex);
            const State &s = *m_state;
            again = !s.count || s.recount || !s.since.seenAll(now);
            count = s.count;
            stays = s.stays;
            newGuests = s.newGuests;
        }
        if (!again)
            again = namesAnotherStay(c, newGuests, stays);
        if (again) {
            count = recount(c);
        } else {
            for (const sql::ChangedRow &row : stays)
                *count += (row.image() == sql::ChangedRow::Image::after ? 1 : -1) * (counts(c, row) ? 1 : 0);
        }
        std::lock_guard lock(m_state->mutex);
        State &s = *m_state;
        s.count = count;
        s.since.readAt(now);
        s.recount = false;
        s.stays.clear();
        s.newGuests.clear();
        return *count;
    }

private:
    // Whether a new guest is named by a stay other than those written since the count: one that
    // came before its guest, and starts to count without being written.
    static bool namesAnotherStay(sql::Connection &c, const QStringList &guests,
                                 const std::vector<sql::ChangedRow> &stays)
    {
        if (guests.isEmpty())
            return false;
        QSet<QString> written;
        for (const sql::ChangedRow &row : stays) {
            if (const sql::Value *id = row.value(u"id"))
                written.insert(id->toText());
        }
        return dao::namedByAnotherStay(c, guests, written);
    }

    // Whether the stay in this state counts, with its room and guest as they are now.
    bool counts(sql::Connection &c, const sql::ChangedRow &row) const
    {
        const sql::Value *deleted = row.value(u"deleted_at");
        const sql::Value *room = row.value(u"room_id");
        const sql::Value *guest = row.value(u"client_id");
        if (!deleted || !room || !guest || !deleted->isNull())
            return false;
        return c.selectValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM rooms m JOIN room_types t ON t.id = "
                                            "m.type_id AND t.deleted_at IS NULL WHERE m.id = ? AND "
                                            "m.hotel_id = ? AND m.deleted_at IS NULL) AND EXISTS (SELECT 1 "
                                            "FROM clients g WHERE g.id = ? AND g.deleted_at IS NULL)"),
                             {*room, m_state->hotelId, *guest})
            .toBool();
    }

    struct State
    {
        std::mutex mutex;
        QString hotelId;
        std::optional<qint64> count;
        dao::KeptSince since; // the commits the count stands for
        bool recount = true;
        std::vector<sql::ChangedRow> stays;
        QStringList newGuests;
    };
    std::shared_ptr<State> m_state;
};

} // namespace

Stream<qint64> ReservationDao::watchCountByHotelId(std::optional<ReservationFilter> filter, QString hotelId)
{
    sql::Select select = dao::reservationJoins();
    select.column(sql::countAll()).where(dao::hotelReservations(hotelId, filter));
    if (filter)
        dao::narrowByFilter(select, *filter);
    const std::optional<qint64> limit = filter ? filter->limit : std::nullopt;
    const auto bounded = [limit](qint64 count) {
        return limit ? std::min(count, std::max<qint64>(*limit, 0)) : count;
    };
    if (filter && (filter->checkin || filter->checkout)) {
        // A day's arrivals or departures: the joins begin from the few stays of that day, and only
        // a write to a stay of that day (or to a guest that can show one) runs it again.
        dao::ShownStays shown;
        return db().watch(*dao::dayScope(filter, shown, false),
                          [statement = select.build(), bounded, shown,
                           missing = dao::missingGuests(hotelId, *filter)](sql::Connection &c) {
                              const qint64 count = c.selectValue(statement.sql, statement.params).toInt64();
                              shown.record({}, dao::readIds(c, missing));
                              return bounded(count);
                          });
    }
    // The whole history: counted from the reservations alone. The rooms and guests that stays
    // name but the lists would not show (another hotel's rooms, a deleted room, type or guest, one
    // not received yet) are found first, each once through its index; the stays are then counted
    // in one pass, tested against those few ids only (none in a hotel's own file). With too many,
    // the joins count.
    sql::Select rooms(RoomsTable().sqlName());
    rooms.column(col(&Room::id))
        .join(RoomTypesTable().sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .where(col(&Room::hotelId).eq(hotelId) && col(&Room::deletedAt).isNull());
    sql::Select clients(ClientsTable().sqlName());
    clients.column(col(&Client::id)).where(col(&Client::deletedAt).isNull());
    const sql::Expr ownRows =
        col(&Reservation::deletedAt).isNull() && (filter ? dao::filterConditions(*filter) : sql::Expr());
    const std::vector<dao::WantedId> ids{{col(&Reservation::roomId), rooms.build()},
                                         {col(&Reservation::clientId), clients.build(), false}};
    const auto recount = [joined = select.build(), ownRows, ids](sql::Connection &c) {
        return dao::countWanted(c, ReservationsTable().sqlName(), ownRows, ids, joined);
    };
    if (filter && (filter->paymentStatus || filter->ref)) {
        return db().watch(select.tables(),
                          [recount, bounded](sql::Connection &c) { return bounded(recount(c)); });
    }
    // Every stay of the hotel: a figure of its whole history, kept from the stays written since it
    // was counted rather than counted again at each booking.
    KeptStayCount kept(hotelId);
    sql::WatchScope scope(select.tables());
    scope.observe([kept](const sql::Changes &changes, quint64 sequence) { kept.observe(changes, sequence); });
    return db().watch(std::move(scope), [kept, recount, bounded](sql::Connection &c) {
        return bounded(kept.read(c, recount));
    });
}

namespace {

// Of the hotel's live, uncancelled stays overlapping [from, to): how many are in house at each of
// `instants`, counted from the stays (dao::stayEnd: a guest who left early no longer counts, a
// no-show never did).
sql::Statement inHouseStatement(const QString &hotelId, const std::optional<QDateTime> &from,
                                const std::optional<QDateTime> &to, const QList<QDateTime> &instants,
                                QStringList &tables)
{
    const QString checkIn = col(&Reservation::checkIn).sql();
    const sql::Expr end = dao::stayEnd();
    sql::Select select = dao::reservationJoins();
    for (const QDateTime &instant : instants) {
        std::vector<sql::Value> params{sql::Value(instant), sql::Value(instant)};
        params.insert(params.end(), end.params().begin(), end.params().end());
        select.column(sql::Expr::raw(
            QStringLiteral("COUNT(CASE WHEN %1 <= ? AND ? < %2 THEN 1 END)").arg(checkIn, end.sql()),
            std::move(params)));
    }
    dao::narrowToActive(select, hotelId, from, to);
    tables = select.tables();
    return select.build();
}

} // namespace

Stream<QList<qint64>> ReservationDao::watchInHouseCounts(QString hotelId, std::optional<QDateTime> from,
                                                         std::optional<QDateTime> to,
                                                         QList<QDateTime> instants)
{
    if (instants.isEmpty())
        return Stream<QList<qint64>>::fromValue({});
    QStringList tables;
    sql::Statement statement = inHouseStatement(hotelId, from, to, instants, tables);
    // Only a stay of the period can change the counts (a booking of another period with its new
    // guest keeps them).
    return watchKeptFigures(tables, dao::staysOverlapping(from, to), std::move(statement));
}

Stream<QList<qint64>> ReservationDao::watchInHouseAtNoon(QString hotelId, QList<QDate> days)
{
    if (days.isEmpty())
        return Stream<QList<qint64>>::fromValue({});
    const auto [first, last] = std::minmax_element(days.cbegin(), days.cend());
    const qint64 firstDay = s_epoch.daysTo(*first), lastDay = s_epoch.daysTo(*last);
    return db().watch(keptDaysScope(hotelId, firstDay, lastDay), [hotelId, days, firstDay,
                                                                  lastDay](sql::Connection &c) {
        QList<qint64> counts;
        c.read([&](sql::Connection &r) {
            if (!takings::keyedInLocalZone(r)) {
                // Keyed in another zone (it changed since the opening): counted from the stays.
                QList<QDateTime> noons;
                for (const QDate &day : days)
                    noons.append(QDateTime(day, QTime(12, 0)));
                QStringList tables;
                const sql::Statement statement = inHouseStatement(
                    hotelId, QDateTime(*std::min_element(days.cbegin(), days.cend()), QTime(12, 0)),
                    QDateTime(*std::max_element(days.cbegin(), days.cend()), QTime(12, 1)), noons, tables);
                counts = readFigures(r, statement);
                return;
            }
            const QHash<qint64, qint64> perDay = keptPerDay(r, hotelId, QStringLiteral("in_house"), firstDay, lastDay);
            for (const QDate &day : days)
                counts.append(perDay.value(s_epoch.daysTo(day)));
        });
        return counts;
    });
}

Stream<QList<qint64>> ReservationDao::watchNightsWithin(QString hotelId, std::optional<QDateTime> from,
                                                        std::optional<QDateTime> to,
                                                        QList<std::pair<QDate, QDate>> ranges)
{
    if (ranges.isEmpty())
        return Stream<QList<qint64>>::fromValue({});
    // The local dates of each stay, as day numbers, once per stay: the sums below take them.
    sql::Select stays = dao::reservationJoins();
    stays
        .column(sql::Expr::call(QStringLiteral("local_day"), {col(&Reservation::checkIn)}),
                QStringLiteral("ci"))
        .column(sql::Expr::call(QStringLiteral("local_day"), {dao::stayEnd()}), QStringLiteral("co"));
    dao::narrowToActive(stays, hotelId, from, to);
    const sql::Statement inner = stays.build();

    QStringList sums;
    std::vector<sql::Value> params;
    qint64 firstDay = std::numeric_limits<qint64>::max(), lastDay = std::numeric_limits<qint64>::min();
    for (const auto &[first, last] : ranges) {
        sums.append(QStringLiteral("TOTAL(MAX(MIN(\"co\", ?) - MAX(\"ci\", ?), 0))"));
        params.emplace_back(s_epoch.daysTo(last) + 1);
        params.emplace_back(s_epoch.daysTo(first));
        firstDay = std::min(firstDay, s_epoch.daysTo(first));
        lastDay = std::max(lastDay, s_epoch.daysTo(last));
    }
    params.insert(params.end(), inner.params.begin(), inner.params.end());
    sql::Statement statement{QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM (") + inner.sql + QLatin1Char(')'),
                             std::move(params)};
    // Ranges within the period's own days read the nights kept per day: each a night of a stay of
    // the period. Others (a range beyond the period, no bound) count the period's stays.
    const bool withinPeriod = from && to && firstDay >= LocalZone::localDay(sql::Value::toUnixSeconds(*from)) &&
                              lastDay <= LocalZone::localDay(sql::Value::toUnixSeconds(*to));
    if (!withinPeriod) {
        // Only a stay of the period can change the nights.
        return watchKeptFigures(stays.tables(), dao::staysOverlapping(from, to), std::move(statement));
    }
    return db().watch(keptDaysScope(hotelId, firstDay, lastDay), [hotelId, ranges, firstDay, lastDay,
                                                                  statement = std::move(statement)](
                                                                     sql::Connection &c) {
        QList<qint64> nights;
        c.read([&](sql::Connection &r) {
            if (!takings::keyedInLocalZone(r)) {
                // Keyed in another zone (it changed since the opening): counted from the stays.
                nights = readFigures(r, statement);
                return;
            }
            const QHash<qint64, qint64> perDay = keptPerDay(r, hotelId, QStringLiteral("nights"), firstDay, lastDay);
            for (const auto &[first, last] : ranges) {
                qint64 sum = 0;
                for (qint64 day = s_epoch.daysTo(first); day <= s_epoch.daysTo(last); ++day)
                    sum += perDay.value(day);
                nights.append(sum);
            }
        });
        return nights;
    });
}

} // namespace quelmo
