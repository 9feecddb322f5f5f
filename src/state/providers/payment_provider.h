#pragma once

#include "data/models/payment_model.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// The payments of one reservation, each with its method; one read.
class PaymentsNotifier final : public state::AsyncNotifier<QList<PaymentModel>>
{
public:
    explicit PaymentsNotifier(QString reservationId);
    QCoro::Task<QList<PaymentModel>> build(state::Ref &ref) override;

    // Stores the payment with "payment_created" (its date, or now; the reservation's payment
    // status recomputed) while raising isSavingPaymentProvider, lowers the flag (on every path),
    // then rebuilds reservationProvider for the payment's reservation, and this list.
    // InvalidDataException without amount, reservation id or method, or without a signed-in user.
    QCoro::Task<void> insertPayment(PaymentModel payment);

private:
    QString m_reservationId;
};
// AsyncValue<QList<PaymentModel>> per reservation id; auto-disposing.
extern const state::NotifierProviderFamily<PaymentsNotifier, QString> paymentsProvider;

// True while insertPayment runs; auto-disposing.
extern const state::StateProvider<bool> isSavingPaymentProvider;

// The current hotel's payments dated in [from, to) (each bound only when given), each with its
// reservation and method; follows every write. Stays loading without a hotel. Auto-disposing.
extern const state::StreamProviderFamily<QList<PaymentModel>, Period> revenusProvider;

// The sum of the amounts of the payments revenusProvider lists for the period (a non-finite amount
// counts 0), computed by SQL without reading them; 0.0 while it has no value (no hotel, loading).
// Follows every write. Auto-disposing.
extern const state::ProviderFamily<double, Period> totalRevenusProvider;
// The same sum as an asynchronous value: loading, the sum, or the failure of its read.
extern const state::StreamProviderFamily<double, Period> revenueTotalProvider;

// One point of a revenue series: the day (or the first of the month) at 00:00, local time, and
// what was taken then (0.0 when nothing).
struct RevenueEntry
{
    QDateTime date;
    double amount = 0.0;
    friend bool operator==(const RevenueEntry &, const RevenueEntry &) = default;
};

// Seven entries, Monday to Sunday of the week of `from`, with the amounts of the payments
// revenusProvider lists for the period summed per local day; twelve entries, January to December
// of `from`'s year, per month. The sums come from SQL (no payment is read). Nothing while they
// have no value (no hotel, loading, a failure) or the period lacks a bound. Auto-disposing.
extern const state::ProviderFamily<std::optional<QList<RevenueEntry>>, Period> weeklyRevenusProvider;
extern const state::ProviderFamily<std::optional<QList<RevenueEntry>>, Period> monthlyRevenusProvider;

// The best day's (weekly) or best month's (monthly) takings among the current hotel's payments
// dated in [from, to], both ends included; nothing when no payment qualifies, 0.0 without a
// hotel. Follows every write. Both bounds are required (an error value otherwise). Read with the
// series of the same period, in one query.
extern const state::StreamProviderFamily<std::optional<double>, Period> weeklyMaxRevenueProvider;
extern const state::StreamProviderFamily<std::optional<double>, Period> monthlyMaxRevenueProvider;

} // namespace quelmo
