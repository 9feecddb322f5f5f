#pragma once

#include "app/data/models/payment_model.h"
#include "app/data/models/reservation_model.h"
#include "app/data/models/room_model.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace quelmo {

namespace sql {
class Connection;
}

// The reservations, with their client, room (and its type), payments and booked extras.
//
// The joined reads see a reservation only while it, its room, the room's type and its client are
// live. A reservation holds its room over [check-in, check-out) unless it is deleted or cancelled;
// two such stays of one room never overlap (RoomAlreadyBookedException, "ROOM_ALREADY_BOOKED").
// Each write also has a synchronous form over the connection, for a caller's transaction.
class ReservationDao final
{
public:
    ReservationDao() = delete;

    // Stores a new reservation, in one transaction: a reference drawn until no reservation holds
    // it; the client through ClientDao::insertClient when the reservation has no clientId (from its
    // `client`); the reservation row; its room marked occupied when the check-in has passed; the
    // first payment when given with an amount other than 0 (PaymentDao::insertPayment, which
    // recomputes the payment status); one booking per extra of `extras`; "reservation_created"
    // last. Refuses a stay that overlaps another reservation of the room. Returns the stored
    // reservation with its room (and type) but without client, payments or extras. The caller's
    // models are never changed, so a failed attempt can be repeated as it stands.
    static QCoro::Task<ReservationModel>
    insertReservation(ReservationModel reservation, std::optional<QString> userId,
                      std::optional<PaymentModel> payment = std::nullopt);
    static ReservationModel insertReservation(sql::Connection &connection,
                                              const ReservationModel &reservation,
                                              const std::optional<QString> &userId,
                                              const std::optional<PaymentModel> &payment = std::nullopt);

    // Writes the dates, stay status, payment status, client and room where the model has them,
    // the discount and the cancelled flag always, and appends "reservation_updated", in one
    // transaction (also when no row has the id). A change that moves the stay (dates, room, or
    // taking back a cancellation) is refused when the room is held by another reservation then.
    // std::invalid_argument without an id.
    static QCoro::Task<void> updateReservation(ReservationModel reservation, std::optional<QString> userId);
    static void updateReservation(sql::Connection &connection, const ReservationModel &reservation,
                                  const std::optional<QString> &userId);

    // Checks the reservations in (their rooms occupied) or out (their rooms available and dirty),
    // whatever stay status the models carry, in one transaction; one "reservation_updated" entry
    // for the batch when a user is given, none otherwise. std::invalid_argument for a reservation
    // without id or room id, before anything is written.
    static QCoro::Task<void> checkinBatch(QList<ReservationModel> reservations,
                                          std::optional<QString> userId = std::nullopt);
    static void checkinBatch(sql::Connection &connection, const QList<ReservationModel> &reservations,
                             const std::optional<QString> &userId = std::nullopt);
    static QCoro::Task<void> checkoutBatch(QList<ReservationModel> reservations,
                                           std::optional<QString> userId = std::nullopt);
    static void checkoutBatch(sql::Connection &connection, const QList<ReservationModel> &reservations,
                              const std::optional<QString> &userId = std::nullopt);

    // The live, uncancelled reservations still expected whose stay holds `time`
    // (check-in <= time < check-out), and the checked-in ones whose check-out has come
    // (check-out <= time); reservation fields only.
    static QCoro::Task<QList<ReservationModel>> getDueCheckins(QDateTime time);
    static QCoro::Task<QList<ReservationModel>> getDueCheckouts(QDateTime time);

    // The hotel's reservations with client, room, type, payments (with their method) and booked
    // extras, narrowed by the filter: arriving on the day of `checkin`, leaving on the day of
    // `checkout`, of `paymentStatus`, with a reference containing `ref` (SQL LIKE, ASCII case
    // ignored); at most `limit` of them when set. A new list after every write to reservations,
    // rooms, room types, clients, payments, payment methods, booked extras or extras, each read
    // with the same three queries however long the list is.
    static Stream<QList<ReservationModel>> watchByHotelId(std::optional<ReservationFilter> filter,
                                                          QString hotelId);
    // The hotel's live, uncancelled reservations whose stay overlaps [from, to) (check-out after
    // `from`, check-in before `to`, each bound only when given); reservation fields only.
    static Stream<QList<ReservationModel>>
    watchActiveByDateInterval(QString hotelId, std::optional<QDateTime> from, std::optional<QDateTime> to);
    // The hotel's reservations arriving within [from, to] (each bound only when given), with
    // client, room and type.
    static Stream<QList<ReservationModel>>
    watchByCheckinInterval(QString hotelId, std::optional<QDateTime> from, std::optional<QDateTime> to);
    // The reservation with client, room, type, payments and booked extras, or nothing.
    static QCoro::Task<std::optional<ReservationModel>> getReservationById(QString reservationId);

    // ---- the planning calendar, a month at a time (reservation_planning.cpp) ----

    // The hotel's live rooms, each with its type, that hold a live, uncancelled reservation of a
    // live client arriving within [from, to] (each bound only when given): each room once, in the
    // order of its first such arrival (the room number between equal ones).
    static Stream<QList<RoomModel>> watchPlanningRooms(QString hotelId, std::optional<QDateTime> from,
                                                       std::optional<QDateTime> to);
    // Those reservations whose stay overlaps [start, end) (one month of the calendar), with client,
    // room and type, by check-in: what the month shows, and no more.
    static Stream<QList<ReservationModel>> watchPlanningStays(QString hotelId, std::optional<QDateTime> from,
                                                              std::optional<QDateTime> to, QDateTime start,
                                                              QDateTime end);

    // ---- figures, counted by SQL (reservation_figures.cpp); again after every write to the
    // tables they read, one statement each ----

    // How many reservations watchByHotelId lists for the filter (its limit caps the count).
    static Stream<qint64> watchCountByHotelId(std::optional<ReservationFilter> filter, QString hotelId);
    // Of the stays watchActiveByDateInterval gives for [from, to): how many are in house at each of
    // `instants` (check-in <= instant < check-out), in their order.
    static Stream<QList<qint64>> watchInHouseCounts(QString hotelId, std::optional<QDateTime> from,
                                                    std::optional<QDateTime> to, QList<QDateTime> instants);
    // Of the same stays: the nights within each range of local dates [first, last], a stay's nights
    // being its check-in's date up to the day before its check-out's (as getNights counts them).
    static Stream<QList<qint64>> watchNightsWithin(QString hotelId, std::optional<QDateTime> from,
                                                   std::optional<QDateTime> to,
                                                   QList<std::pair<QDate, QDate>> ranges);

    // Sets the reservation's payment status from its live payments and its total after discount:
    // nothing paid is pending, less than the total partial, the total or more paid. Writes (and
    // unsynchronises) the row only when the status changes. Called by every write of a payment,
    // inside its transaction.
    static void recomputePaymentStatus(sql::Connection &connection, const QString &reservationId);

    // The read-and-mark pairs of reservations and of booked extras: every unsynchronised row,
    // deleted ones included, without relations; and the mark of the pushed rows still unchanged
    // (returns the ids marked).
    static QCoro::Task<QList<ReservationModel>> getUnsyncedReservations();
    static QCoro::Task<QStringList> markReservationSynced(QList<ReservationModel> pushed);
    static QStringList markReservationSynced(sql::Connection &connection,
                                             const QList<ReservationModel> &pushed);
    static QCoro::Task<QList<ReservationExtraModel>> getUnsyncedResExtra();
    static QCoro::Task<QStringList> markResExtraSynced(QList<ReservationExtraModel> pushed);
    static QStringList markResExtraSynced(sql::Connection &connection,
                                          const QList<ReservationExtraModel> &pushed);
};

} // namespace quelmo
