/*
 * Builds the SQL selects, conditions and watch scopes that the reservation reads share, and turns
 * their rows into models. joins() links each reservation to its live room, room type and client,
 * and selectEveryColumn() adds the column lists that readReservations() reads by table prefix.
 * hotelReservations(), narrowToActive() and filterConditions() add where conditions to those
 * selects. dayScope() tells a watch which changed rows matter to a day's list. missingGuests() and
 * readIds() find the client ids of stays whose client row is not live.
 */
#include "data/dao/reservation_queries.h"

#include "data/dao/dao_support.h"
#include "data/database/table_access.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/extra_table.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "platform/local_zone.h"
#include "base/helpers.h"

#include <QHash>

namespace quelmo::dao {

namespace {

// The reservations through their live room and type, and their live client: an inner join, or one
// to the left (the stays whose client is missing come with null client columns).
sql::Select joins(bool clientToTheLeft)
{
    sql::Select select(ReservationsTable().sqlName());
    select
        .join(RoomsTable().sqlName(),
              col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull())
        .join(RoomTypesTable().sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull());
    // The client condition is built once so that the inner and left forms differ only in the kind
    // of join.
    const sql::Expr client =
        col(&Client::id).eq(col(&Reservation::clientId)) && col(&Client::deletedAt).isNull();
    if (clientToTheLeft)
        select.leftJoin(ClientsTable().sqlName(), client);
    else
        select.join(ClientsTable().sqlName(), client);
    return select;
}

void selectEveryColumn(sql::Select &select, bool withRelations)
{
    // The reservation's columns are always selected. The other three tables' columns come only
    // with relations, and readReservations() with Relations::all reads them.
    select.columns(ReservationsTable().statementName(), ReservationsTable().info().sqlNames());
    if (withRelations) {
        select.columns(RoomsTable().statementName(), RoomsTable().info().sqlNames())
            .columns(RoomTypesTable().statementName(), RoomTypesTable().info().sqlNames())
            .columns(ClientsTable().statementName(), ClientsTable().info().sqlNames());
    }
}

} // namespace

sql::Select reservationJoins()
{
    return joins(false);
}

sql::Select joinedReservations(bool withRelations)
{
    sql::Select select = reservationJoins();
    selectEveryColumn(select, withRelations);
    return select;
}

sql::Select dayStaysWithMissingGuests()
{
    // The left join lets stays without a live client through with null client columns, so
    // readReservations() must be given a guestsMissing set to drop them.
    sql::Select select = joins(true);
    selectEveryColumn(select, true);
    return select;
}

sql::Expr hotelReservations(const QString &hotelId)
{
    return col(&Room::hotelId).eq(hotelId) && col(&Reservation::deletedAt).isNull();
}

sql::Expr hotelReservations(const QString &hotelId, const std::optional<ReservationFilter> &filter)
{
    if (!filter || (!filter->checkin && !filter->checkout))
        return hotelReservations(hotelId);
    // A day's stays are few: begun from them (by their arrival or departure), not from each of the
    // hotel's rooms in turn.
    return dao::notIndexed(col(&Room::hotelId)).eq(hotelId) && col(&Reservation::deletedAt).isNull();
}

// A room or client met again is not read again: the reservations share one model of it, and its
// ids (texts are shared, not copied), which keeps long lists small.
QList<ReservationModel> readReservations(sql::Connection &c, const sql::Statement &statement,
                                         Relations relations, QSet<QString> *guestsMissing)
{
    // Each reader takes its table's columns from the row by the table's statement name as prefix,
    // so one row feeds all four readers.
    ReservationsTable::RowReader reservation(ReservationsTable().statementName());
    RoomsTable::RowReader room(RoomsTable().statementName());
    RoomTypesTable::RowReader type(RoomTypesTable().statementName());
    ClientsTable::RowReader client(ClientsTable().statementName());
    QHash<QString, RoomModel> rooms;
    QHash<QString, ClientModel> clients;
    QList<ReservationModel> models;
    // The client id column is looked up by name on the first row only. It is cached in
    // clientKeyAt, where -1 means not yet looked up, since every row of one statement has the same
    // column order.
    const QString clientKey = ClientsTable().statementName() + QStringLiteral(".id");
    int clientKeyAt = -1;
    c.forEach(statement.sql, statement.params, [&](const sql::Row &row) {
        const Reservation stored = reservation(row);
        if (guestsMissing) {
            if (clientKeyAt < 0)
                clientKeyAt = row.indexOf(clientKey);
            // A null client id here means the left join found no live client. The stay's own
            // clientId is recorded, and no model is added for it.
            if (row[clientKeyAt].isNull()) {
                guestsMissing->insert(stored.clientId);
                return;
            }
        }
        // The model is appended before its relations are set. With Relations::none it keeps only
        // the reservation's own fields.
        ReservationModel &model = models.emplace_back(ReservationModel::fromData(stored));
        if (relations == Relations::none)
            return;
        // Relations::client skips this block but still gets the client below. Rooms are cached by
        // the stored room id, so two stays in one room share one RoomModel.
        if (relations == Relations::all) {
            auto knownRoom = rooms.constFind(stored.roomId);
            if (knownRoom == rooms.cend())
                knownRoom =
                    rooms.insert(stored.roomId, RoomModel::fromData(room(row), type(row), std::nullopt));
            model.room = *knownRoom;
            model.roomId = knownRoom->id;
        }
        // This runs for both client and all, so the select must hold the client's columns in
        // either case.
        auto knownClient = clients.constFind(stored.clientId);
        if (knownClient == clients.cend())
            knownClient = clients.insert(stored.clientId, ClientModel::fromData(client(row)));
        model.client = *knownClient;
        model.clientId = knownClient->id;
    });
    return models;
}

QList<ReservationModel> readReservations(sql::Connection &c, const sql::Statement &statement,
                                         bool withRelations)
{
    // The bool maps only to all or none, never to client, and passes no missing-guest set.
    return readReservations(c, statement, withRelations ? Relations::all : Relations::none);
}

void narrowToActive(sql::Select &select, const QString &hotelId, const std::optional<QDateTime> &from,
                    const std::optional<QDateTime> &to)
{
    // Begun from the stays of the period, not the hotel's whole history (its rooms, everything
    // that arrived before `to`) nor every booking to come (everything leaving after `from`): with
    // both bounds, those arriving between the earliest arrival that may still be there at `from`
    // and `to`; with one, those leaving after `from` or arriving before `to`.
    select.where(dao::notIndexed(col(&Room::hotelId)).eq(hotelId) && col(&Reservation::deletedAt).isNull() &&
                 col(&Reservation::isCancelled).eq(false));
    if (from && to) {
        select.where(dao::notIndexed(col(&Reservation::checkOut)).gt(*from) &&
                     col(&Reservation::checkIn).lt(*to) && dao::arrivedWithinLongestStayOf(*from));
        return;
    }
    // With a single bound, only one overlap condition is added. For example, from set and to
    // absent keeps the stays leaving after `from`. With no bound, only the hotel, live and
    // uncancelled conditions remain.
    if (from)
        select.where(col(&Reservation::checkOut).gt(*from));
    if (to)
        select.where(col(&Reservation::checkIn).lt(*to));
}

std::optional<sql::WatchScope> dayScope(const std::optional<ReservationFilter> &filter, const ShownStays &shown,
                                        bool withRelated)
{
    if (!filter || (!filter->checkin && !filter->checkout))
        return std::nullopt;
    // The test starts by accepting every row so that bothOf() can chain it. With both days set, a
    // changed reservation row must pass both the arrival test and the departure test.
    sql::WatchScope::RowTest ofTheDay = [](const sql::ChangedRow &) { return true; };
    if (filter->checkin)
        ofTheDay = bothOf(std::move(ofTheDay),
                          staysArrivingWithin(startOfDay(*filter->checkin), getEndDay(*filter->checkin)));
    if (filter->checkout)
        ofTheDay = bothOf(std::move(ofTheDay),
                          staysLeavingWithin(startOfDay(*filter->checkout), getEndDay(*filter->checkout)));
    sql::WatchScope scope;
    // Reservation rows are tested against the day, and client rows against the guests `shown` lets
    // through. Any change to rooms or types counts.
    scope.rows(ReservationsTable().sqlName(), std::move(ofTheDay))
        .rows(ClientsTable().sqlName(), shown.guests())
        .table(RoomsTable().sqlName())
        .table(RoomTypesTable().sqlName());
    if (withRelated) {
        // Payments and booked extras count only when their reservation_id names a stay that
        // `shown` holds.
        scope.rows(PaymentsTable().sqlName(), shown.naming(QStringLiteral("reservation_id")))
            .rows(ReservationExtrasTable().sqlName(), shown.naming(QStringLiteral("reservation_id")))
            .table(PaymentMethodsTable().sqlName())
            .table(ExtrasTable().sqlName());
    }
    return scope;
}

sql::Statement missingGuests(const sql::Expr &where)
{
    // The subquery is correlated: it refers to the outer reservation's clientId. It finds a row
    // only when that client exists and is not deleted.
    const sql::Statement guest = sql::Select(ClientsTable().sqlName())
                                     .column(sql::Expr::raw(QStringLiteral("1")))
                                     .where(col(&Client::id).eq(col(&Reservation::clientId)) &&
                                            col(&Client::deletedAt).isNull())
                                     .build();
    sql::Select select(ReservationsTable().sqlName());
    // The client is deliberately not joined here, so stays without a live client survive the joins
    // and the NOT EXISTS test picks them out. The subquery's params travel with the raw
    // expression.
    select
        .join(RoomsTable().sqlName(), col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull())
        .join(RoomTypesTable().sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .column(col(&Reservation::clientId))
        .where(where)
        .where(sql::Expr::raw(QStringLiteral("NOT EXISTS (") + guest.sql + QLatin1Char(')'), guest.params));
    return select.build();
}

sql::Statement missingGuests(const QString &hotelId, const ReservationFilter &filter)
{
    // These are the same conditions the day's list uses, so the set matches the stays that list
    // would read.
    return missingGuests(hotelReservations(hotelId, filter) && filterConditions(filter));
}

QSet<QString> readIds(sql::Connection &c, const sql::Statement &statement)
{
    QSet<QString> ids;
    // The first column is read as text, and repeated ids collapse into one entry of the set.
    c.forEach(statement.sql, statement.params, [&](const sql::Row &row) { ids.insert(row[0].toText()); });
    return ids;
}

sql::Expr filterConditions(const ReservationFilter &filter)
{
    // Each set field of the filter adds one condition. A filter with none set leaves `where`
    // default-constructed.
    sql::Expr where;
    if (filter.checkin)
        where = where &&
                col(&Reservation::checkIn).between(startOfDay(*filter.checkin), getEndDay(*filter.checkin));
    if (filter.checkout)
        where =
            where &&
            col(&Reservation::checkOut).between(startOfDay(*filter.checkout), getEndDay(*filter.checkout));
    if (filter.paymentStatus)
        where = where && col(&Reservation::paymentStatus).eq(*filter.paymentStatus);
    if (filter.ref)
        where = where && col(&Reservation::reference).likeContaining(*filter.ref);
    return where;
}

void narrowByFilter(sql::Select &select, const ReservationFilter &filter)
{
    select.where(filterConditions(filter));
}

QDateTime startOfDay(const QDateTime &time)
{
    // The time is converted to the local zone before its date is taken, so a late UTC time can
    // fall on the next local day. The result is midnight of that date.
    return QDateTime(LocalZone::toLocal(time).date(), QTime(0, 0));
}

} // namespace quelmo::dao
