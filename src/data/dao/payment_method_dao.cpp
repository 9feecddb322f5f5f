/*
 * Reads and watches the payment-methods table and gives the synchronisation its read-and-mark pair
 * for it. Every method hands db().paymentMethods() to a shared helper and adds no logic of its
 * own.
 */
#include "data/dao/payment_method_dao.h"

#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/payment_table.h"

namespace quelmo {

QCoro::Task<QList<PaymentMethodModel>> PaymentMethodDao::getAllPaymentMethods()
{
    return dao::readLive<PaymentMethodModel>(db().paymentMethods());
}

Stream<QList<PaymentMethodModel>> PaymentMethodDao::watchAllPaymentMethods()
{
    return dao::watchLive<PaymentMethodModel>(db().paymentMethods());
}

QCoro::Task<QList<PaymentMethodModel>> PaymentMethodDao::getUnsyncedPaymentMethods()
{
    return readUnsynced<PaymentMethodModel>(db().paymentMethods());
}

QCoro::Task<QStringList> PaymentMethodDao::markPaymentMethodSynced(QList<PaymentMethodModel> pushed)
{
    return markSyncedIfUnchanged(db().paymentMethods(), std::move(pushed));
}

QStringList PaymentMethodDao::markPaymentMethodSynced(sql::Connection &connection,
                                                      const QList<PaymentMethodModel> &pushed)
{
    // The synchronous mark runs on the caller's connection, so it can sit inside a transaction the
    // caller already has open, beside its other writes.
    return detail::markSyncedIfUnchanged(connection, db().paymentMethods(), pushed);
}

} // namespace quelmo
