// ReservationDao's reads of the planning calendar: its rows, and the stays of the month it shows.

#include "data/dao/reservation_dao.h"

#include "data/dao/reservation_queries.h"
#include "data/dao/watch_scopes.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"

#include "platform/local_zone.h"

#include <QHash>

#include <algorithm>
#include <vector>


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

// The values a read meets again and again (a hotel's id, its few types, the payment statuses),
// each decoded once from its text and shared by the rows that hold it.
template<class T>
class KeptValues
{
public:
    // The value of that column, decode(its text) the first time; nothing for a null.
    template<class Decode>
    std::optional<T> value(const sql::Cells &row, int column, Decode decode)
    {
        if (row.isNull(column))
            return std::nullopt;
        const QByteArrayView utf8 = row.utf8(column);
        for (const auto &[bytes, known] : m_kept) {
            if (bytes == utf8)
                return known;
        }
        T value = decode(row.text(column));
        if (m_kept.size() < keptAtMost) // many different values are not looked through
            m_kept.emplace_back(utf8.toByteArray(), value);
        return value;
    }

private:
    static constexpr size_t keptAtMost = 16;
    std::vector<std::pair<QByteArray, T>> m_kept;
};

const auto asText = [](QString text) { return text; };

// One row of a tiles' select, as read: what the tile shows, before it becomes a model.
struct TileRow
{
    qint64 checkIn = 0;
    std::optional<qint64> checkOut;
    QString id;
    QString roomId;
    QString clientId;
    QString guestName;
    std::optional<PaymentStatus> paymentStatus;
};

// The stays of a tiles' select (see watchPlanningStays) as light models: their ids, rooms, days,
// payment statuses and guest (id and name), in the order of their check-in (stays arriving
// together in the order the select gave them). The select comes room by room: sorting a few
// thousand arrivals here costs a fraction of SQLite's sorting of the whole rows, and the models are
// then made once each into a list of their number, where a growing list would move them again and
// again (a model is large, and most of its fields stay empty here). The days convert through the
// zone once per stretch of one offset. A stay whose guest has no live row is not shown: its
// guest's id goes to `missingGuests`.
QList<ReservationModel> readTiles(sql::Connection &c, const sql::Statement &statement, QSet<QString> &missingGuests)
{
    std::vector<TileRow> rows;
    // The rows come room by room: a room's id is decoded once and shared by its stays. The few
    // payment statuses are each decoded once.
    QByteArray roomUtf8;
    QString roomId;
    KeptValues<PaymentStatus> statuses;
    const auto asStatus = [](const QString &text) {
        return fromSqlValue(sql::Value(text), FieldTag<PaymentStatus>());
    };
    c.forEachCells(statement.sql, statement.params, [&](const sql::Cells &row) {
        // A guest's name is never null in a live row: null here is a guest without one.
        if (row.isNull(6)) {
            missingGuests.insert(row.text(2));
            return;
        }
        const QByteArrayView room = row.utf8(1);
        if (room != roomUtf8 || roomId.isNull()) {
            roomUtf8 = room.toByteArray();
            roomId = row.text(1);
        }
        rows.push_back(TileRow{
            .checkIn = row.integer(3),
            .checkOut = row.isNull(4) ? std::nullopt : std::optional(row.integer(4)),
            .id = row.text(0),
            .roomId = roomId,
            .clientId = row.text(2),
            .guestName = row.text(6),
            .paymentStatus = statuses.value(row, 5, asStatus),
        });
    });
    // Sorted by position, so that the rows themselves (four texts each) are not moved about.
    std::vector<qsizetype> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(),
                     [&rows](qsizetype a, qsizetype b) { return rows[a].checkIn < rows[b].checkIn; });
    QList<ReservationModel> stays(qsizetype(rows.size()));
    // A month's stays begin and end at a few dozen instants: each is made once and shared by the
    // stays at it (a date-time with its zone's offset is allocated; its copies are not).
    LocalTimes times;
    QHash<qint64, QDateTime> instants;
    const auto time = [&](qint64 secs) {
        auto known = instants.constFind(secs);
        if (known == instants.cend())
            known = instants.insert(secs, times.fromSecsSinceEpoch(secs));
        return *known;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        TileRow &row = rows[order[i]];
        // Filled in place through the list's own storage, which no one else shares yet.
        ReservationModel &stay = stays.data()[i];
        stay.id = std::move(row.id);
        stay.checkIn = time(row.checkIn);
        if (row.checkOut)
            stay.checkOut = time(*row.checkOut);
        stay.paymentStatus = row.paymentStatus;
        stay.clientId = row.clientId;
        stay.roomId = std::move(row.roomId);
        ClientModel &guest = stay.client.emplace();
        guest.id = std::move(row.clientId);
        guest.name = std::move(row.guestName);
    }
    return stays;
}

} // namespace

Stream<QList<RoomModel>> ReservationDao::watchPlanningRooms(QString hotelId, std::optional<QDateTime> from,
                                                            std::optional<QDateTime> to)
{
    // Per room, its first arrival: a subquery that walks the room's stays by check-in and stops at
    // the first one that counts, so the whole period's stays are never read. It runs once per room,
    // for the sort: a room without one sorts first (NULL) and is skipped while reading, since a
    // condition on it would run the subquery a second time.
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
    // What a row's header shows (the number, the floor, the type's label) and the ids: light rows.
    select.column(col(&Room::id))
        .column(col(&Room::number))
        .column(col(&Room::floor))
        .column(col(&Room::typeId))
        .column(col(&Room::hotelId))
        .column(col(&RoomType::label))
        .column(firstArrival, QStringLiteral("first_arrival"))
        .join(types.sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .where(col(&Room::hotelId).eq(hotelId) && col(&Room::deletedAt).isNull())
        .orderBy(sql::Expr::column(QStringLiteral("first_arrival")))
        .orderBy(col(&Room::number));
    // The rows change only for a stay arriving within the period (or a change of the rooms, their
    // types or the guests).
    return db().watch(dao::staysOnly(select.tables() +
                                         QStringList{ReservationsTable().sqlName(), ClientsTable().sqlName()},
                                     dao::staysArrivingWithin(from, to)),
                      [statement = select.build()](sql::Connection &c) {
                          QList<RoomModel> found;
                          // The rooms share their hotel and a few types: each is decoded once.
                          KeptValues<QString> kept;
                          c.forEachCells(statement.sql, statement.params, [&](const sql::Cells &row) {
                              if (row.isNull(6))
                                  return;
                              const std::optional<QString> typeId = kept.value(row, 3, asText);
                              found.append(RoomModel{
                                  .id = row.text(0),
                                  .number = row.isNull(1) ? std::nullopt : std::optional(row.text(1)),
                                  .floor = row.isNull(2) ? std::nullopt : std::optional(row.integer(2)),
                                  .typeId = typeId,
                                  .hotelId = kept.value(row, 4, asText),
                                  .roomType =
                                      RoomTypeModel{.id = typeId, .label = kept.value(row, 5, asText)},
                              });
                          });
                          return found;
                      });
}

Stream<QList<ReservationModel>> ReservationDao::watchPlanningStays(QString hotelId,
                                                                   std::optional<QDateTime> from,
                                                                   std::optional<QDateTime> to,
                                                                   QDateTime start, QDateTime end)
{
    // The tiles need what they show of a stay (its room's row, its days, its payment's colour,
    // its guest's name): the rows, with their rooms, are watchPlanningRooms's, and the dialog that a
    // tap opens reads the stored stay again by its id. Only those columns are read.
    // The guest is joined by a left join: one pass over the month's stays gives both the tiles
    // and the guests that a stay names but that have no live row (which the watch's test needs).
    sql::Select select(ReservationsTable().sqlName());
    select.join(RoomsTable().sqlName(), col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull())
        .join(RoomTypesTable().sqlName(),
              col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .leftJoin(ClientsTable().sqlName(),
                  col(&Client::id).eq(col(&Reservation::clientId)) && col(&Client::deletedAt).isNull());
    select.column(col(&Reservation::id))
        .column(col(&Reservation::roomId))
        .column(col(&Reservation::clientId))
        .column(col(&Reservation::checkIn))
        .column(col(&Reservation::checkOut))
        .column(col(&Reservation::paymentStatus))
        .column(col(&Client::name));
    const sql::Expr shown = dao::hotelReservations(hotelId) && arrivingWithin(from, to) &&
                            col(&Reservation::checkIn).lt(end) && col(&Reservation::checkOut).gt(start);
    // No ORDER BY: readTiles puts the rows in the order of their check-in.
    select.where(shown);
    // Only the stays of the month run it again: a booking of another month is left alone. A
    // guest's new row cannot name a shown stay, unless a stay of the month names that guest but
    // lacks its row (not received yet, or deleted): each run lists those guests.
    dao::ShownStays tiles;
    sql::WatchScope scope;
    scope.rows(ReservationsTable().sqlName(),
               dao::bothOf(dao::staysOverlapping(start, end), dao::staysArrivingWithin(from, to)))
        .rows(ClientsTable().sqlName(), tiles.guests());
    for (const QString &table : select.tables()) {
        if (table != ReservationsTable().sqlName() && table != ClientsTable().sqlName())
            scope.table(table);
    }
    return db().watch(std::move(scope), [statement = select.build(), tiles](sql::Connection &c) {
        QSet<QString> missingGuests;
        QList<ReservationModel> stays = readTiles(c, statement, missingGuests);
        tiles.record({}, std::move(missingGuests));
        return stays;
    });
}

} // namespace quelmo
