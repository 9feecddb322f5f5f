/*
 * Builds the descriptors of "reservations" and of "reservation_extras" once each. Each
 * "reservation_extras" row books an extra for a reservation.
 */
#include "data/database/tables/reservation_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<Reservation, ReservationsCompanion> &tableDefinition(const Reservation *)
{
    using R = Reservation;
    using C = ReservationsCompanion;
    // discount gets the SQL default 0.0, and is_cancelled gets a client default. insertValues
    // fills an absent isCancelled slot with false, while columnMap on a companion leaves it out.
    // is_cancelled keeps its CHECK ("is_cancelled" IN (0, 1)), because withClientDefault leaves
    // the constraint alone.
    static const auto table = declareTable<R, C>(
        u"reservations", u"Reservation", u"ReservationsCompanion",
        withTableMixin<R, C>(
            column(u"reference", &R::reference, &C::reference), column(u"check_in", &R::checkIn, &C::checkIn),
            column(u"check_out", &R::checkOut, &C::checkOut),
            column(u"stay_status", &R::stayStatus, &C::stayStatus),
            column(u"discount", &R::discount, &C::discount)
                .withSqlDefault(SqlDefault::value(QStringLiteral("0.0"))),
            column(u"payment_status", &R::paymentStatus, &C::paymentStatus),
            column(u"is_cancelled", &R::isCancelled, &C::isCancelled).withClientDefault(&falseDefault),
            column(u"client_id", &R::clientId, &C::clientId).references(u"clients (id)"),
            column(u"room_id", &R::roomId, &C::roomId).references(u"rooms (id)"),
            column(u"departed_at", &R::departedAt, &C::departedAt)));
    return table;
}

// date gets an SQL default, and the two ids get REFERENCES constraints to extras (id) and
// reservations (id). The columns must follow ReservationExtra's member order.
const TableDefinition<ReservationExtra, ReservationExtrasCompanion> &tableDefinition(const ReservationExtra *)
{
    using R = ReservationExtra;
    using C = ReservationExtrasCompanion;
    static const auto table = declareTable<R, C>(
        u"reservation_extras", u"ReservationExtra", u"ReservationExtrasCompanion",
        withTableMixin<R, C>(column(u"date", &R::date, &C::date).withSqlDefault(SqlDefault::currentTime()),
                             column(u"extra_id", &R::extraId, &C::extraId).references(u"extras (id)"),
                             column(u"reservation_id", &R::reservationId, &C::reservationId)
                                 .references(u"reservations (id)")));
    return table;
}

} // namespace quelmo
