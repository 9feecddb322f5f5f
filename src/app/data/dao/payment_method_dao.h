#pragma once

// The ways of paying. Read only: the methods arrive through the synchronisation's pull.

#include "app/data/models/labelled_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace quelmo {

class PaymentMethodDao final
{
public:
    PaymentMethodDao() = delete;

    // The live payment methods, in no fixed order.
    static QCoro::Task<QList<PaymentMethodModel>> getAllPaymentMethods();

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<PaymentMethodModel>> getUnsyncedPaymentMethods();
    static QCoro::Task<QStringList> markPaymentMethodSynced(QList<PaymentMethodModel> pushed);
};

} // namespace quelmo
