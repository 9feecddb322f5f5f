// ReservationDao's reads of the planning calendar: its rows, and the stays of the month it shows.

#include "data/dao/reservation_dao.h"

#include "data/dao/reservation_queries.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"

namespace quelmo {
namespace {

// The live, uncancelled stays of a live client arriving within [from, to], each bound only when
// given; the room is told by the caller.
sql::Expr arrivingWithin(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to)
{
    sql::Expr condition = col(&Reservation::deletedAt).isNull() && col(&Reservation::isCancelled).eq(false);
    if (from)
        condition = condition && col(&Reservation::checkIn).ge(*from);
    if (to)
        condition = condition && col(&Reservation::checkIn).le(*to);
    return condition;
}

} // namespace

Stream<QList<RoomModel>> ReservationDao::watchPlanningRooms(QString hotelId, std::optional<QDateTime> from,
                                                            std::optional<QDateTime> to)
{
    // Per room, its first arrival: a subquery that walks the room's stays by check-in and stops at
    // the first one that counts, so the whole period's stays are never read.
    const sql::Statement first =
        sql::Select(ReservationsTable().sqlName())
            .join(ClientsTable().sqlName(),
                  col(&Client::id).eq(col(&Reservation::clientId)) && col(&Client::deletedAt).isNull())
            .column(col(&Reservation::checkIn))
            .where(col(&Reservation::roomId).eq(col(&Room::id)) && arrivingWithin(from, to))
            .orderBy(col(&Reservation::checkIn))
            .limit(1)
            .build();
    const sql::Expr firstArrival =
        sql::Expr::raw(QLatin1Char('(') + first.sql + QLatin1Char(')'), first.params);
    const RoomsTable rooms;
    const RoomTypesTable types;
    sql::Select select(rooms.sqlName());
    select.columns(rooms.statementName(), rooms.info().sqlNames())
        .columns(types.statementName(), types.info().sqlNames())
        .column(firstArrival, QStringLiteral("first_arrival"))
        .join(types.sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .where(col(&Room::hotelId).eq(hotelId) && col(&Room::deletedAt).isNull())
        .where(sql::Expr::column(QStringLiteral("first_arrival")).isNotNull())
        .orderBy(sql::Expr::column(QStringLiteral("first_arrival")))
        .orderBy(col(&Room::number));
    return db().watch(select.tables() + QStringList{ReservationsTable().sqlName(), ClientsTable().sqlName()},
                      [statement = select.build()](sql::Connection &c) {
                          RoomsTable::RowReader room(RoomsTable().statementName());
                          RoomTypesTable::RowReader type(RoomTypesTable().statementName());
                          QList<RoomModel> found;
                          c.forEach(statement.sql, statement.params, [&](const sql::Row &row) {
                              found.append(RoomModel::fromData(room(row), type(row), std::nullopt));
                          });
                          return found;
                      });
}

Stream<QList<ReservationModel>> ReservationDao::watchPlanningStays(QString hotelId,
                                                                   std::optional<QDateTime> from,
                                                                   std::optional<QDateTime> to,
                                                                   QDateTime start, QDateTime end)
{
    // The tiles need the stay and its guest: the rows, with their rooms, are watchPlanningRooms's.
    // Without the room's and type's columns, the sort by check-in carries only what is shown.
    sql::Select select = dao::reservationJoins();
    select.columns(ReservationsTable().statementName(), ReservationsTable().info().sqlNames())
        .columns(ClientsTable().statementName(), ClientsTable().info().sqlNames());
    select.where(dao::hotelReservations(hotelId) && arrivingWithin(from, to))
        .where(col(&Reservation::checkIn).lt(end) && col(&Reservation::checkOut).gt(start))
        .orderBy(col(&Reservation::checkIn));
    return db().watch(select.tables(), [statement = select.build()](sql::Connection &c) {
        return dao::readReservations(c, statement, dao::Relations::client);
    });
}

} // namespace quelmo
