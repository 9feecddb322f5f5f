#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"
#include "data/models/enums.h"

namespace quelmo {

// A row of "reservations": a stay of a client in a room; `discount` is a percentage of the total.
struct Reservation
{
    using Companion = ReservationsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString reference{};
    QDateTime checkIn{};
    QDateTime checkOut{};
    StayStatus stayStatus = StayStatus::expected;
    double discount = 0;
    PaymentStatus paymentStatus = PaymentStatus::pending;
    bool isCancelled = false;
    QString clientId{};
    QString roomId{};
    // When the guest left, for a stay checked out at the desk before its check-out; null otherwise
    // (a stay checked out at or after its check-out ended then). What the guest owes stays
    // reckoned on the check-out.
    std::optional<QDateTime> departedAt{};
};

struct ReservationsCompanion
{
    using Record = Reservation;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> reference{};
    ColumnValue<QDateTime> checkIn{};
    ColumnValue<QDateTime> checkOut{};
    ColumnValue<StayStatus> stayStatus{};
    ColumnValue<double> discount{};
    ColumnValue<PaymentStatus> paymentStatus{};
    ColumnValue<bool> isCancelled{};
    ColumnValue<QString> clientId{};
    ColumnValue<QString> roomId{};
    ColumnValue<std::optional<QDateTime>> departedAt{};
    ColumnValue<qint64> rowid{};
};

// A row of "reservation_extras": an extra booked on a reservation, with the date of the booking.
struct ReservationExtra
{
    using Companion = ReservationExtrasCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QDateTime date{};
    QString extraId{};
    QString reservationId{};
};

struct ReservationExtrasCompanion
{
    using Record = ReservationExtra;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QDateTime> date{};
    ColumnValue<QString> extraId{};
    ColumnValue<QString> reservationId{};
    ColumnValue<qint64> rowid{};
};

const TableDefinition<Reservation, ReservationsCompanion> &tableDefinition(const Reservation *);
const TableDefinition<ReservationExtra, ReservationExtrasCompanion> &
tableDefinition(const ReservationExtra *);

} // namespace quelmo
