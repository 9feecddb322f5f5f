/*
 * Provides the reservations of the current hotel and the figures derived from them. Stream
 * families watch currentHotelIdProvider and run a ReservationDao query per period, and the
 * occupancy families fold the active list into maps keyed by month start or by noon of each day.
 * ReservationNotifier streams the filtered list and performs the writes: insert, update, stay
 * status and cancellation. Each write reads the signed-in user id first and, after the write,
 * invalidates providers holding the data it changed. newReservationProvider holds the reservation
 * being composed and starts again blank when the signed-in user changes.
 */
#include "app/providers/reservation_provider.h"

#include "app/data/dao/reservation_dao.h"
#include "app/providers/client_provider.h"
#include "app/providers/hotel_provider.h"
#include "app/providers/nav_provider.h"
#include "app/providers/provider_support.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelmo {
namespace {

// The list of activeReservationsProvider for the period, or nothing while it has none.
const QList<ReservationModel> *activeList(const state::AsyncValue<QList<ReservationModel>> &value)
{
    return value.hasError() ? nullptr : value.valueOrNull();
}

// The nights of the stay that fall within [first, last] (local calendar dates): the dates from the
// check-in's up to the day before the check-out's, as ReservationModel::getNights counts them.
qint64 nightsWithin(const ReservationModel &reservation, const QDate &first, const QDate &last)
{
    if (!reservation.checkIn || !reservation.checkOut)
        return 0;
    // Clamps the stay to the window. Take a check-in on the 28th, a check-out on the 3rd of the
    // next month, and a window from the 1st to the 31st of a 31-day month: from is the 28th and to
    // is the 1st of the next month, which gives 4 nights.
    const QDate from = std::max(reservation.checkIn->toLocalTime().date(), first);
    const QDate to = std::min(reservation.checkOut->toLocalTime().date(), last.addDays(1));
    // A stay that lies entirely outside the window gives a negative span, which is clamped to
    // zero.
    return std::max<qint64>(from.daysTo(to), 0);
}

OccupancyMap monthlyOccupancy(const QList<ReservationModel> &reservations, const QDateTime &from)
{
    constexpr int scaledMonth = 30; // the card's month scale is 30 x rooms
    OccupancyMap occupancy;
    // The months start on the 1st of period.from's month, whatever its day, and twelve of them
    // follow whatever period.to is.
    const QDate firstMonth(from.date().year(), from.date().month(), 1);
    for (int i = 0; i < 12; ++i) {
        const QDate start = firstMonth.addMonths(i);
        const QDate end = start.addMonths(1).addDays(-1);
        qint64 nights = 0;
        for (const ReservationModel &reservation : reservations)
            nights += nightsWithin(reservation, start, end);
        // Nights are rescaled to a 30-day month: 62 nights in a 31-day month give round(62*30/31)
        // = 60, and 56 nights in a 28-day month also give 60.
        const int value = int(std::lround(double(nights) * scaledMonth / start.daysInMonth()));
        occupancy.insert(start.startOfDay(), value);
    }
    return occupancy;
}

OccupancyMap dailyOccupancy(const QList<ReservationModel> &reservations, const QDateTime &from,
                            const QDateTime &to)
{
    OccupancyMap occupancy;
    // Counts whole days between the bounds, truncated: from 08:00 to 20:00 two days later is 60
    // hours, which gives 2, so keys i = 0..2 (three days) are produced.
    const qint64 days = from.secsTo(to) / (24 * 3600);
    for (qint64 i = 0; i <= days; ++i) {
        // Calendar days, so the key stays at noon across a change of daylight-saving time.
        const QDateTime noon(from.date().addDays(i), QTime(12, 0));
        int inHouse = 0;
        for (const ReservationModel &reservation : reservations)
            if (reservation.checkIn && reservation.checkOut && *reservation.checkIn <= noon &&
                noon < *reservation.checkOut)
                ++inHouse;
        occupancy.insert(noon, inHouse);
    }
    return occupancy;
}

// A hotel-scoped stream of the period that stays loading without a hotel.
template<class Watch>
Stream<QList<ReservationModel>> ofCurrentHotel(state::Ref &ref, Watch watch)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    // Without a hotel this returns a default-constructed Stream.
    if (!hotelId)
        return {};
    return watch(*hotelId);
}

} // namespace

const state::NotifierProviderFamily<ReservationNotifier, std::optional<ReservationFilter>>
    reservationsProvider(state::AutoDispose);

const state::FutureProviderFamily<std::optional<ReservationModel>, QString> reservationProvider(
    [](state::Ref &, const QString &id) { return ReservationDao::getReservationById(id); },
    state::AutoDispose);

const state::StreamProviderFamily<QList<ReservationModel>, Period> activeReservationsProvider(
    [](state::Ref &ref, const Period &period) {
        return ofCurrentHotel(ref, [&](const QString &hotelId) {
            return ReservationDao::watchActiveByDateInterval(hotelId, period.from, period.to);
        });
    },
    state::AutoDispose);

const state::StreamProviderFamily<QList<ReservationModel>, Period> planningProvider(
    [](state::Ref &ref, const Period &period) {
        return ofCurrentHotel(ref, [&](const QString &hotelId) {
            return ReservationDao::watchByCheckinInterval(hotelId, period.from, period.to);
        });
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<OccupancyMap>, Period> monthlyOccupancyRateProvider(
    [](state::Ref &ref, const Period &period) -> std::optional<OccupancyMap> {
        const auto active = ref.watch(activeReservationsProvider(period));
        const QList<ReservationModel> *list = activeList(active);
        // Both bounds are required, even though the monthly map reads only period.from.
        if (!list || !period.from || !period.to)
            return std::nullopt;
        return monthlyOccupancy(*list, *period.from);
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<OccupancyMap>, Period> dailyOccupancyRateProvider(
    [](state::Ref &ref, const Period &period) -> std::optional<OccupancyMap> {
        const auto active = ref.watch(activeReservationsProvider(period));
        const QList<ReservationModel> *list = activeList(active);
        if (!list || !period.from || !period.to)
            return std::nullopt;
        return dailyOccupancy(*list, *period.from, *period.to);
    },
    state::AutoDispose);

const state::StateProvider<int> activeStepProvider(0, state::AutoDispose);

const state::StateProvider<ReservationModel> newReservationProvider([](state::Ref &ref) {
    // Watched only to start again from a blank reservation when another user signs in.
    ref.watch(authUserIdProvider);
    return ReservationModel();
});

const state::StateProvider<bool> isSavingReservationProvider(false, state::AutoDispose);

ReservationNotifier::ReservationNotifier(std::optional<ReservationFilter> filter)
    : m_filter(std::move(filter))
{}

Stream<QList<ReservationModel>> ReservationNotifier::build(state::Ref &ref)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    // Without a hotel this gives an empty list, unlike the families built on ofCurrentHotel.
    if (!hotelId)
        return Stream<QList<ReservationModel>>::fromValue({});
    // The filter's limit is applied by the query itself (at most that many rows, refreshed).
    return ReservationDao::watchByHotelId(m_filter, *hotelId);
}

QCoro::Task<ReservationModel> ReservationNotifier::insertReservation(ReservationModel reservation,
                                                                     std::optional<PaymentModel> payment)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    RaisedFlag saving(ref(), isSavingReservationProvider);
    ReservationModel stored =
        co_await ReservationDao::insertReservation(std::move(reservation), userId, std::move(payment));
    // Refreshes the reservation lists, the clients and the draft; the draft rebuilds as a blank
    // ReservationModel for the next entry.
    ref().invalidate(reservationsProvider);
    ref().invalidate(clientsProvider);
    ref().invalidate(newReservationProvider);
    // Reached only after the insert and the invalidations succeed, because a throw from the
    // awaited insert skips it.
    saving.lower();
    co_return stored;
}

QCoro::Task<void> ReservationNotifier::updateReservation(ReservationModel reservation)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    co_await ReservationDao::updateReservation(std::move(reservation), userId);
    // Only this notifier's own list is rebuilt; unlike setStayStatus and cancelReservation, the
    // single-reservation provider is not invalidated here.
    ref().invalidateSelf();
}

QCoro::Task<std::optional<ReservationModel>> ReservationNotifier::setStayStatus(QString reservationId,
                                                                                StayStatus status)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    std::optional<ReservationModel> stored =
        co_await ReservationDao::setStayStatus(reservationId, status, userId);
    // The single-reservation provider is a one-shot read and would not see the change on its own,
    // so it is refreshed first, then this list.
    ref().invalidate(reservationProvider(reservationId));
    ref().invalidateSelf();
    co_return stored;
}

QCoro::Task<std::optional<ReservationModel>> ReservationNotifier::cancelReservation(QString reservationId)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    std::optional<ReservationModel> stored =
        co_await ReservationDao::cancelReservation(reservationId, userId);
    // Same order as in setStayStatus: the single reservation is refreshed, then this list.
    ref().invalidate(reservationProvider(reservationId));
    ref().invalidateSelf();
    co_return stored;
}

} // namespace quelmo
