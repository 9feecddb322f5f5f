/*
 * Builds the reservation and occupancy providers of the current hotel and the notifier that writes
 * reservations. Most providers first watch currentHotelIdProvider, so each one is rebuilt when the
 * hotel changes. Without a hotel, the hotel-scoped streams either stay loading (the planning and
 * figures helpers) or give one empty value (the lists and the count). The occupancy providers turn
 * per-day or per-month counts from the DAO into date-keyed maps. They build their keys with the
 * same noonsOf and monthsOf lists that produced the queries, so index i of a count matches key i.
 * The notifier's writes read the signed-in user only once and then invalidate the providers whose
 * one-shot or filtered results the write changes.
 */
#include "state/providers/reservation_provider.h"

#include "data/dao/reservation_dao.h"
#include "state/providers/client_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"
#include "platform/local_zone.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <utility>

namespace quelmo {
namespace {

// The noon of each day from `from`'s to `to`'s (as many as whole days lie between the bounds, plus
// one): calendar days, so a key stays at noon across a change of daylight-saving time.
QList<QDateTime> noonsOf(const Period &period)
{
    // The key is a calendar date at 12:00 local time rather than from plus i times 24 hours.
    // Integer division drops a partial day: bounds 6 days 20 hours apart give days = 6, so seven
    // noons. A `to` before `from` gives a negative count and an empty list.
    QList<QDateTime> noons;
    const qint64 days = period.from->secsTo(*period.to) / (24 * 3600);
    const QDate first = LocalZone::toLocal(*period.from).date();
    for (qint64 i = 0; i <= days; ++i)
        noons.append(QDateTime(first.addDays(i), QTime(12, 0)));
    return noons;
}

// The first and last day of each of the twelve months from `from`'s.
QList<std::pair<QDate, QDate>> monthsOf(const Period &period)
{
    const QDate from = LocalZone::toLocal(*period.from).date();
    // Normalising to the 1st makes the pairs whole months whatever day `from` falls on. addMonths
    // carries the year over, so a start in the eleventh month runs into the next year.
    const QDate first(from.year(), from.month(), 1);
    QList<std::pair<QDate, QDate>> months;
    for (int i = 0; i < 12; ++i)
        months.append({first.addMonths(i), first.addMonths(i + 1).addDays(-1)});
    return months;
}

// The counts of a figures stream, or nothing while it has none (loading, failed, no hotel).
const QList<qint64> *figures(const state::AsyncValue<QList<qint64>> &value)
{
    // An error wins over any value still held, so a failed stream gives no figures.
    return value.hasError() ? nullptr : value.valueOrNull();
}

// A hotel-scoped stream of the period that stays loading without a hotel.
template<class Watch>
Stream<QList<ReservationModel>> ofCurrentHotel(state::Ref &ref, Watch watch)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    // The default stream is returned unstarted, so the provider stays loading instead of showing
    // an empty list.
    if (!hotelId)
        return {};
    return watch(*hotelId);
}

// Stays loading without a hotel or without both bounds.
template<class Watch>
Stream<QList<qint64>> figuresOfCurrentHotel(state::Ref &ref, const Period &period, Watch watch)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    // Both bounds are needed here because noonsOf dereferences from and to, and monthsOf
    // dereferences from.
    if (!hotelId || !period.from || !period.to)
        return {};
    return watch(*hotelId);
}

// The stays of activeReservationsProvider in house at each noon of noonsOf(period), from the
// counts kept per day.
const state::StreamProviderFamily<QList<qint64>, Period> inHouseAtNoonProvider(
    [](state::Ref &ref, const Period &period) {
        return figuresOfCurrentHotel(ref, period, [&](const QString &hotelId) {
            QList<QDate> days;
            // The DAO takes plain dates, and dailyOccupancyRateProvider later rebuilds the same
            // noons as keys, so count i belongs to noon i.
            for (const QDateTime &noon : noonsOf(period))
                days.append(noon.date());
            return ReservationDao::watchInHouseAtNoon(hotelId, std::move(days));
        });
    },
    state::AutoDispose);

// The nights of the same stays within each month of monthsOf(period), by SQL.
const state::StreamProviderFamily<QList<qint64>, Period> nightsPerMonthProvider(
    [](state::Ref &ref, const Period &period) {
        return figuresOfCurrentHotel(ref, period, [&](const QString &hotelId) {
            // The optional bounds are passed as they are; the twelve month ranges fix the order of
            // the returned counts.
            return ReservationDao::watchNightsWithin(hotelId, period.from, period.to, monthsOf(period));
        });
    },
    state::AutoDispose);

} // namespace

// One notifier per filter value; std::nullopt is the unfiltered member that screens call the write
// operations on.
const state::NotifierProviderFamily<ReservationNotifier, std::optional<ReservationFilter>>
    reservationsProvider(state::AutoDispose);

const state::StreamProviderFamily<QList<ReservationModel>, ReservationFilter> dayStaysProvider(
    [](state::Ref &ref, const ReservationFilter &filter) {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        if (!hotelId)
            return Stream<QList<ReservationModel>>::fromValue({});
        return ReservationDao::watchDayStays(filter, *hotelId);
    },
    state::AutoDispose);

const state::StreamProviderFamily<qint64, std::optional<ReservationFilter>> reservationCountProvider(
    [](state::Ref &ref, const std::optional<ReservationFilter> &filter) {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        // Gives a count of 0 right away without a hotel, matching the empty lists of the other
        // providers.
        if (!hotelId)
            return Stream<qint64>::fromValue(0);
        return ReservationDao::watchCountByHotelId(filter, *hotelId);
    },
    state::AutoDispose);

const state::FutureProviderFamily<std::optional<ReservationModel>, QString> reservationProvider(
    [](state::Ref &, const QString &id) { return ReservationDao::getReservationById(id); },
    state::AutoDispose);

const state::StreamProviderFamily<QList<ReservationModel>, Period> activeReservationsProvider(
    [](state::Ref &ref, const Period &period) {
        return ofCurrentHotel(ref, [&](const QString &hotelId) {
            // Either bound may be absent; the DAO receives the optionals unchanged.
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

const state::StreamProviderFamily<QList<RoomModel>, Period> planningRoomsProvider(
    [](state::Ref &ref, const Period &period) -> Stream<QList<RoomModel>> {
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        if (!hotelId)
            return {};
        return ReservationDao::watchPlanningRooms(*hotelId, period.from, period.to);
    },
    state::AutoDispose);

size_t qHash(const PlanningMonth &window, size_t seed) noexcept
{
    // Hashes both fields, so it agrees with the defaulted operator== that the family's keys are
    // compared with.
    return qHashMulti(seed, window.period, window.month);
}

const state::StreamProviderFamily<QList<ReservationModel>, PlanningMonth> planningStaysProvider(
    [](state::Ref &ref, const PlanningMonth &window) {
        return ofCurrentHotel(ref, [&](const QString &hotelId) {
            // Any day of the month selects the whole month: the window runs from the 1st at 00:00
            // up to the next month's 1st at 00:00.
            const QDate first(window.month.year(), window.month.month(), 1);
            return ReservationDao::watchPlanningStays(hotelId, window.period.from, window.period.to,
                                                      first.startOfDay(), first.addMonths(1).startOfDay());
        });
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<OccupancyMap>, Period> monthlyOccupancyRateProvider(
    [](state::Ref &ref, const Period &period) -> std::optional<OccupancyMap> {
        const auto nights = ref.watch(nightsPerMonthProvider(period));
        const QList<qint64> *perMonth = figures(nights);
        if (!perMonth || !period.from || !period.to)
            return std::nullopt;
        // Example: 45 room-nights in a 31-day month give 45 × 30 / 31 = 43.55, rounded to 44; the
        // same nights in a 28-day month give 48.
        constexpr int scaledMonth = 30; // the card's month scale is 30 x rooms
        const QList<std::pair<QDate, QDate>> months = monthsOf(period);
        OccupancyMap occupancy;
        // Stops at the shorter of the two lists, so fewer counts than months leave the later
        // months without a key instead of reading past the end.
        for (qsizetype i = 0; i < months.size() && i < perMonth->size(); ++i) {
            const QDate start = months[i].first;
            occupancy.insert(start.startOfDay(),
                             int(std::lround(double(perMonth->at(i)) * scaledMonth / start.daysInMonth())));
        }
        return occupancy;
    },
    state::AutoDispose);

const state::ProviderFamily<std::optional<OccupancyMap>, Period> dailyOccupancyRateProvider(
    [](state::Ref &ref, const Period &period) -> std::optional<OccupancyMap> {
        const auto counts = ref.watch(inHouseAtNoonProvider(period));
        const QList<qint64> *inHouse = figures(counts);
        if (!inHouse || !period.from || !period.to)
            return std::nullopt;
        const QList<QDateTime> noons = noonsOf(period);
        OccupancyMap occupancy;
        // The count is stored as it is, without scaling; the key is the same noon whose date was
        // queried at index i.
        for (qsizetype i = 0; i < noons.size() && i < inHouse->size(); ++i)
            occupancy.insert(noons[i], int(inHouse->at(i)));
        return occupancy;
    },
    state::AutoDispose);

// Step 0 is the first step of the form; auto-disposal brings the form back to it once nothing
// watches it.
const state::StateProvider<int> activeStepProvider(0, state::AutoDispose);

// Created without AutoDispose, so the entry survives screens closing until it is invalidated or
// the user changes.
const state::StateProvider<ReservationModel> newReservationProvider([](state::Ref &ref) {
    // Watched only to start again from a blank reservation when another user signs in.
    ref.watch(authUserIdProvider);
    return ReservationModel();
});

// Raised and lowered by insertReservation through a RaisedFlag.
const state::StateProvider<bool> isSavingReservationProvider(false, state::AutoDispose);

ReservationNotifier::ReservationNotifier(std::optional<ReservationFilter> filter)
    : m_filter(std::move(filter))
{}

Stream<QList<ReservationModel>> ReservationNotifier::build(state::Ref &ref)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    if (!hotelId)
        return Stream<QList<ReservationModel>>::fromValue({});
    // The filter's limit is applied by the query itself (at most that many rows, refreshed).
    return ReservationDao::watchByHotelId(m_filter, *hotelId);
}

QCoro::Task<ReservationModel> ReservationNotifier::insertReservation(ReservationModel reservation,
                                                                     std::optional<PaymentModel> payment)
{
    // read, not watch: the operation takes the user once and creates no dependency on it.
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    // The flag is raised before the DAO call and stays up across the await.
    RaisedFlag saving(ref(), isSavingReservationProvider);
    ReservationModel stored =
        co_await ReservationDao::insertReservation(std::move(reservation), userId, std::move(payment));
    // Invalidating the family without an argument resets every filter's member. Clients are reset
    // too, because the insert may create a new client. The form entry is reset back to a blank
    // reservation.
    ref().invalidate(reservationsProvider);
    ref().invalidate(clientsProvider);
    ref().invalidate(newReservationProvider);
    // Lowered only after the invalidations, so the saving state lasts until the lists have been
    // reset.
    saving.lower();
    co_return stored;
}

QCoro::Task<void> ReservationNotifier::updateReservation(ReservationModel reservation)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    co_await ReservationDao::updateReservation(std::move(reservation), userId);
    // Only this filter's member is rebuilt; reservationProvider of the reservation is not
    // invalidated here.
    ref().invalidateSelf();
}

QCoro::Task<std::optional<ReservationModel>> ReservationNotifier::setStayStatus(QString reservationId,
                                                                                StayStatus status)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    std::optional<ReservationModel> stored =
        co_await ReservationDao::setStayStatus(reservationId, status, userId);
    ref().invalidate(reservationProvider(reservationId));
    ref().invalidateSelf();
    co_return stored;
}

QCoro::Task<std::optional<ReservationModel>> ReservationNotifier::cancelReservation(QString reservationId)
{
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    std::optional<ReservationModel> stored =
        co_await ReservationDao::cancelReservation(reservationId, userId);
    // The single-reservation read is a future, so it would keep the old status without this
    // invalidation.
    ref().invalidate(reservationProvider(reservationId));
    ref().invalidateSelf();
    co_return stored;
}

} // namespace quelmo
