#pragma once

// The ways of paying. Read only: the methods arrive through the synchronisation's pull.

#include "data/models/labelled_model.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace quelmo {

namespace sql {
class Connection;
}

class PaymentMethodDao final
{
public:
    PaymentMethodDao() = delete;

    // The live payment methods, in no fixed order.
    static QCoro::Task<QList<PaymentMethodModel>> getAllPaymentMethods();
    // The same, again after every committed write to "payment_methods" (the pull's included).
    // Keep the Stream object alive while listening: a Subscription alone does not keep it running.
    static Stream<QList<PaymentMethodModel>> watchAllPaymentMethods();

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<PaymentMethodModel>> getUnsyncedPaymentMethods();
    static QCoro::Task<QStringList> markPaymentMethodSynced(QList<PaymentMethodModel> pushed);
    static QStringList markPaymentMethodSynced(sql::Connection &connection,
                                               const QList<PaymentMethodModel> &pushed);
};

} // namespace quelmo
