/*
 * Builds the descriptors of "payment_methods" and "payments" once each. A payment refers to a
 * reservation and to one payment method.
 */
#include "data/database/tables/payment_table.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

const TableDefinition<PaymentMethod, PaymentMethodsCompanion> &tableDefinition(const PaymentMethod *)
{
    using R = PaymentMethod;
    using C = PaymentMethodsCompanion;
    static const auto table =
        declareTable<R, C>(u"payment_methods", u"PaymentMethod", u"PaymentMethodsCompanion",
                           withTableMixin<R, C>(column(u"label", &R::label, &C::label)));
    return table;
}

const TableDefinition<Payment, PaymentsCompanion> &tableDefinition(const Payment *)
{
    using R = Payment;
    using C = PaymentsCompanion;
    // amount is a non-null Real, so a NULL there makes read throw NullValueError. date gets its
    // SQL default. Each foreign key is a REFERENCES constraint, which withConstraint stores as the
    // column's single constraint.
    static const auto table = declareTable<R, C>(
        u"payments", u"Payment", u"PaymentsCompanion",
        withTableMixin<R, C>(
            column(u"amount", &R::amount, &C::amount),
            column(u"date", &R::date, &C::date).withSqlDefault(SqlDefault::currentTime()),
            column(u"reservation_id", &R::reservationId, &C::reservationId).references(u"reservations (id)"),
            column(u"payment_method_id", &R::paymentMethodId, &C::paymentMethodId)
                .references(u"payment_methods (id)")));
    return table;
}

} // namespace quelmo
