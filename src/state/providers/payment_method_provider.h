#pragma once

#include "data/models/labelled_model.h"
#include "platform/state/state.h"

#include <QList>

namespace quelmo {

// Every live payment method. The methods arrive through the synchronisation's pull, so this
// follows the table (a first run on a new machine fills it without a restart). Lives for the
// process. AsyncValue<QList<PaymentMethodModel>>.
extern const state::StreamProvider<QList<PaymentMethodModel>> paymentMethodProvider;

} // namespace quelmo
