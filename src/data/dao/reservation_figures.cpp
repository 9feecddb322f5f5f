// ReservationDao's figures: counts of the same rows that its lists read, computed by SQL so that
// no stay is read into memory for a number.

#include "data/dao/reservation_dao.h"

#include "data/dao/dao_support.h"
#include "data/dao/reservation_queries.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"

#include <algorithm>

namespace quelmo {
namespace {

// Runs a one-row select of figures and reads its columns as whole numbers (0 for none).
Stream<QList<qint64>> watchFigures(const QStringList &tables, sql::Statement statement)
{
    return db().watch(tables, [statement = std::move(statement)](sql::Connection &c) {
        QList<qint64> figures;
        if (const std::optional<sql::Row> row = c.selectOne(statement))
            for (const sql::Value &value : row->values())
                figures.append(value.isNull() ? 0 : value.toInt64());
        return figures;
    });
}

} // namespace

Stream<qint64> ReservationDao::watchCountByHotelId(std::optional<ReservationFilter> filter, QString hotelId)
{
    sql::Select select = dao::reservationJoins();
    select.column(sql::countAll()).where(dao::hotelReservations(hotelId));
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
    return db().watch(select.tables(), [joined = select.build(), ownRows, ids, bounded](sql::Connection &c) {
        return bounded(dao::countWanted(c, ReservationsTable().sqlName(), ownRows, ids, joined));
    });
}

Stream<QList<qint64>> ReservationDao::watchInHouseCounts(QString hotelId, std::optional<QDateTime> from,
                                                         std::optional<QDateTime> to,
                                                         QList<QDateTime> instants)
{
    if (instants.isEmpty())
        return Stream<QList<qint64>>::fromValue({});
    // A stay is in house from its check-in to the end of its stay (dao::stayEnd: a guest who left
    // early no longer counts, a no-show never did).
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
    return watchFigures(select.tables(), select.build());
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

    const QDate epoch(1970, 1, 1);
    QStringList sums;
    std::vector<sql::Value> params;
    for (const auto &[first, last] : ranges) {
        sums.append(QStringLiteral("TOTAL(MAX(MIN(\"co\", ?) - MAX(\"ci\", ?), 0))"));
        params.emplace_back(epoch.daysTo(last) + 1);
        params.emplace_back(epoch.daysTo(first));
    }
    params.insert(params.end(), inner.params.begin(), inner.params.end());
    sql::Statement statement{QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM (") + inner.sql + QLatin1Char(')'),
                             std::move(params)};
    return watchFigures(stays.tables(), std::move(statement));
}

} // namespace quelmo
