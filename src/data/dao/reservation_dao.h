#pragma once

#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "platform/async/paged.h"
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
// live. Every write follows one lifecycle (data/models/stay_rules.h, dao/stay_lifecycle.h): a
// stay holds its room over [check-in, check-out) while live, not cancelled, and expected or
// checked in, and two such stays of one room never overlap (RoomAlreadyBookedException,
// "ROOM_ALREADY_BOOKED"); a room is occupied exactly while one of its stays is checked in, and
// becomes available and dirty when the last one stops being so. A check-out not after the
// check-in is refused (StayDatesException, "CHECKOUT_NOT_AFTER_CHECKIN"). The payment status is
// always the one the stored stay and its payments give (recomputePaymentStatus).
// Each write also has a synchronous form over the connection, for a caller's transaction.
class ReservationDao final
{
public:
    ReservationDao() = delete;

    // Stores a new reservation, in one transaction: a reference drawn until no reservation holds
    // it; the client through ClientDao::insertClient when the reservation has no clientId (from its
    // `client`); the reservation row; the first payment when given with an amount other than 0
    // (PaymentDao::insertPayment); one booking per extra of `extras`; the payment status from what
    // was stored; "reservation_created" last. A stay still expected or checked in whose check-in
    // has come and check-out has not is stored checked in, its room occupied. Refuses a stay that
    // overlaps another holding the room, and one whose check-out is not after its check-in. Returns
    // the stored reservation with its room (and type) but without client, payments or extras. The
    // caller's models are never changed, so a failed attempt can be repeated as it stands.
    static QCoro::Task<ReservationModel>
    insertReservation(ReservationModel reservation, std::optional<QString> userId,
                      std::optional<PaymentModel> payment = std::nullopt);
    static ReservationModel insertReservation(sql::Connection &connection,
                                              const ReservationModel &reservation,
                                              const std::optional<QString> &userId,
                                              const std::optional<PaymentModel> &payment = std::nullopt);

    // Writes, onto the stored row, the dates, client and room where the model has them and the
    // discount and the cancelled flag always, through the lifecycle (a cancellation frees the
    // room the stay occupied; taking one back, moving the stay or changing its dates is refused
    // over another stay), recomputes the payment status, and appends "reservation_updated", in one
    // transaction (also when no row has the id). The model's stay status and payment status are not
    // written: the first changes through setStayStatus, the second follows the payments.
    // std::invalid_argument without an id.
    static QCoro::Task<void> updateReservation(ReservationModel reservation, std::optional<QString> userId);
    static void updateReservation(sql::Connection &connection, const ReservationModel &reservation,
                                  const std::optional<QString> &userId);

    // The desk's changes of one stay, each checked against the stored row and written onto it in
    // one transaction with "reservation_updated"; nothing else of the stay is written, so a change
    // made meanwhile elsewhere (the automatic run, another screen, a pull) is kept. Each returns
    // the reservation as stored then, read as getReservationById reads it.
    //  - setStayStatus: a status allowedStayStatuses() offers from the stored one at the current
    //    time (StayStatusChangeException otherwise); the stored status itself writes nothing. A
    //    status that makes the stay hold its room again is refused over another stay
    //    (RoomAlreadyBookedException). The room follows: occupied when the guest is checked in,
    //    available and dirty when the last guest in it stops being so.
    //  - cancelReservation: the cancelled flag (a cancelled one again writes nothing); the room of
    //    a checked-in stay is freed as above.
    // ReservationNotFoundException when no live reservation has the id.
    static QCoro::Task<std::optional<ReservationModel>>
    setStayStatus(QString reservationId, StayStatus status, std::optional<QString> userId);
    static QCoro::Task<std::optional<ReservationModel>> cancelReservation(QString reservationId,
                                                                          std::optional<QString> userId);

    // Checks in the listed reservations still expected, or checks out those still checked in
    // (each live and not cancelled, read again by id: the others are left as they are), their
    // rooms following the lifecycle, in one transaction; one "reservation_updated" entry for the
    // batch when a user is given, none otherwise. std::invalid_argument for a reservation without
    // id, before anything is written.
    static QCoro::Task<void> checkinBatch(QList<ReservationModel> reservations,
                                          std::optional<QString> userId = std::nullopt);
    static void checkinBatch(sql::Connection &connection, const QList<ReservationModel> &reservations,
                             const std::optional<QString> &userId = std::nullopt);
    static QCoro::Task<void> checkoutBatch(QList<ReservationModel> reservations,
                                           std::optional<QString> userId = std::nullopt);
    static void checkoutBatch(sql::Connection &connection, const QList<ReservationModel> &reservations,
                              const std::optional<QString> &userId = std::nullopt);

    // The automatic check-in and check-out at `time` of the synchronisation run: the due stays
    // (getDueCheckins, getDueCheckouts) read and checked in / out in one transaction, without a
    // journal entry, so that two runs, or a run and the desk, cannot undo each other. Each gives
    // how many stays it checked in / out.
    static QCoro::Task<int> checkinDue(QDateTime time);
    static QCoro::Task<int> checkoutDue(QDateTime time);

    // The live, uncancelled reservations still expected whose stay holds `time`
    // (check-in <= time < check-out), and the checked-in ones whose check-out has come
    // (check-out <= time); reservation fields only.
    static QCoro::Task<QList<ReservationModel>> getDueCheckins(QDateTime time);
    static QCoro::Task<QList<ReservationModel>> getDueCheckouts(QDateTime time);

    // The hotel's reservations with client, room, type, payments (with their method) and booked
    // extras, narrowed by the filter: arriving on the day of `checkin`, leaving on the day of
    // `checkout`, of `paymentStatus`, with a reference containing `ref` as typed ("%" and "_"
    // are plain characters; ASCII case ignored); at most `limit` of them when set. A new list after every
    // write to reservations, rooms, room types, clients, payments, payment methods, booked extras or extras,
    // each read with the same three queries however long the list is.
    static Stream<QList<ReservationModel>> watchByHotelId(std::optional<ReservationFilter> filter,
                                                          QString hotelId);
    // The same reservations as watchByHotelId with their client, room and type but without their
    // payments and booked extras, which what shows a day's arrivals or departures does not show:
    // run again only for that day's stays, their guests, the rooms and the types. A filter
    // without a day is run again after every write to those four tables.
    static Stream<QList<ReservationModel>> watchDayStays(ReservationFilter filter, QString hotelId);
    // The same reservations as watchByHotelId, as a list read page by page (Paged), the latest
    // made first: the reception's list and the dashboard's. A new first page after every write to
    // those tables, read with the same three statements; `limit`, when set, caps the list.
    static Stream<Paged<ReservationModel>> watchPages(std::optional<ReservationFilter> filter,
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

    // The hotel's live rooms that hold a live, uncancelled reservation of a live client arriving
    // within [from, to] (each bound only when given): each room once, in the order of its first
    // such arrival (the room number between equal ones). Light rows: the room's id, number, floor,
    // hotel and type, and the type's id and label.
    static Stream<QList<RoomModel>> watchPlanningRooms(QString hotelId, std::optional<QDateTime> from,
                                                       std::optional<QDateTime> to);
    // Those reservations whose stay overlaps [start, end) (one month of the calendar), with their
    // client and room id but not the room itself (the rows above carry it), by check-in: what the
    // month shows, and no more.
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
    // How many of the hotel's live, uncancelled stays are in house at noon of each of `days`, in
    // their order: read from the stays counted per day (stay_days_summary.h), one row a day.
    static Stream<QList<qint64>> watchInHouseAtNoon(QString hotelId, QList<QDate> days);
    // Of the same stays: the nights within each range of local dates [first, last], a stay's nights
    // being its check-in's date up to the day before its end's (dao::stayEnd). Ranges within the
    // period's dates are read from the nights kept per day (stay_days_summary.h).
    static Stream<QList<qint64>> watchNightsWithin(QString hotelId, std::optional<QDateTime> from,
                                                   std::optional<QDateTime> to,
                                                   QList<std::pair<QDate, QDate>> ranges);

    // Sets the reservation's payment status from its live payments (whatever their method) and
    // what it comes to (ReservationModel::totalDue: the room's nights after discount and its live
    // booked extras): nothing paid is pending, less than that partial, that or more paid. Writes
    // (and unsynchronises) the row only when the status changes. Called by every write of a
    // payment, and of a reservation, inside its transaction, and after every pull of the stays,
    // their payments or their extras. Returns whether it wrote.
    static bool recomputePaymentStatus(sql::Connection &connection, const QString &reservationId);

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
