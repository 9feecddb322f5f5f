/*
 * Declares the records, partial rows and descriptor accessors of "payment_methods" and "payments".
 */
#pragma once

#include "data/database/schema_fwd.h"
#include "data/database/table.h"
#include "data/database/tables/table_mixin.h"

namespace quelmo {

// A row of "payment_methods": a means of payment.
struct PaymentMethod
{
    using Companion = PaymentMethodsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    QString label{};
};

// Its slots follow PaymentMethod's members in order, with rowid last, as the descriptor's order
// check requires.
struct PaymentMethodsCompanion
{
    using Record = PaymentMethod;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<QString> label{};
    ColumnValue<qint64> rowid{};
};

// A row of "payments": one payment made on a reservation.
struct Payment
{
    using Companion = PaymentsCompanion;
    QUELMO_TABLE_MIXIN_FIELDS
    double amount = 0;
    // date is not optional, so a NULL date read from the table throws NullValueError instead of
    // leaving an invalid QDateTime.
    QDateTime date{};
    QString reservationId{};
    QString paymentMethodId{};
};

struct PaymentsCompanion
{
    using Record = Payment;
    QUELMO_TABLE_MIXIN_SLOTS
    ColumnValue<double> amount{};
    ColumnValue<QDateTime> date{};
    ColumnValue<QString> reservationId{};
    ColumnValue<QString> paymentMethodId{};
    ColumnValue<qint64> rowid{};
};

// Both overloads take an unused pointer whose type alone picks the table.
const TableDefinition<PaymentMethod, PaymentMethodsCompanion> &tableDefinition(const PaymentMethod *);
const TableDefinition<Payment, PaymentsCompanion> &tableDefinition(const Payment *);

} // namespace quelmo
