#include "state/providers/payment_provider.h"

#include "data/dao/payment_dao.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"
#include "state/providers/reservation_provider.h"
#include "platform/local_zone.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quelmo {
namespace {

// The day's number since 1970-01-01 (the key of the daily sums), and a month's key (year * 12 +
// month - 1), as PaymentDao::watchRevenueByPeriod gives them.
qint64 dayKey(const QDate &date)
{
    return QDate(1970, 1, 1).daysTo(date);
}

qint64 monthKey(const QDate &date)
{
    return qint64(date.year()) * 12 + date.month() - 1;
}

using RevenueSums = QHash<qint64, PeriodRevenue>;

// The current hotel's takings of the period per local day (byDay) or month, read once for the
// series and the best period alike; loading without a hotel or without both bounds.
Stream<RevenueSums> revenueSums(state::Ref &ref, const Period &period, bool byDay)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId || !period.from || !period.to)
        return {};
    return PaymentDao::watchRevenueByPeriod(*hotelId, *period.from, *period.to, byDay);
}

const state::StreamProviderFamily<RevenueSums, Period> dailyRevenueSumsProvider(
    [](state::Ref &ref, const Period &period) { return revenueSums(ref, period, true); }, state::AutoDispose);
const state::StreamProviderFamily<RevenueSums, Period> monthlyRevenueSumsProvider(
    [](state::Ref &ref, const Period &period) { return revenueSums(ref, period, false); }, state::AutoDispose);

} // namespace

// The sum of revenusProvider's amounts, by SQL; loading without a hotel.
const state::StreamProviderFamily<double, Period> revenueTotalProvider(
    [](state::Ref &ref, const Period &period) -> Stream<double> {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        if (!hotelId)
            return {};
        return PaymentDao::watchRevenueByHotelId(*hotelId, period.from, period.to);
    },
    state::AutoDispose);

namespace {

// `count` entries from `first`, each `step` later, with the sums under their dates' keys (what
// was taken before the period's end); nothing while the sums have no value.
std::optional<QList<RevenueEntry>>
revenueSeries(state::Ref &ref, const Period &period,
              const state::StreamProviderFamily<RevenueSums, Period> &sums, int count,
              qint64 (*key)(const QDate &), QDate (*first)(const QDate &), QDate (*step)(const QDate &, int))
{
    const state::AsyncValue<RevenueSums> value = ref.watch(sums(period));
    const RevenueSums *byKey = value.hasError() ? nullptr : value.valueOrNull();
    if (!byKey || !period.from)
        return std::nullopt;
    const QDate start = first(LocalZone::toLocal(*period.from).date());
    QList<RevenueEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate date = step(start, i);
        entries.append(RevenueEntry{.date = date.startOfDay(), .amount = byKey->value(key(date)).halfOpen});
    }
    return entries;
}

// The best day or month of the period: the highest of the same sums, both ends of the period
// included; nothing when nothing was taken, 0.0 without a hotel.
Stream<std::optional<double>> maxRevenue(state::Ref &ref, const Period &period,
                                         const state::StreamProviderFamily<RevenueSums, Period> &sums)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId)
        return Stream<std::optional<double>>::fromValue(0.0);
    if (!period.from || !period.to)
        throw std::invalid_argument("the best day or month needs both bounds of its period");
    const state::AsyncValue<RevenueSums> value = ref.watch(sums(period));
    if (value.hasError() && !value.isLoading())
        return Stream<std::optional<double>>::fromError(value.error());
    const RevenueSums *byKey = value.valueOrNull();
    if (!byKey)
        return {};
    std::optional<double> best;
    for (const PeriodRevenue &sum : *byKey)
        best = std::max(best.value_or(sum.closed), sum.closed);
    return Stream<std::optional<double>>::fromValue(best);
}

} // namespace

const state::NotifierProviderFamily<PaymentsNotifier, QString> paymentsProvider(state::AutoDispose);
const state::StateProvider<bool> isSavingPaymentProvider(false, state::AutoDispose);

const state::StreamProviderFamily<QList<PaymentModel>, Period> revenusProvider(
    [](state::Ref &ref, const Period &period) -> Stream<QList<PaymentModel>> {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        if (!hotelId)
            return {};
        return PaymentDao::watchByHotelId(*hotelId, period.from, period.to);
    },
    state::AutoDispose);

const state::ProviderFamily<double, Period> totalRevenusProvider(
    [](state::Ref &ref, const Period &period) {
        const state::AsyncValue<double> total = ref.watch(revenueTotalProvider(period));
        const double *value = total.hasError() ? nullptr : total.valueOrNull();
        return value ? *value : 0.0;
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<QList<RevenueEntry>>, Period> weeklyRevenusProvider(
    [](state::Ref &ref, const Period &period) {
        return revenueSeries(
            ref, period, dailyRevenueSumsProvider, 7, dayKey,
            [](const QDate &from) { return from.addDays(1 - from.dayOfWeek()); },
            [](const QDate &monday, int i) { return monday.addDays(i); });
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<QList<RevenueEntry>>, Period> monthlyRevenusProvider(
    [](state::Ref &ref, const Period &period) {
        return revenueSeries(
            ref, period, monthlyRevenueSumsProvider, 12, monthKey,
            [](const QDate &from) { return QDate(from.year(), 1, 1); },
            [](const QDate &january, int i) { return january.addMonths(i); });
    },
    state::AutoDispose);

const state::StreamProviderFamily<std::optional<double>, Period> weeklyMaxRevenueProvider(
    [](state::Ref &ref, const Period &period) { return maxRevenue(ref, period, dailyRevenueSumsProvider); },
    state::AutoDispose);

const state::StreamProviderFamily<std::optional<double>, Period> monthlyMaxRevenueProvider(
    [](state::Ref &ref, const Period &period) { return maxRevenue(ref, period, monthlyRevenueSumsProvider); },
    state::AutoDispose);

PaymentsNotifier::PaymentsNotifier(QString reservationId)
    : m_reservationId(std::move(reservationId))
{}

QCoro::Task<QList<PaymentModel>> PaymentsNotifier::build(state::Ref &)
{
    return PaymentDao::getPaymentsByResId(m_reservationId);
}

QCoro::Task<void> PaymentsNotifier::insertPayment(PaymentModel payment)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), isSavingPaymentProvider);
    const std::optional<QString> reservationId = payment.reservationId;
    co_await PaymentDao::insertPayment(std::move(payment), userId);
    saving.lower();
    if (reservationId)
        ref().invalidate(reservationProvider(*reservationId));
    // This list is a one-shot read too: it would otherwise miss the payment just stored.
    ref().invalidateSelf();
}

} // namespace quelmo
