/*
 * Derives payment figures for the current hotel from PaymentDao streams. revenusProvider watches a
 * period's payments, and the total, weekly and monthly providers fold that list into a sum or into
 * a fixed-length series of dated amounts. Series go through revenueSeries, which buckets each
 * payment's local date, sums per bucket, and walks a fixed number of steps from a start date,
 * filling the gaps with zero. The max-revenue families query the DAO directly. PaymentsNotifier
 * loads one reservation's payments and inserts new ones, raising isSavingPaymentProvider while it
 * saves.
 */
#include "app/providers/payment_provider.h"

#include "app/data/dao/payment_dao.h"
#include "app/providers/hotel_provider.h"
#include "app/providers/nav_provider.h"
#include "app/providers/provider_support.h"
#include "app/providers/reservation_provider.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace quelmo {
namespace {

const QList<PaymentModel> *paymentList(const state::AsyncValue<QList<PaymentModel>> &value)
{
    // An errored value and a loading value both give nullptr, so callers treat them alike.
    return value.hasError() ? nullptr : value.valueOrNull();
}

// The payments' amounts summed per local date of `bucket(payment date)`.
QHash<QDate, double> sumsBy(const QList<PaymentModel> &payments, QDate (*bucket)(const QDate &))
{
    QHash<QDate, double> sums;
    for (const PaymentModel &payment : payments) {
        // A single payment without a date or an amount makes the whole series throw, whereas
        // totalRevenusProvider just skips such a payment.
        if (!payment.date || !payment.amount)
            throw std::invalid_argument("a revenue series met a payment without date or amount");
        // Converts to local time before taking the date, so a late-evening UTC payment can land on
        // the next day where local time is ahead of UTC.
        sums[bucket(payment.date->toLocalTime().date())] += *payment.amount;
    }
    return sums;
}

QDate sameDay(const QDate &date)
{
    return date;
}

QDate firstOfMonth(const QDate &date)
{
    // The 17th of a month becomes the 1st, so every payment in that month sums into one key, the
    // same key the monthly step produces.
    return QDate(date.year(), date.month(), 1);
}

// `count` entries from `first`, each `step` later, with the sums of their dates.
QList<RevenueEntry> series(const QHash<QDate, double> &sums, const QDate &first, int count,
                           QDate (*step)(const QDate &, int))
{
    QList<RevenueEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate date = step(first, i);
        // Dates without any payment get 0.0, so the list always has exactly count entries.
        entries.append(RevenueEntry{.date = date.startOfDay(), .amount = sums.value(date, 0.0)});
    }
    return entries;
}

// A revenue series of the period, or nothing while revenusProvider has no list.
std::optional<QList<RevenueEntry>> revenueSeries(state::Ref &ref, const Period &period, int count,
                                                 QDate (*bucket)(const QDate &),
                                                 QDate (*first)(const QDate &),
                                                 QDate (*step)(const QDate &, int))
{
    const auto payments = ref.watch(revenusProvider(period));
    const QList<PaymentModel> *list = paymentList(payments);
    // Without period.from the series has no starting date, so it reports nothing, just as it does
    // while the list is loading.
    if (!list || !period.from)
        return std::nullopt;
    return series(sumsBy(*list, bucket), first(period.from->toLocalTime().date()), count, step);
}

Stream<std::optional<double>> maxRevenue(state::Ref &ref, const Period &period, bool byDay)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    // Without a hotel the result is a single 0.0 instead of an error; the bounds are checked only
    // when a hotel exists.
    if (!hotelId)
        return Stream<std::optional<double>>::fromValue(0.0);
    if (!period.from || !period.to)
        throw std::invalid_argument("the best day or month needs both bounds of its period");
    return PaymentDao::watchMaxRevenueByHotelId(*hotelId, *period.from, *period.to, byDay);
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
        const auto payments = ref.watch(revenusProvider(period));
        double total = 0.0;
        // Loading and error both give 0.0; payments with no amount, or with an infinite or NaN
        // amount, are skipped.
        if (const QList<PaymentModel> *list = paymentList(payments))
            for (const PaymentModel &payment : *list)
                if (payment.amount && std::isfinite(*payment.amount))
                    total += *payment.amount;
        return total;
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<QList<RevenueEntry>>, Period> weeklyRevenusProvider(
    [](state::Ref &ref, const Period &period) {
        return revenueSeries(
            ref, period, 7, sameDay, [](const QDate &from) { return from.addDays(1 - from.dayOfWeek()); },
            [](const QDate &monday, int i) { return monday.addDays(i); });
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<QList<RevenueEntry>>, Period> monthlyRevenusProvider(
    [](state::Ref &ref, const Period &period) {
        return revenueSeries(
            ref, period, 12, firstOfMonth, [](const QDate &from) { return QDate(from.year(), 1, 1); },
            [](const QDate &january, int i) { return january.addMonths(i); });
    },
    state::AutoDispose);

const state::StreamProviderFamily<std::optional<double>, Period> weeklyMaxRevenueProvider(
    [](state::Ref &ref, const Period &period) { return maxRevenue(ref, period, true); }, state::AutoDispose);

const state::StreamProviderFamily<std::optional<double>, Period> monthlyMaxRevenueProvider(
    [](state::Ref &ref, const Period &period) { return maxRevenue(ref, period, false); }, state::AutoDispose);

PaymentsNotifier::PaymentsNotifier(QString reservationId)
    : m_reservationId(std::move(reservationId))
{}

QCoro::Task<QList<PaymentModel>> PaymentsNotifier::build(state::Ref &)
{
    // A one-shot read that does not follow later changes in the store, which is why insertPayment
    // invalidates this provider.
    return PaymentDao::getPaymentsByResId(m_reservationId);
}

QCoro::Task<void> PaymentsNotifier::insertPayment(PaymentModel payment)
{
    // The user id is read before the await, so the insert uses the user who was signed in when it
    // started.
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), isSavingPaymentProvider);
    // The reservation id is taken before payment is moved into the insert.
    const std::optional<QString> reservationId = payment.reservationId;
    co_await PaymentDao::insertPayment(std::move(payment), userId);
    // Lowered before the invalidations; if the insert throws, execution never reaches this line.
    saving.lower();
    if (reservationId)
        ref().invalidate(reservationProvider(*reservationId));
    // This list is a one-shot read too: it would otherwise miss the payment just stored.
    ref().invalidateSelf();
}

} // namespace quelmo
