/*
 * Decides from a reservation's deleted and cancelled marks, its stay status and its dates whether
 * it holds or occupies its room, and which stay statuses may follow its current one. holdsItsRoom
 * and allowedStayStatuses read a missing status as expected.
 */
#include "data/models/stay_rules.h"

namespace quelmo {
namespace {

bool usable(const ReservationModel &reservation)
{
    return !reservation.deletedAt && !reservation.isCancelled;
}

} // namespace

bool holdsItsRoom(const ReservationModel &reservation)
{
    const StayStatus status = reservation.stayStatus.value_or(StayStatus::expected);
    return usable(reservation) && (status == StayStatus::expected || status == StayStatus::checkedIn);
}

bool occupiesItsRoom(const ReservationModel &reservation)
{
    // The optional is compared directly, so a missing status does not occupy the room, though
    // holdsItsRoom counts it as holding.
    return usable(reservation) && reservation.stayStatus == StayStatus::checkedIn;
}

QList<StayStatus> allowedStayStatuses(const ReservationModel &reservation, const QDateTime &now)
{
    if (!usable(reservation))
        return {};
    // Without a check-in the stay counts as begun; without a check-out it never ends. An expected
    // stay with no dates may therefore be checked in or marked no-show.
    const bool stayBegun = !reservation.checkIn || *reservation.checkIn <= now;
    const bool stayEnded = reservation.checkOut && *reservation.checkOut <= now;
    // This is local midnight of the check-in's local date. For a 14:00 check-in with now at 09:00
    // that day, the arrival day has come but the stay has not begun, so an expected stay may be
    // set to checked in or to no-show.
    const bool arrivalDayCome =
        !reservation.checkIn || QDateTime(reservation.checkIn->toLocalTime().date(), QTime(0, 0)) <= now;
    QList<StayStatus> allowed;
    switch (reservation.stayStatus.value_or(StayStatus::expected)) {
    case StayStatus::expected:
        if (!stayEnded)
            allowed.append(StayStatus::checkedIn);
        if (arrivalDayCome)
            allowed.append(StayStatus::noShow);
        break;
    case StayStatus::checkedIn:
        if (!stayBegun)
            allowed.append(StayStatus::expected);
        allowed.append(StayStatus::checkedOut);
        allowed.append(StayStatus::noShow);
        break;
    case StayStatus::checkedOut:
        if (!stayEnded)
            allowed.append(StayStatus::checkedIn);
        break;
    case StayStatus::noShow:
        if (!stayBegun)
            allowed.append(StayStatus::expected);
        if (!stayEnded)
            allowed.append(StayStatus::checkedIn);
        break;
    }
    return allowed;
}

} // namespace quelmo
