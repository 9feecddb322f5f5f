#pragma once

#include "data/models/activity_model.h"
#include "platform/state/state.h"

#include <QList>

#include <optional>

namespace quelmo {

// The activity journal of the signed-in user's hotel (their own hotelId, not the chosen hotel):
// the live entries of its live users, each with its user, within [from, to) when a filter is
// given; follows the journal and the users. Without a signed-in user's hotel it stays loading.
// AsyncValue<QList<ActivityModel>>; auto-disposing.
extern const state::StreamProviderFamily<QList<ActivityModel>, std::optional<ActivityFilter>>
    activitiesProvider;
// How many entries activitiesProvider would give, counted without reading them.
// AsyncValue<qint64>; auto-disposing.
extern const state::StreamProviderFamily<qint64, std::optional<ActivityFilter>> activityCountProvider;

} // namespace quelmo
