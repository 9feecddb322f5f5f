#pragma once

#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "platform/async/stream.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quelmo {

// The reservations of the current hotel, narrowed by the filter (std::nullopt: all of them), with
// client, room and type, payments and booked extras; follows every write to those tables. With a
// limit the list holds at most that many rows (cut by data access) and still refreshes. While
// there is no hotel (loading, failed, none): one empty list. Screens call the operations on the
// member for std::nullopt.
class ReservationNotifier final : public state::StreamNotifier<QList<ReservationModel>>
{
public:
    explicit ReservationNotifier(std::optional<ReservationFilter> filter);
    Stream<QList<ReservationModel>> build(state::Ref &ref) override;

    // Stores the reservation (ReservationDao::insertReservation: reference, new client when it
    // has no client id, room occupied when the stay has begun, the first payment when its amount
    // is not 0, the booked extras, "reservation_created") while raising isSavingReservationProvider,
    // then resets reservationsProvider (every member), clientsProvider and newReservationProvider
    // and lowers the flag. The flag is lowered on every path; failures (RoomAlreadyBookedException,
    // ClientIdNumberTakenException for a new client's taken identity number, ...) reach the caller
    // unchanged. Returns the stored reservation with its room.
    QCoro::Task<ReservationModel> insertReservation(ReservationModel reservation,
                                                    std::optional<PaymentModel> payment = std::nullopt);
    // Writes the reservation's dates, client, room, discount and cancelled flag with
    // "reservation_updated" (ReservationDao::updateReservation), then rebuilds this member. No
    // saving flag.
    QCoro::Task<void> updateReservation(ReservationModel reservation);
    // The desk's changes of one stored stay (ReservationDao::setStayStatus, cancelReservation):
    // only that change is written, checked against the stored row, the room following; then this
    // member and reservationProvider of the reservation are rebuilt. Returns the reservation as
    // stored then (nothing when it no longer shows: its client or room deleted). Failures
    // (StayStatusChangeException, RoomAlreadyBookedException, ReservationNotFoundException, ...)
    // reach the caller. No saving flag.
    QCoro::Task<std::optional<ReservationModel>> setStayStatus(QString reservationId, StayStatus status);
    QCoro::Task<std::optional<ReservationModel>> cancelReservation(QString reservationId);

private:
    std::optional<ReservationFilter> m_filter;
};
// AsyncValue<QList<ReservationModel>> per filter; auto-disposing.
//     co_await container.notifier(reservationsProvider(std::nullopt))->insertReservation(r, payment);
extern const state::NotifierProviderFamily<ReservationNotifier, std::optional<ReservationFilter>>
    reservationsProvider;

// The reservations of reservationsProvider for a day's filter (arriving or leaving that day), with
// client, room and type but without payments or booked extras (ReservationDao::watchDayStays):
// what today's arrivals and departures show, and their counts. One empty list without a hotel.
// Auto-disposing.
extern const state::StreamProviderFamily<QList<ReservationModel>, ReservationFilter> dayStaysProvider;

// How many reservations reservationsProvider lists for the filter, counted by SQL without reading
// them; follows every write to their tables. 0 without a hotel (the list is empty then).
// Auto-disposing.
extern const state::StreamProviderFamily<qint64, std::optional<ReservationFilter>> reservationCountProvider;

// One reservation with client, room and type, payments and booked extras, or nothing; one read
// (insertPayment rebuilds the member of its reservation). Auto-disposing.
extern const state::FutureProviderFamily<std::optional<ReservationModel>, QString> reservationProvider;

// The current hotel's live, uncancelled reservations whose stay overlaps [from, to) (each bound only
// when given), reservation fields only. Stays loading while there is no hotel. Auto-disposing;
// equal periods share one database watch.
extern const state::StreamProviderFamily<QList<ReservationModel>, Period> activeReservationsProvider;

// The current hotel's reservations arriving within [from, to] (each bound only when given), with
// client, room and type: the planning calendar. Stays loading while there is no hotel.
extern const state::StreamProviderFamily<QList<ReservationModel>, Period> planningProvider;

// The planning calendar reads one month at a time: its rows over the whole period of arrivals,
// and the stays of the month it shows. Both stay loading while there is no hotel; auto-disposing.
// The live rooms that hold a live, uncancelled reservation arriving within the period, each with
// its type, in the order of their first such arrival.
extern const state::StreamProviderFamily<QList<RoomModel>, Period> planningRoomsProvider;
// A month of the calendar (its first day) within a period of arrivals.
struct PlanningMonth
{
    Period period;
    QDate month;
    friend bool operator==(const PlanningMonth &, const PlanningMonth &) = default;
};
size_t qHash(const PlanningMonth &window, size_t seed = 0) noexcept;
// The live, uncancelled reservations arriving within the period whose stay overlaps the month, with
// client and room id (the rooms are planningRoomsProvider's), by check-in.
extern const state::StreamProviderFamily<QList<ReservationModel>, PlanningMonth> planningStaysProvider;

// Occupancy figures keyed by date, keys in ascending order (the order the dashboard draws them in).
using OccupancyMap = QMap<QDateTime, int>;

// The occupancy of each month of the year of `from`: twelve keys, the first of month
// (from's month + i) at 00:00. Each value is the month's occupied room-nights (the nights of
// activeReservationsProvider's stays that fall in that month; a stay across a month end counts in
// both, cancelled stays not at all) scaled to a 30-day month (rounded): against the occupancy
// card's scale of 30 x rooms it reads as room-nights over rooms x days of that month, and a month
// fully let reads 30 per room whatever its length. The nights are summed by SQL, no stay is read.
// Nothing while they have no value (no hotel, loading, a failure), or when the period lacks a
// bound. Auto-disposing.
extern const state::ProviderFamily<std::optional<OccupancyMap>, Period> monthlyOccupancyRateProvider;

// The reservations in house at noon of each day from `from` to `to`: keys `from`'s day at 12:00
// and each following day at 12:00 (as many as whole days lie between the bounds, plus one: seven
// for a week), a stay counting on a day when check-in <= noon < check-out. A count against the
// card's scale of the hotel's room count, of activeReservationsProvider's stays, counted by SQL.
// Nothing while the counts have no value (no hotel, loading, a failure), or when the period lacks
// a bound. Auto-disposing.
extern const state::ProviderFamily<std::optional<OccupancyMap>, Period> dailyOccupancyRateProvider;

// The reservation form's current step, 0 to 3; auto-disposing.
extern const state::StateProvider<int> activeStepProvider;

// The reservation being entered in the form: a blank reservation at first, again after a stored
// reservation and whenever the signed-in user's id changes. Lives for the process.
extern const state::StateProvider<ReservationModel> newReservationProvider;

// True while insertReservation runs; auto-disposing.
extern const state::StateProvider<bool> isSavingReservationProvider;

} // namespace quelmo
