#pragma once

#include "data/models/enums.h"
#include "data/models/reservation_model.h"

#include <QDateTime>
#include <QList>

// The lifecycle of a stay and what it does to its room. One set of rules for the data access,
// which applies them inside the transaction of every change, and for the screens, which offer
// only what the data access will accept.

namespace quelmo {

// A stay holds its room, for bookings, while it can still be used: live, not cancelled, and
// expected or checked in. A guest who left (checked out, even early) or never came (no-show)
// frees the room at once.
bool holdsItsRoom(const ReservationModel &reservation);

// A stay occupies its room while its guest is in it: live, not cancelled and checked in. A room
// is occupied exactly while one of its stays occupies it; when the last one stops, the room
// becomes available and dirty.
bool occupiesItsRoom(const ReservationModel &reservation);

// The stay statuses the desk may set from the reservation's current one, at `now` ("begun": the
// check-in has come; "ended": the check-out has come):
//   - expected: checked in while the stay has not ended (an early arrival included); no-show once
//     the day of arrival has come;
//   - checked in: checked out (early or late); no-show (checked in by the automatic run, but the
//     guest never came); back to expected (a check-in made by mistake) while the stay has not
//     begun;
//   - checked out: back to checked in (a check-out made by mistake) while the stay has not ended;
//   - no-show: checked in (a late arrival) while the stay has not ended; back to expected while
//     it has not begun.
// Back to expected stops at the check-in because the automatic check-in takes every expected stay
// under way: a stay set back to expected then would be checked in again by the next run. Nothing
// for a cancelled or deleted reservation. The current status is not in the list.
QList<StayStatus> allowedStayStatuses(const ReservationModel &reservation, const QDateTime &now);

} // namespace quelmo
