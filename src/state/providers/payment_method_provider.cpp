/*
 * Exposes every payment method as one process-lived stream, independent of the current hotel.
 */
#include "state/providers/payment_method_provider.h"

#include "data/dao/payment_method_dao.h"

namespace quelmo {

const state::StreamProvider<QList<PaymentMethodModel>> paymentMethodProvider([](state::Ref &) {
    return PaymentMethodDao::watchAllPaymentMethods();
});

} // namespace quelmo
