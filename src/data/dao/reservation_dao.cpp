/*
 * Writes and reads the reservations: the insert, update, stay-status change, cancellation, the
 * desk's and the automatic check-in and check-out batches, the payment-status recomputation and
 * the synchronisation's read-and-mark pairs. Each asynchronous method builds a job that owns
 * copies of its arguments and hands it to db().run or db().transaction, and most call the
 * synchronous overload that takes a caller's connection. Changes to a stored stay go through
 * stays::stored and stays::apply, which carry the room and date rules. ActivityDao::journaled runs
 * a write together with its journal entry. insertReservation ends with recomputePaymentStatus,
 * which reads the status back from the stored row, the room's price, the live extras and the live
 * payments.
 */
#include "data/dao/reservation_dao.h"
#include "data/dao/reservation_reads.h"

#include "data/dao/activity_dao.h"
#include "data/dao/client_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/paged_reads.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_queries.h"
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

namespace quelmo {
namespace {

using reservationReads::readPlain;
using reservationReads::readReservation;

// ---- writes ----

// The reservation's own columns for an insert: each optional field present when set, the discount
// and the cancelled flag always.
ReservationsCompanion reservationSlots(const ReservationModel &reservation)
{
    // absentIfNull leaves an unset optional out of the insert. The discount and the cancelled flag
    // are plain Values and are always written. The reference is not set here; insertReservation
    // adds it.
    return {.checkIn = absentIfNull(reservation.checkIn),
            .checkOut = absentIfNull(reservation.checkOut),
            .stayStatus = absentIfNull(reservation.stayStatus),
            .discount = Value(reservation.discount),
            .paymentStatus = absentIfNull(reservation.paymentStatus),
            .isCancelled = Value(reservation.isCancelled),
            .clientId = absentIfNull(reservation.clientId),
            .roomId = absentIfNull(reservation.roomId)};
}
// The live stay with that id, for a change the desk asks; ReservationNotFoundException without.
Reservation liveStay(sql::Connection &c, const QString &id)
{
    const std::optional<Reservation> stay = stays::stored(c, id);
    // A soft-deleted row (deletedAt set) counts as missing, so a desk change never acts on a
    // deleted stay.
    if (!stay || stay->deletedAt)
        throw ReservationNotFoundException();
    return *stay;
}

// Moves every listed stay that still has status `from` (and is live and not cancelled) to `to`,
// its room following; one entry for the batch when a user is given.
// `automatic`: the run's own check-in or check-out, which keeps the stays' "updatedAt" (see
// stays::Change::keepsStamp).
// Returns how many of the stays it moved from `from` to `to`.
int stayBatch(sql::Connection &connection, const char *operation, const QList<ReservationModel> &reservations,
              StayStatus from, StayStatus to, const std::optional<QString> &userId, bool automatic = false)
{
    // Every id is checked before the empty test and before the transaction, so one reservation
    // without an id throws with nothing written.
    for (const ReservationModel &reservation : reservations)
        dao::requireId(reservation.id, operation);
    // An empty list opens no transaction and journals nothing, even when a user is given.
    if (reservations.isEmpty())
        return 0;
    return connection.transaction([&](sql::Connection &c) {
        const QDateTime now = currentDateTime();
        int moved = 0;
        for (const ReservationModel &reservation : reservations) {
            // Each stay is read again by id rather than taken from the caller's model. Example:
            // two runs both list stay A as expected. The first moves it to checkedIn, and the
            // second reads checkedIn, skips it and does not count it.
            const std::optional<Reservation> stay = stays::stored(c, *reservation.id);
            if (stay && !stay->deletedAt && !stay->isCancelled && stay->stayStatus == from) {
                // One `now` serves the whole batch, so every stay moved in it gets the same time.
                stays::apply(c, *stay, {.stayStatus = to, .keepsStamp = automatic}, now);
                ++moved;
            }
        }
        // The entry is written once for the batch, after the moves; the automatic runs pass no
        // user and so write none.
        if (userId)
            ActivityDao::insertActivity(c, ActivityCode::reservationUpdated, userId);
        return moved;
    });
}

// The stay interval is half-open. Example: check-in 14:00, check-out 10:00 the next day. At time
// 14:00 both bounds hold and the stay is due; at 10:00 the next day it is not.
QList<ReservationModel> dueCheckins(sql::Connection &c, const QDateTime &time)
{
    return readPlain(c, col(&Reservation::checkIn).le(time) && col(&Reservation::checkOut).gt(time) &&
                            col(&Reservation::stayStatus).eq(StayStatus::expected) &&
                            col(&Reservation::isCancelled).eq(false) &&
                            col(&Reservation::deletedAt).isNull());
}

// There is no bound on check-in, so any checked-in stay whose check-out has come is due, however
// old.
QList<ReservationModel> dueCheckouts(sql::Connection &c, const QDateTime &time)
{
    return readPlain(
        c, col(&Reservation::checkOut).le(time) && col(&Reservation::stayStatus).eq(StayStatus::checkedIn) &&
               col(&Reservation::isCancelled).eq(false) && col(&Reservation::deletedAt).isNull());
}

} // namespace

// ---- insert and update ----

QCoro::Task<ReservationModel> ReservationDao::insertReservation(ReservationModel reservation,
                                                                std::optional<QString> userId,
                                                                std::optional<PaymentModel> payment)
{
    // The job owns its copies of the arguments and calls the synchronous overload, so both forms
    // share one code path.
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
    // Per the header, the insert is one transaction with the created entry last. A throw from any
    // step below (dates, room, client, payment) therefore leaves nothing stored.
    return ActivityDao::journaled(
        connection, ActivityCode::reservationCreated, userId, [&](sql::Connection &c) {
            // The reference is drawn inside the transaction: nothing can take it before the insert.
            const QString reference =
                dao::freeReference(c, ReservationsTable().sqlName(), &ReservationRefGenerator::generate);
            // The dates are checked only when both are set; a reservation missing either one also
            // skips the room check below.
            if (reservation.checkIn && reservation.checkOut)
                stays::ensureDatesInOrder(*reservation.checkIn, *reservation.checkOut);
            // Only a stay that holds its room (live, not cancelled, expected or checked in) is
            // checked for overlap with the room's other stays.
            if (holdsItsRoom(reservation) && reservation.roomId && reservation.checkIn &&
                reservation.checkOut)
                stays::ensureRoomFree(c, *reservation.roomId, *reservation.checkIn, *reservation.checkOut);

            // Everything stored is built on copies: the caller's reservation keeps no id of a client
            // that a failure would roll back.
            ReservationsCompanion row = reservationSlots(reservation);
            row.reference = Value(reference);
            // A stay under way is checked in at once, as the automatic run would.
            const QDateTime now = currentDateTime();
            // Example: check-in today at 12:00, check-out tomorrow at 10:00, now 15:00. The row is
            // stored checkedIn even if the model said expected. A stay without a status or one
            // that holds no room keeps what it has.
            if (reservation.stayStatus && holdsItsRoom(reservation) && reservation.checkIn &&
                *reservation.checkIn <= now && reservation.checkOut && now < *reservation.checkOut)
                row.stayStatus = Value(StayStatus::checkedIn);
            // A given clientId wins over an embedded client. The new client is inserted on the
            // same connection, inside the same job.
            if (!reservation.clientId && reservation.client)
                row.clientId = Value(ClientDao::insertClient(c, *reservation.client, userId));
            // insertReturning gives the row as the database stored it, with its id, and every
            // later step works from that row instead of the model.
            const Reservation stored = insertReturning(c, row);

            // Occupancy is judged from the stored row, so the checkedIn status set above occupies
            // the room, while an expected stay does not.
            if (occupiesItsRoom(ReservationModel::fromData(stored)))
                stays::occupyRoom(c, stored.roomId);
            // A zero amount means no first payment. The payment written is a copy pointed at the
            // new id; the caller's model is untouched.
            if (payment && payment->amount != 0.0)
                PaymentDao::insertPayment(c, payment->copyWith({.reservationId = stored.id}), userId);
            // An extras list that is set but empty writes nothing; the bookings are gathered and
            // run as one batch.
            if (reservation.extras) {
                WriteBatch bookings;
                for (const ExtraModel &extra : *reservation.extras)
                    bookings.insert(ReservationExtrasCompanion{.extraId = absentIfNull(extra.id),
                                                               .reservationId = Value(stored.id)});
                if (!bookings.isEmpty())
                    bookings.run(c);
            }

            // The status follows what was stored (the caller's may be stale or reckoned otherwise).
            recomputePaymentStatus(c, stored.id);
            // The row is read again because recomputePaymentStatus may have rewritten its payment
            // status, which leaves `stored` stale.
            ReservationModel result = ReservationModel::fromData(*stays::stored(c, stored.id));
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
    // The id is required before the journaled job, so a missing id throws with nothing written.
    const QString &id = dao::requireId(reservation.id, "updateReservation");
    ActivityDao::journaled(connection, ActivityCode::reservationUpdated, userId, [&](sql::Connection &c) {
        // When no row has the id, nothing is applied, but the header says the entry is still
        // appended.
        if (const std::optional<Reservation> before = stays::stored(c, id))
            stays::apply(c, *before,
                         {.checkIn = reservation.checkIn,
                          .checkOut = reservation.checkOut,
                          .discount = reservation.discount,
                          .isCancelled = reservation.isCancelled,
                          .clientId = reservation.clientId,
                          .roomId = reservation.roomId},
                         currentDateTime());
    });
}

QCoro::Task<std::optional<ReservationModel>>
ReservationDao::setStayStatus(QString reservationId, StayStatus status, std::optional<QString> userId)
{
    auto job = [id = std::move(reservationId), status, userId = std::move(userId)](sql::Connection &c) {
        // liveStay throws ReservationNotFoundException for a missing or deleted row, before any
        // check.
        const Reservation before = liveStay(c, id);
        // Asking for the stored status again writes and journals nothing, but still returns the
        // stay.
        if (before.stayStatus != status) {
            const QDateTime now = currentDateTime();
            // The allowed statuses are reckoned from the stored row and the current time, not from
            // a caller's model.
            if (!allowedStayStatuses(ReservationModel::fromData(before), now).contains(status))
                throw StayStatusChangeException();
            ActivityDao::journaled(c, ActivityCode::reservationUpdated, userId, [&](sql::Connection &t) {
                stays::apply(t, before, {.stayStatus = status}, now);
            });
        }
        return readReservation(c, id);
    };
    // The read, the check and the write share one transaction, so the row cannot change between
    // liveStay and apply.
    co_return co_await db().transaction(std::move(job));
}

QCoro::Task<std::optional<ReservationModel>> ReservationDao::cancelReservation(QString reservationId,
                                                                               std::optional<QString> userId)
{
    auto job = [id = std::move(reservationId), userId = std::move(userId)](sql::Connection &c) {
        const Reservation before = liveStay(c, id);
        // Cancelling a stay that is already cancelled writes nothing. Otherwise, apply frees a
        // checked-in stay's room, per the lifecycle.
        if (!before.isCancelled)
            ActivityDao::journaled(c, ActivityCode::reservationUpdated, userId, [&](sql::Connection &t) {
                stays::apply(t, before, {.isCancelled = true}, currentDateTime());
            });
        return readReservation(c, id);
    };
    co_return co_await db().transaction(std::move(job));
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
    // This moves expected to checkedIn. keepsStamp stays false, so the desk's batch stamps the
    // stays it moves.
    stayBatch(connection, "checkinBatch", reservations, StayStatus::expected, StayStatus::checkedIn, userId);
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
    // This moves checkedIn to checkedOut; stays in any other status are skipped.
    stayBatch(connection, "checkoutBatch", reservations, StayStatus::checkedIn, StayStatus::checkedOut,
              userId);
}

QCoro::Task<int> ReservationDao::checkinDue(QDateTime time)
{
    auto job = [time](sql::Connection &c) {
        // The due list is read and moved in one transaction, and stayBatch checks each status
        // again, so a second run finds nothing left and returns 0. Passing true keeps the stays'
        // updatedAt.
        return stayBatch(c, "checkinDue", dueCheckins(c, time), StayStatus::expected, StayStatus::checkedIn,
                         std::nullopt, true);
    };
    co_return co_await db().transaction(std::move(job));
}

QCoro::Task<int> ReservationDao::checkoutDue(QDateTime time)
{
    auto job = [time](sql::Connection &c) {
        return stayBatch(c, "checkoutDue", dueCheckouts(c, time), StayStatus::checkedIn,
                         StayStatus::checkedOut, std::nullopt, true);
    };
    co_return co_await db().transaction(std::move(job));
}

QCoro::Task<QList<ReservationModel>> ReservationDao::getDueCheckins(QDateTime time)
{
    // This is a read only; what it returns may already be out of date when checkinDue runs.
    auto job = [time](sql::Connection &c) { return dueCheckins(c, time); };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<QList<ReservationModel>> ReservationDao::getDueCheckouts(QDateTime time)
{
    auto job = [time](sql::Connection &c) { return dueCheckouts(c, time); };
    co_return co_await db().run(std::move(job));
}

// ---- payment status ----

bool ReservationDao::recomputePaymentStatus(sql::Connection &connection, const QString &reservationId)
{
    const std::optional<Reservation> stored = stays::stored(connection, reservationId);
    // Only a missing row returns false here; a deleted row is still recomputed.
    if (!stored)
        return false;
    // The room's price, even if the room has been deleted since: the stay was sold at it.
    const RoomsTable rooms;
    // The room is read without a deletedAt filter, so a deleted room still prices the stay.
    const std::optional<Room> room =
        readRecord(connection, rooms, rooms.select().where(col(&Room::id).eq(stored->roomId)).limit(1));
    // Only the room is attached; the client and payments stay empty, since the total needs only
    // the room and the extras.
    ReservationModel reservation = ReservationModel::fromData(*stored, std::nullopt, room, std::nullopt);
    // The extras as the reservation shows them: its live bookings of live extras.
    const sql::Statement extras =
        sql::Select(ReservationExtrasTable().sqlName())
            .column(col(&Extra::price))
            .join(ExtrasTable().sqlName(),
                  col(&Extra::id).eq(col(&ReservationExtra::extraId)) && col(&Extra::deletedAt).isNull())
            .where(col(&ReservationExtra::reservationId).eq(reservationId) &&
                   col(&ReservationExtra::deletedAt).isNull());
    QList<ExtraModel> booked;
    connection.forEach(extras.sql, extras.params, [&](const sql::Row &row) {
        // Only the price is selected. A NULL price stays unset in the ExtraModel, and totalDue
        // decides how it counts.
        booked.append(ExtraModel{.price = row[0].isNull() ? std::nullopt : std::optional(row[0].toDouble())});
    });
    reservation.extras = booked;
    const double total = reservation.totalDue();
    // Every live payment counts, whatever became of its method: the history shows them all.
    const sql::Statement sum =
        sql::Select(PaymentsTable().sqlName())
            .column(sql::aggregate(sql::Aggregate::Total, col(&Payment::amount)))
            .where(col(&Payment::reservationId).eq(reservationId) && col(&Payment::deletedAt).isNull());
    const double paid = connection.selectValue(sum.sql, sum.params).toDouble();
    // Amounts are whole francs in practice; the margin only absorbs rounding of the discount.
    constexpr double margin = 0.005;
    // Example with a total of 300: a sum of 299.996 is within the margin and counts as paid,
    // 299.99 is partial, a sum of 0 or below is pending, and overpaying is paid.
    const PaymentStatus status = paid <= 0               ? PaymentStatus::pending
                                 : paid < total - margin ? PaymentStatus::partial
                                                         : PaymentStatus::paid;
    // An unchanged status writes nothing, so a repeated recomputation after a pull does not
    // unsynchronise the row.
    if (status == stored->paymentStatus)
        return false;
    // The status follows from the payments, each stamped when it was taken: it is no one's edit of
    // the stay, so it keeps the stay's stamp (as the automatic check-in does). A new stamp would make
    // this desk's copy of the whole stay newer than another desk's later check-out or cancellation.
    // Every desk settles the same status from the same payments after its pull.
    update(connection, ReservationsCompanion{.synced = Value(false), .paymentStatus = Value(status)},
           col(&Reservation::id).eq(reservationId));
    return true;
}

// ---- synchronisation ----

QCoro::Task<QList<ReservationModel>> ReservationDao::getUnsyncedReservations()
{
    // The read-and-mark pairs hand the table to shared helpers. The mark sets synced only on
    // pushed rows still unchanged, so a row edited after the read stays unsynchronised.
    return readUnsynced<ReservationModel>(db().reservations());
}

QCoro::Task<QStringList> ReservationDao::markReservationSynced(QList<ReservationModel> pushed)
{
    return markSyncedIfUnchanged(db().reservations(), std::move(pushed));
}

QStringList ReservationDao::markReservationSynced(sql::Connection &connection,
                                                  const QList<ReservationModel> &pushed)
{
    // The synchronous marks run on the caller's connection, inside whatever transaction it has
    // open.
    return detail::markSyncedIfUnchanged(connection, db().reservations(), pushed);
}

QCoro::Task<QList<ReservationExtraModel>> ReservationDao::getUnsyncedResExtra()
{
    return readUnsynced<ReservationExtraModel>(db().reservationExtras());
}

QCoro::Task<QStringList> ReservationDao::markResExtraSynced(QList<ReservationExtraModel> pushed)
{
    return markSyncedIfUnchanged(db().reservationExtras(), std::move(pushed));
}

QStringList ReservationDao::markResExtraSynced(sql::Connection &connection,
                                               const QList<ReservationExtraModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().reservationExtras(), pushed);
}

} // namespace quelmo
