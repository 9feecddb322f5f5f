/*
 * Lists payment methods from their table. readLiveMethods keeps the rows whose deletedAt is null
 * and turns each into a model. The get method runs it once through db().run. The watch method
 * reruns it after writes to the table. The unsynced read and its mark hand db().paymentMethods()
 * to the synchronisation helpers.
 */
#include "app/data/dao/payment_method_dao.h"

#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/payment_table.h"

namespace quelmo {
namespace {

QList<PaymentMethodModel> readLiveMethods(sql::Connection &connection)
{
    QList<PaymentMethodModel> methods;
    for (const PaymentMethod &row :
         readRecords(connection, PaymentMethodsTable(), col(&PaymentMethod::deletedAt).isNull()))
        methods.append(PaymentMethodModel::fromData(row));
    return methods;
}

} // namespace

QCoro::Task<QList<PaymentMethodModel>> PaymentMethodDao::getAllPaymentMethods()
{
    return db().run(&readLiveMethods);
}

Stream<QList<PaymentMethodModel>> PaymentMethodDao::watchAllPaymentMethods()
{
    // Only the payment methods table is watched, so writes to any other table never re-emit this
    // list.
    return db().watch({PaymentMethodsTable().sqlName()}, &readLiveMethods);
}

QCoro::Task<QList<PaymentMethodModel>> PaymentMethodDao::getUnsyncedPaymentMethods()
{
    return readUnsynced<PaymentMethodModel>(db().paymentMethods());
}

QCoro::Task<QStringList> PaymentMethodDao::markPaymentMethodSynced(QList<PaymentMethodModel> pushed)
{
    return markSyncedIfUnchanged(db().paymentMethods(), std::move(pushed));
}

} // namespace quelmo
