#include "data/dao/reservation_dao.h"
#include "data/dao/reservation_reads.h"

#include "data/dao/activity_dao.h"
#include "data/dao/client_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/paged_reads.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_queries.h"
#include "data/dao/shared_watches.h"
#include "data/dao/room_dao.h"
#include "data/dao/stay_lifecycle.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/extra_table.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "data/models/stay_rules.h"
#include "platform/clock.h"
#include "base/custom_exception.h"
#include "base/helpers.h"
#include "base/ref_generator.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <string>

// What the reservation data access reads: the joined rows with their relations, the watched
// lists and pages, and one reservation.
namespace quelmo {
namespace {

using dao::hotelReservations;
using dao::joinedReservations;
using dao::narrowByFilter;
using dao::readReservations;

// ---- reads ----

// Every column of a table as "<table>"."<column>" AS "<table>.<column>", for reading by prefix.
QString selectList(const Table &table)
{
    QStringList columns;
    for (const QString &column : table.info().sqlNames())
        columns.append(sql::quoteIdentifier(table.statementName()) + QLatin1Char('.') +
                       sql::quoteIdentifier(column) + QStringLiteral(" AS ") +
                       sql::quoteIdentifier(table.statementName() + QLatin1Char('.') + column));
    return columns.join(QStringLiteral(", "));
}

// SELECT "ids"."key", <columns> FROM json_each(?) AS "ids" INNER JOIN <table> ON
// <table>."reservation_id" = "ids"."value" <rest>: the rows of `table` that belong to the
// reservations whose ids are bound as one JSON array, each with the position of its reservation
// in that array. One statement for any number of reservations, and no lookup by id afterwards.
QString rowsOfReservations(const Table &table, const QString &columns, const QString &rest)
{
    const QString name = sql::quoteIdentifier(table.statementName());
    return QStringLiteral("SELECT \"ids\".\"key\", ") + columns +
           QStringLiteral(" FROM json_each(?) AS \"ids\" ") + QStringLiteral("INNER JOIN ") + name +
           QStringLiteral(" ON ") + name + QStringLiteral(".\"reservation_id\" = \"ids\".\"value\" ") + rest;
}

// The live payments (with their live method) and the booked live extras of a list of
// reservations: two statements, whatever the length of the list. Built once per watched list;
// attach() runs them.
class RelatedReads
{
public:
    RelatedReads()
    {
        const PaymentsTable payments;
        const PaymentMethodsTable methods;
        m_payments = rowsOfReservations(
            payments, selectList(payments) + QStringLiteral(", ") + selectList(methods),
            // Every live payment, with its method whatever became of it: the money was received,
            // and the payment status counts it (recomputePaymentStatus).
            // In the order they were stored, whatever index reads them.
            QStringLiteral("LEFT JOIN ") + sql::quoteIdentifier(methods.sqlName()) + QStringLiteral(" ON ") +
                col(&PaymentMethod::id).eq(col(&Payment::paymentMethodId)).sql() + QStringLiteral(" WHERE ") +
                col(&Payment::deletedAt).isNull().sql() + QStringLiteral(" ORDER BY ") +
                sql::quoteIdentifier(payments.statementName()) + QStringLiteral(".rowid"));

        const ReservationExtrasTable bookings;
        const ExtrasTable extras;
        m_extras = rowsOfReservations(
            bookings, selectList(extras),
            QStringLiteral("INNER JOIN ") + sql::quoteIdentifier(extras.sqlName()) + QStringLiteral(" ON ") +
                (col(&Extra::id).eq(col(&ReservationExtra::extraId)) && col(&Extra::deletedAt).isNull())
                    .sql() +
                QStringLiteral(" WHERE ") + col(&ReservationExtra::deletedAt).isNull().sql());
        m_tables = QStringList{payments.sqlName(), methods.sqlName(), bookings.sqlName(), extras.sqlName()};
    }

    const QStringList &tables() const { return m_tables; }

    // Sets `payments` and `extras` of every reservation of the list (empty lists when it has none).
    void attach(sql::Connection &c, QList<ReservationModel> &reservations) const
    {
        if (reservations.isEmpty())
            return;
        QJsonArray ids;
        for (ReservationModel &reservation : reservations) {
            ids.append(*reservation.id);
            reservation.payments.emplace();
            reservation.extras.emplace();
        }
        const QString idList = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));

        // A method or an extra met again is not read again: the lists share one model of it.
        QHash<QString, PaymentMethodModel> methods;
        PaymentsTable::RowReader payment(PaymentsTable().statementName());
        PaymentMethodsTable::RowReader method(PaymentMethodsTable().statementName());
        const QString methodId = PaymentMethodsTable().statementName() + QStringLiteral(".id");
        int methodIdAt = -1;
        c.forEach(m_payments, {idList}, [&](const sql::Row &row) {
            if (methodIdAt < 0)
                methodIdAt = row.indexOf(methodId);
            const Payment stored = payment(row);
            ReservationModel &reservation = reservations[qsizetype(row[0].toInt64())];
            PaymentModel &model = reservation.payments->emplace_back(PaymentModel::fromData(stored));
            model.reservationId = reservation.id;
            if (row[methodIdAt].isNull())
                return; // a method not stored here (yet): the payment shows without one
            auto known = methods.constFind(stored.paymentMethodId);
            if (known == methods.cend())
                known = methods.insert(stored.paymentMethodId, PaymentMethodModel::fromData(method(row)));
            model.paymentMethod = *known;
            model.paymentMethodId = known->id;
        });

        QHash<QString, ExtraModel> extras;
        ExtrasTable::RowReader extra(ExtrasTable().statementName());
        const QString extraId = ExtrasTable().statementName() + QStringLiteral(".id");
        int extraIdAt = -1;
        c.forEach(m_extras, {idList}, [&](const sql::Row &row) {
            if (extraIdAt < 0)
                extraIdAt = row.indexOf(extraId);
            const QString id = row[extraIdAt].toText();
            auto known = extras.constFind(id);
            if (known == extras.cend())
                known = extras.insert(id, ExtraModel::fromData(extra(row)));
            reservations[qsizetype(row[0].toInt64())].extras->append(*known);
        });
    }

private:
    QString m_payments;
    QString m_extras;
    QStringList m_tables;
};

Stream<QList<ReservationModel>> watchReservations(const sql::Select &select, bool withRelations)
{
    return db().watch(select.tables(), [statement = select.build(), withRelations](sql::Connection &c) {
        return readReservations(c, statement, withRelations);
    });
}

} // namespace

namespace reservationReads {

QList<ReservationModel> readPlain(sql::Connection &c, const sql::Expr &where)
{
    QList<ReservationModel> models;
    for (const Reservation &row : readRecords(c, ReservationsTable(), where))
        models.append(ReservationModel::fromData(row));
    return models;
}

// The reservation as getReservationById reads it: with client, room and type, payments and
// booked extras; nothing when it, its room, the room's type or its client is deleted.
std::optional<ReservationModel> readReservation(sql::Connection &c, const QString &id)
{
    sql::Select select = joinedReservations(true);
    select.where(col(&Reservation::id).eq(id) && col(&Reservation::deletedAt).isNull()).limit(1);
    QList<ReservationModel> found = readReservations(c, select.build(), true);
    if (found.isEmpty())
        return std::nullopt;
    RelatedReads().attach(c, found);
    return std::move(found.front());
}

} // namespace reservationReads

using reservationReads::readReservation;

// ---- lists ----

namespace {

// With `withRelated`, each reservation's payments and booked extras too.
Stream<QList<ReservationModel>> watchList(const std::optional<ReservationFilter> &filter,
                                          const QString &hotelId, sql::WatchHandle *handle,
                                          bool withRelated = true)
{
    std::optional<RelatedReads> related;
    if (withRelated)
        related.emplace();
    dao::ShownStays shown;
    std::optional<sql::WatchScope> scope = dao::dayScope(filter, shown, withRelated);
    // A day's list reads the guests its watch waits for (those of its stays whose row is missing)
    // in the same statement, its client joined to the left; one with a limit, where those stays
    // would take places, reads them apart.
    const bool guestsJoinedLeft = scope && !filter->limit;
    sql::Select select = guestsJoinedLeft ? dao::dayStaysWithMissingGuests() : joinedReservations(true);
    select.where(hotelReservations(hotelId, filter));
    if (filter)
        narrowByFilter(select, *filter);
    if (filter && filter->limit)
        select.limit(std::max<qint64>(*filter->limit, 0));

    // One watched job: the joined reservations, then their payments and extras in two more
    // statements, all read and assembled on the worker.
    const QStringList tables = select.tables() + (related ? related->tables() : QStringList());
    if (!scope) {
        return db().watch(
            sql::WatchScope(tables),
            [statement = select.build(), related = std::move(related)](sql::Connection &c) {
                QList<ReservationModel> reservations = readReservations(c, statement, true);
                if (related)
                    related->attach(c, reservations);
                return reservations;
            },
            handle);
    }
    // A day's list: run again only for its day's stays (their payments and extras when read).
    return db().watch(
        std::move(*scope),
        [statement = select.build(), related = std::move(related), shown,
         apart = guestsJoinedLeft ? std::nullopt
                                  : std::optional(dao::missingGuests(hotelId, *filter))](sql::Connection &c) {
            QSet<QString> missing;
            QList<ReservationModel> reservations =
                readReservations(c, statement, dao::Relations::all, apart ? nullptr : &missing);
            if (apart)
                missing = dao::readIds(c, *apart);
            if (related)
                related->attach(c, reservations);
            QSet<QString> ids;
            for (const ReservationModel &r : std::as_const(reservations))
                ids.insert(r.id.value_or(QString()));
            shown.record(std::move(ids), std::move(missing));
            return reservations;
        },
        handle);
}

} // namespace

Stream<QList<ReservationModel>> ReservationDao::watchByHotelId(std::optional<ReservationFilter> filter,
                                                               QString hotelId)
{
    // A list rebuilt after a write it has already followed (the notifier's invalidation after a
    // booking) listens on to its live watch instead of reading its rows again.
    using Key = std::pair<std::optional<ReservationFilter>, QString>;
    static dao::SharedWatches<Key, QList<ReservationModel>> live;
    return live.get(Key(filter, hotelId),
                    [&](sql::WatchHandle *handle) { return watchList(filter, hotelId, handle); });
}

Stream<QList<ReservationModel>> ReservationDao::watchDayStays(ReservationFilter filter, QString hotelId)
{
    using Key = std::pair<ReservationFilter, QString>;
    static dao::SharedWatches<Key, QList<ReservationModel>> live;
    return live.get(Key(filter, hotelId),
                    [&](sql::WatchHandle *handle) { return watchList(filter, hotelId, handle, false); });
}

Stream<Paged<ReservationModel>> ReservationDao::watchPages(std::optional<ReservationFilter> filter,
                                                           QString hotelId)
{
    const ReservationsTable reservations;
    const RoomsTable rooms;
    const RoomTypesTable types;
    const ClientsTable clients;
    // The reservations drive the scan, in the order of their index on the time of making, so the
    // first page comes without sorting the whole list.
    JoinedSelect select(reservations);
    select.keepJoinOrder()
        .join(rooms, col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull())
        .join(types, col(&RoomType::id).eq(col(&Room::typeId)) && col(&RoomType::deletedAt).isNull())
        .join(clients, col(&Client::id).eq(col(&Reservation::clientId)) && col(&Client::deletedAt).isNull())
        .where(hotelReservations(hotelId) && (filter ? dao::filterConditions(*filter) : sql::Expr()));
    std::optional<qint64> cap;
    if (filter && filter->limit)
        cap = std::max<qint64>(*filter->limit, 0);
    const QStringList tables = select.tables() + RelatedReads().tables();
    auto pages = dao::modelPages<ReservationModel>(
        dao::ListQuery(std::move(select), {col(&Reservation::createdAt), dao::rowidOf(reservations)},
                       sql::Order::Descending, cap),
        [](const JoinedRow &row) {
            return ReservationModel::fromData(row.read(ReservationsTable()), row.read(ClientsTable()),
                                              row.read(RoomsTable()), row.read(RoomTypesTable()));
        },
        [related = RelatedReads()](sql::Connection &c, QList<ReservationModel> &rows) {
            related.attach(c, rows);
        });
    return dao::watchPaged<ReservationModel>(tables, std::move(pages));
}

Stream<QList<ReservationModel>> ReservationDao::watchActiveByDateInterval(QString hotelId,
                                                                          std::optional<QDateTime> from,
                                                                          std::optional<QDateTime> to)
{
    sql::Select select = joinedReservations(false);
    dao::narrowToActive(select, hotelId, from, to);
    return watchReservations(select, false);
}

Stream<QList<ReservationModel>> ReservationDao::watchByCheckinInterval(QString hotelId,
                                                                       std::optional<QDateTime> from,
                                                                       std::optional<QDateTime> to)
{
    sql::Select select = joinedReservations(true);
    select.where(hotelReservations(hotelId));
    if (from)
        select.where(col(&Reservation::checkIn).ge(*from));
    if (to)
        select.where(col(&Reservation::checkIn).le(*to));
    return watchReservations(select, true);
}

QCoro::Task<std::optional<ReservationModel>> ReservationDao::getReservationById(QString reservationId)
{
    auto job = [reservationId = std::move(reservationId)](sql::Connection &c) {
        return readReservation(c, reservationId);
    };
    co_return co_await db().run(std::move(job));
}

} // namespace quelmo
