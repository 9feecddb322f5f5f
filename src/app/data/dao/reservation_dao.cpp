/*
 * Stores, reads and watches reservations. Each asynchronous method moves its arguments into a job
 * for db().run, and that job calls the synchronous form on the worker's connection. Writes run
 * inside ActivityDao::journaled or a connection transaction. They check overlaps with
 * ensureRoomFree before changing a row, and they pass the current time to dao::changed. Full reads
 * build a joined select and read it with readReservations. RelatedReads::attach then fills in
 * payments and extras, matching each row to its reservation by position in the list. Watches give
 * db().watch every table they read, so the list is read again after a write to any of them.
 */
#include "app/data/dao/reservation_dao.h"

#include "app/data/dao/activity_dao.h"
#include "app/data/dao/client_dao.h"
#include "app/data/dao/dao_support.h"
#include "app/data/dao/payment_dao.h"
#include "app/data/dao/reservation_queries.h"
#include "app/data/dao/room_dao.h"
#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/client_table.h"
#include "app/data/database/tables/extra_table.h"
#include "app/data/database/tables/payment_table.h"
#include "app/data/database/tables/reservation_table.h"
#include "app/data/database/tables/room_table.h"
#include "platform/clock.h"
#include "utils/custom_exception.h"
#include "utils/helpers.h"
#include "utils/ref_generator.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <stdexcept>
#include <string>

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
    // The alias keeps the table's name, so same-named columns of two joined tables stay apart in
    // one row. For a table t with a column id this gives "t"."id" AS "t.id".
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
    // json_each returns one row per element of the bound array, with key as the 0-based index and
    // value as the element. For ["r1","r2"], a row of r2 comes back with key 1. `rest` follows the
    // ON clause directly, so it must begin with a further JOIN or a WHERE.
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
        // The inner join drops any payment whose method is deleted or missing. The WHERE drops
        // deleted payments. Both tables' columns are selected so that one row yields the payment
        // and its method.
        m_payments = rowsOfReservations(
            payments, selectList(payments) + QStringLiteral(", ") + selectList(methods),
            QStringLiteral("INNER JOIN ") + sql::quoteIdentifier(methods.sqlName()) + QStringLiteral(" ON ") +
                (col(&PaymentMethod::id).eq(col(&Payment::paymentMethodId)) &&
                 col(&PaymentMethod::deletedAt).isNull())
                    .sql() +
                QStringLiteral(" WHERE ") + col(&Payment::deletedAt).isNull().sql());

        const ReservationExtrasTable bookings;
        const ExtrasTable extras;
        // Only the extras' columns are selected, not the bookings'. A booking of a deleted extra
        // is dropped by the inner join, and deleted bookings by the WHERE.
        m_extras = rowsOfReservations(
            bookings, selectList(extras),
            QStringLiteral("INNER JOIN ") + sql::quoteIdentifier(extras.sqlName()) + QStringLiteral(" ON ") +
                (col(&Extra::id).eq(col(&ReservationExtra::extraId)) && col(&Extra::deletedAt).isNull())
                    .sql() +
                QStringLiteral(" WHERE ") + col(&ReservationExtra::deletedAt).isNull().sql());
        // These tables are added to the select's own tables in watchByHotelId, so a payment or
        // extra write also re-emits the list.
        m_tables = QStringList{payments.sqlName(), methods.sqlName(), bookings.sqlName(), extras.sqlName()};
    }

    const QStringList &tables() const { return m_tables; }

    // Sets `payments` and `extras` of every reservation of the list (empty lists when it has none).
    void attach(sql::Connection &c, QList<ReservationModel> &reservations) const
    {
        // With no reservations, neither statement runs.
        if (reservations.isEmpty())
            return;
        QJsonArray ids;
        // The array's order is the order of `reservations`, so each row's key indexes straight
        // into the list.
        for (ReservationModel &reservation : reservations) {
            // Every reservation must carry an id, because it is dereferenced here.
            ids.append(*reservation.id);
            // Each reservation first gets an empty list, so one with no rows ends with an empty
            // list rather than an unset one.
            reservation.payments.emplace();
            reservation.extras.emplace();
        }
        // The compact JSON text is the only parameter of both statements.
        const QString idList = QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));

        // A method or an extra met again is not read again: the lists share one model of it.
        QHash<QString, PaymentMethodModel> methods;
        // The readers are built with the statement names that selectList used as column prefixes.
        PaymentsTable::RowReader payment(PaymentsTable().statementName());
        PaymentMethodsTable::RowReader method(PaymentMethodsTable().statementName());
        c.forEach(m_payments, {idList}, [&](const sql::Row &row) {
            const Payment stored = payment(row);
            // The first row of a method converts it; later rows reuse the cached model.
            auto known = methods.constFind(stored.paymentMethodId);
            if (known == methods.cend())
                known = methods.insert(stored.paymentMethodId, PaymentMethodModel::fromData(method(row)));
            // row[0] is "ids"."key". Key 2, for example, means the third reservation of the list.
            ReservationModel &reservation = reservations[qsizetype(row[0].toInt64())];
            PaymentModel &model = reservation.payments->emplace_back(PaymentModel::fromData(stored));
            // The payment's method and its links come from the shared method and from the
            // reservation, not only from the stored payment row.
            model.paymentMethod = *known;
            model.paymentMethodId = known->id;
            model.reservationId = reservation.id;
        });

        QHash<QString, ExtraModel> extras;
        ExtrasTable::RowReader extra(ExtrasTable().statementName());
        const QString extraId = ExtrasTable().statementName() + QStringLiteral(".id");
        // Every row of the statement has the same columns, so the extra's id column, named
        // "<table>.id" by its alias, is looked up once on the first row.
        int extraIdAt = -1;
        c.forEach(m_extras, {idList}, [&](const sql::Row &row) {
            if (extraIdAt < 0)
                extraIdAt = row.indexOf(extraId);
            const QString id = row[extraIdAt].toText();
            auto known = extras.constFind(id);
            if (known == extras.cend())
                known = extras.insert(id, ExtraModel::fromData(extra(row)));
            // There is one row per live booking, so an extra booked twice by a reservation appears
            // twice in its list.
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
    // The statement is built once and captured. Each re-read after a write to select.tables() runs
    // it again, with or without relations as asked.
    return db().watch(select.tables(), [statement = select.build(), withRelations](sql::Connection &c) {
        return readReservations(c, statement, withRelations);
    });
}

QList<ReservationModel> readPlain(sql::Connection &c, const sql::Expr &where)
{
    QList<ReservationModel> models;
    // readPlain reads the reservation rows alone, with no joins; the caller's expression is the
    // whole filter.
    for (const Reservation &row : readRecords(c, ReservationsTable(), where))
        models.append(ReservationModel::fromData(row));
    return models;
}

// ---- writes ----

// Refuses the stay when another live, uncancelled reservation (not `except`) holds the room over
// [checkIn, checkOut).
void ensureRoomFree(sql::Connection &c, const QString &roomId, const QDateTime &checkIn,
                    const QDateTime &checkOut, const std::optional<QString> &except = std::nullopt)
{
    // This is an existence check: any single matching row is enough to refuse. `except` adds id !=
    // except, so the reservation being updated never blocks itself. Without it, an empty
    // sql::Expr() is combined in its place.
    const sql::Statement holder =
        sql::Select(ReservationsTable().sqlName())
            .column(sql::Expr::raw(QStringLiteral("1")))
            .where(col(&Reservation::roomId).eq(roomId) && dao::holdsItsRoomOver(checkIn, checkOut) &&
                   (except ? col(&Reservation::id).ne(*except) : sql::Expr()))
            .limit(1);
    if (c.selectOne(holder))
        throw RoomAlreadyBookedException::instance();
}

std::optional<Reservation> storedReservation(sql::Connection &c, const QString &id)
{
    const ReservationsTable table;
    // The row is read by id alone, whether deleted or not.
    return readRecord(c, table, table.select().where(col(&Reservation::id).eq(id)).limit(1));
}

// The reservation's own columns from the model: each optional field present when set, the
// discount and the cancelled flag always.
ReservationsCompanion reservationSlots(const ReservationModel &reservation)
{
    // absentIfNull leaves unset fields out of the write, so an update keeps their stored values.
    // The discount and the cancelled flag are written as the model holds them, even when a caller
    // meant to change only the dates.
    return {.checkIn = absentIfNull(reservation.checkIn),
            .checkOut = absentIfNull(reservation.checkOut),
            .stayStatus = absentIfNull(reservation.stayStatus),
            .discount = Value(reservation.discount),
            .paymentStatus = absentIfNull(reservation.paymentStatus),
            .isCancelled = Value(reservation.isCancelled),
            .clientId = absentIfNull(reservation.clientId),
            .roomId = absentIfNull(reservation.roomId)};
}

// The stay status of every reservation of the list, and `roomState` on each of their rooms once.
void stayBatch(sql::Connection &connection, const char *operation,
               const QList<ReservationModel> &reservations, StayStatus status,
               const RoomsCompanion &roomState, const std::optional<QString> &userId)
{
    // The whole list is checked before the transaction opens. Room ids are deduplicated in
    // first-seen order: rooms A, B, A give [A, B], so a shared room is written once.
    QStringList roomIds;
    QSet<QString> seen;
    for (const ReservationModel &reservation : reservations) {
        dao::requireId(reservation.id, operation);
        if (!reservation.roomId)
            throw std::invalid_argument(std::string(operation) + ": a reservation has no room id");
        if (!seen.contains(*reservation.roomId)) {
            seen.insert(*reservation.roomId);
            roomIds.append(*reservation.roomId);
        }
    }
    // An empty list returns here, so it opens no transaction and writes no activity entry.
    if (reservations.isEmpty())
        return;
    connection.transaction([&](sql::Connection &c) {
        // A single timestamp covers every row of the batch.
        const QDateTime now = currentDateTime();
        WriteBatch stays;
        // All stay updates run before any room update, each as one batch.
        for (const ReservationModel &reservation : reservations)
            stays.update(dao::changed(ReservationsCompanion{.stayStatus = Value(status)}, now),
                         col(&Reservation::id).eq(*reservation.id));
        stays.run(c);
        WriteBatch rooms;
        for (const QString &roomId : roomIds)
            rooms.update(dao::changed(roomState, now), col(&Room::id).eq(roomId));
        rooms.run(c);
        // The entry is written on the transaction's connection, inside the same transaction as the
        // updates.
        if (userId)
            ActivityDao::insertActivity(c, ActivityCode::reservationUpdated, userId);
        // The value is returned only because the transaction takes a callable that returns one; it
        // is not used.
        return 0;
    });
}

} // namespace

// ---- insert and update ----

QCoro::Task<ReservationModel> ReservationDao::insertReservation(ReservationModel reservation,
                                                                std::optional<QString> userId,
                                                                std::optional<PaymentModel> payment)
{
    // The job owns its copies, so the caller's models never change, even when the insert fails.
    auto job = [reservation = std::move(reservation), userId = std::move(userId),
                payment = std::move(payment)](sql::Connection &c) {
        return insertReservation(c, reservation, userId, payment);
    };
    co_return co_await db().run(std::move(job));
}

ReservationModel ReservationDao::insertReservation(sql::Connection &connection,
                                                   const ReservationModel &reservation,
                                                   const std::optional<QString> &userId,
                                                   const std::optional<PaymentModel> &payment)
{
    return ActivityDao::journaled(
        connection, ActivityCode::reservationCreated, userId, [&](sql::Connection &c) {
            // The reference is drawn inside the transaction: nothing can take it before the insert.
            const QString reference =
                dao::freeReference(c, ReservationsTable().sqlName(), &ReservationRefGenerator::generate);
            // The check runs only for an uncancelled reservation with a room and both dates. A
            // reservation missing any of these is stored without a check.
            if (!reservation.isCancelled && reservation.roomId && reservation.checkIn && reservation.checkOut)
                ensureRoomFree(c, *reservation.roomId, *reservation.checkIn, *reservation.checkOut);

            // Everything stored is built on copies: the caller's reservation keeps no id of a client
            // that a failure would roll back.
            ReservationsCompanion row = reservationSlots(reservation);
            row.reference = Value(reference);
            // A client is inserted only when there is no clientId and a client model is given.
            // Otherwise the clientId from reservationSlots stays as it is, or absent.
            if (!reservation.clientId && reservation.client)
                row.clientId = Value(ClientDao::insertClient(c, *reservation.client, userId));
            // insertReturning yields the stored row, including the values the insert filled in,
            // such as the id read below.
            const Reservation stored = insertReturning(c, row);

            const QDateTime now = currentDateTime();
            // A stay whose check-in has already passed marks its room occupied. For example, a
            // reservation stored at 14:05 with check-in at 14:00 does so at once.
            if (!stored.isCancelled && stored.checkIn < now)
                update(c, dao::changed(RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)}, now),
                       col(&Room::id).eq(stored.roomId));
            // A payment with amount 0 is skipped. copyWith attaches the new id to a copy, leaving
            // the caller's payment untouched.
            if (payment && payment->amount != 0.0)
                PaymentDao::insertPayment(c, payment->copyWith({.reservationId = stored.id}), userId);
            if (reservation.extras) {
                WriteBatch bookings;
                for (const ExtraModel &extra : *reservation.extras)
                    bookings.insert(ReservationExtrasCompanion{.extraId = absentIfNull(extra.id),
                                                               .reservationId = Value(stored.id)});
                if (!bookings.isEmpty())
                    bookings.run(c);
            }

            // Read back: the first payment may have changed the payment status.
            ReservationModel result = ReservationModel::fromData(*storedReservation(c, stored.id));
            // Only the room is looked up, so the result has no client, payments or extras.
            result.room = RoomDao::getRoomById(c, stored.roomId);
            return result;
        });
}

QCoro::Task<void> ReservationDao::updateReservation(ReservationModel reservation,
                                                    std::optional<QString> userId)
{
    auto job = [reservation = std::move(reservation), userId = std::move(userId)](sql::Connection &c) {
        updateReservation(c, reservation, userId);
    };
    co_await db().run(std::move(job));
}

void ReservationDao::updateReservation(sql::Connection &connection, const ReservationModel &reservation,
                                       const std::optional<QString> &userId)
{
    // A missing id throws here, before the transaction or the activity entry.
    const QString &id = dao::requireId(reservation.id, "updateReservation");
    ActivityDao::journaled(connection, ActivityCode::reservationUpdated, userId, [&](sql::Connection &c) {
        // When no row has the id, the check is skipped. The update then touches nothing, but the
        // entry is still journaled.
        const std::optional<Reservation> before = storedReservation(c, id);
        if (before && !reservation.isCancelled) {
            // Fields the model leaves unset fall back to the stored ones, so the check covers the
            // stay as it will be after the update.
            const QDateTime checkIn = reservation.checkIn.value_or(before->checkIn);
            const QDateTime checkOut = reservation.checkOut.value_or(before->checkOut);
            const QString roomId = reservation.roomId.value_or(before->roomId);
            // Only a change that moves the stay is checked, so that an overlap already stored
            // (two pulled reservations, say) does not block every other change of either.
            const bool moves = before->isCancelled || roomId != before->roomId ||
                               checkIn.toSecsSinceEpoch() != before->checkIn.toSecsSinceEpoch() ||
                               checkOut.toSecsSinceEpoch() != before->checkOut.toSecsSinceEpoch();
            if (moves)
                ensureRoomFree(c, roomId, checkIn, checkOut, id);
        }
        // The update runs whether or not the stay moved, and also for a cancelled model.
        update(c, dao::changed(reservationSlots(reservation), currentDateTime()),
               col(&Reservation::id).eq(id));
    });
}

// ---- stays ----

QCoro::Task<void> ReservationDao::checkinBatch(QList<ReservationModel> reservations,
                                               std::optional<QString> userId)
{
    auto job = [reservations = std::move(reservations), userId = std::move(userId)](sql::Connection &c) {
        checkinBatch(c, reservations, userId);
    };
    co_await db().run(std::move(job));
}

void ReservationDao::checkinBatch(sql::Connection &connection, const QList<ReservationModel> &reservations,
                                  const std::optional<QString> &userId)
{
    // A check-in sets the stay to checkedIn and each room to occupied.
    stayBatch(connection, "checkinBatch", reservations, StayStatus::checkedIn,
              RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)}, userId);
}

QCoro::Task<void> ReservationDao::checkoutBatch(QList<ReservationModel> reservations,
                                                std::optional<QString> userId)
{
    auto job = [reservations = std::move(reservations), userId = std::move(userId)](sql::Connection &c) {
        checkoutBatch(c, reservations, userId);
    };
    co_await db().run(std::move(job));
}

void ReservationDao::checkoutBatch(sql::Connection &connection, const QList<ReservationModel> &reservations,
                                   const std::optional<QString> &userId)
{
    // A check-out sets the stay to checkedOut and each room to dirty and available.
    stayBatch(
        connection, "checkoutBatch", reservations, StayStatus::checkedOut,
        RoomsCompanion{.hkStatus = Value(HKStatus::dirty), .occStatus = Value(OccupancyStatus::available)},
        userId);
}

QCoro::Task<QList<ReservationModel>> ReservationDao::getDueCheckins(QDateTime time)
{
    auto job = [time](sql::Connection &c) {
        // For check-in today at 14:00 and check-out tomorrow at 11:00: at 15:00 today the stay is
        // due; from 11:00 tomorrow it is not, since check-out must be after `time`.
        return readPlain(c, col(&Reservation::checkIn).le(time) && col(&Reservation::checkOut).gt(time) &&
                                col(&Reservation::stayStatus).eq(StayStatus::expected) &&
                                col(&Reservation::isCancelled).eq(false) &&
                                col(&Reservation::deletedAt).isNull());
    };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<QList<ReservationModel>> ReservationDao::getDueCheckouts(QDateTime time)
{
    auto job = [time](sql::Connection &c) {
        // There is no lower bound: a checked-in stay whose check-out passed days ago is still
        // listed.
        return readPlain(c, col(&Reservation::checkOut).le(time) &&
                                col(&Reservation::stayStatus).eq(StayStatus::checkedIn) &&
                                col(&Reservation::isCancelled).eq(false) &&
                                col(&Reservation::deletedAt).isNull());
    };
    co_return co_await db().run(std::move(job));
}

// ---- lists ----

Stream<QList<ReservationModel>> ReservationDao::watchByHotelId(std::optional<ReservationFilter> filter,
                                                               QString hotelId)
{
    sql::Select select = joinedReservations(true);
    select.where(hotelReservations(hotelId));
    if (filter)
        narrowByFilter(select, *filter);
    // A negative limit is clamped to 0, which yields an empty list.
    if (filter && filter->limit)
        select.limit(std::max<qint64>(*filter->limit, 0));

    // One watched job: the joined reservations, then their payments and extras in two more
    // statements, all read and assembled on the worker.
    RelatedReads related;
    // The joined select's tables plus the four related ones, so any write to payments, methods,
    // bookings or extras also re-emits.
    const QStringList tables = select.tables() + related.tables();
    return db().watch(tables, [statement = select.build(), related = std::move(related)](sql::Connection &c) {
        QList<ReservationModel> reservations = readReservations(c, statement, true);
        related.attach(c, reservations);
        return reservations;
    });
}

Stream<QList<ReservationModel>> ReservationDao::watchActiveByDateInterval(QString hotelId,
                                                                          std::optional<QDateTime> from,
                                                                          std::optional<QDateTime> to)
{
    // Reservation fields only: no relations are read and none are attached.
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
    // Both bounds are inclusive (>= and <=), and each applies only when given.
    if (from)
        select.where(col(&Reservation::checkIn).ge(*from));
    if (to)
        select.where(col(&Reservation::checkIn).le(*to));
    return watchReservations(select, true);
}

QCoro::Task<std::optional<ReservationModel>> ReservationDao::getReservationById(QString reservationId)
{
    auto job = [reservationId =
                    std::move(reservationId)](sql::Connection &c) -> std::optional<ReservationModel> {
        // Only a live reservation is found. RelatedReads is built for each call here, since
        // nothing is watched.
        sql::Select select = joinedReservations(true);
        select.where(col(&Reservation::id).eq(reservationId) && col(&Reservation::deletedAt).isNull())
            .limit(1);
        QList<ReservationModel> found = readReservations(c, select.build(), true);
        if (found.isEmpty())
            return std::nullopt;
        // Related rows are read only when the reservation exists, then the single model is moved
        // out.
        RelatedReads().attach(c, found);
        return std::move(found.front());
    };
    co_return co_await db().run(std::move(job));
}

// ---- payment status ----

void ReservationDao::recomputePaymentStatus(sql::Connection &connection, const QString &reservationId)
{
    // An unknown id writes nothing.
    const std::optional<Reservation> stored = storedReservation(connection, reservationId);
    if (!stored)
        return;
    // The room's price, even if the room has been deleted since: the stay was sold at it.
    const RoomsTable rooms;
    // Read by id alone, whether or not the room is deleted.
    const std::optional<Room> room =
        readRecord(connection, rooms, rooms.select().where(col(&Room::id).eq(stored->roomId)).limit(1));
    // The total is computed from the reservation and its room only.
    const double total = ReservationModel::fromData(*stored, std::nullopt, room, std::nullopt).totalTTC();
    const sql::Statement sum =
        sql::Select(PaymentsTable().sqlName())
            .column(sql::aggregate(sql::Aggregate::Total, col(&Payment::amount)))
            .where(col(&Payment::reservationId).eq(reservationId) && col(&Payment::deletedAt).isNull());
    // The sum covers only the reservation's live payments.
    const double paid = connection.selectValue(sum.sql, sum.params).toDouble();
    // Amounts are whole francs in practice; the margin only absorbs rounding of the discount.
    constexpr double margin = 0.005;
    // With a total of 250: paid 0 or less gives pending, 249.99 gives partial (below 249.995), and
    // 249.996 or 300 gives paid.
    const PaymentStatus status = paid <= 0               ? PaymentStatus::pending
                                 : paid < total - margin ? PaymentStatus::partial
                                                         : PaymentStatus::paid;
    // An unchanged status writes nothing, so the row keeps its synced state.
    if (status != stored->paymentStatus)
        update(connection,
               dao::changed(ReservationsCompanion{.paymentStatus = Value(status)}, currentDateTime()),
               col(&Reservation::id).eq(reservationId));
}

// ---- synchronisation ----

QCoro::Task<QList<ReservationModel>> ReservationDao::getUnsyncedReservations()
{
    // The unsynced read and its mark go through the shared helpers, over db().reservations().
    return readUnsynced<ReservationModel>(db().reservations());
}

QCoro::Task<QStringList> ReservationDao::markReservationSynced(QList<ReservationModel> pushed)
{
    return markSyncedIfUnchanged(db().reservations(), std::move(pushed));
}

QStringList ReservationDao::markReservationSynced(sql::Connection &connection,
                                                  const QList<ReservationModel> &pushed)
{
    // The synchronous form marks on the caller's connection, so the mark joins the caller's
    // transaction.
    return detail::markSyncedIfUnchanged(connection, db().reservations(), pushed);
}

QCoro::Task<QList<ReservationExtraModel>> ReservationDao::getUnsyncedResExtra()
{
    // Booked extras use the same pair of helpers, over db().reservationExtras().
    return readUnsynced<ReservationExtraModel>(db().reservationExtras());
}

QCoro::Task<QStringList> ReservationDao::markResExtraSynced(QList<ReservationExtraModel> pushed)
{
    return markSyncedIfUnchanged(db().reservationExtras(), std::move(pushed));
}

QStringList ReservationDao::markResExtraSynced(sql::Connection &connection,
                                               const QList<ReservationExtraModel> &pushed)
{
    // Like markReservationSynced on a connection: the marking runs within the caller's
    // transaction.
    return detail::markSyncedIfUnchanged(connection, db().reservationExtras(), pushed);
}

} // namespace quelmo
