#pragma once

// The lists of records as the screens show them: each a watched list read page by page (Paged),
// whose first page is read again after every write to the tables it reads, and whose later pages
// a screen reads as it scrolls. A look holds one page, whatever the length of the list, and no
// look counts the rows. Each is auto-disposing and keyed by the filter its screen hands it; while
// there is no hotel (loading, failed, none) a list holds one empty, complete look, but for the
// payments and the journal, which stay loading.

#include "data/dao/client_dao.h"
#include "data/models/activity_model.h"
#include "data/models/payment_model.h"
#include "data/models/reservation_model.h"
#include "data/models/room_model.h"
#include "data/models/task_model.h"
#include "platform/async/paged.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QString>

#include <optional>

namespace quelmo {

// The current hotel's reservations for the filter, the latest made first, with client, room and
// type, payments and booked extras: the reception's list and the dashboard's (whose filter caps
// it at ten).
extern const state::StreamProviderFamily<Paged<ReservationModel>, ReservationFilter> reservationPagesProvider;

// The client register of the current hotel's group: the clients whose name contains the text
// (letter case ignored; all of them for an empty text), by name, each with the start of its
// latest stay at the current hotel.
extern const state::StreamProviderFamily<Paged<RegisterClient>, QString> clientPagesProvider;

// The current hotel's payments dated in [from, to) (each bound only when given), the latest first,
// each with its reservation and method: the cash desk's and the ledger's.
extern const state::StreamProviderFamily<Paged<PaymentModel>, Period> paymentPagesProvider;

// The current hotel's tasks for the filter, the latest made first, with assignee and room: the
// reception's task list. It follows the database, tasks that a synchronisation brings included.
extern const state::StreamProviderFamily<Paged<TaskModel>, TaskFilter> taskPagesProvider;

// The journal of the signed-in user's hotel (within the filter's period when given), the latest
// first, each entry with its user.
extern const state::StreamProviderFamily<Paged<ActivityModel>, std::optional<ActivityFilter>>
    activityPagesProvider;

// The inventory's rooms of the current hotel (of the category when given), in the order of their
// numbers, each with its type and amenities.
extern const state::StreamProviderFamily<Paged<RoomModel>, std::optional<QString>> roomCardsProvider;

} // namespace quelmo
