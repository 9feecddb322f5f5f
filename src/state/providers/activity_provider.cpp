/*
 * Two provider families keyed by an optional filter. Each watches authUserHotelIdProvider and
 * returns an ActivityDao stream for that hotel, so a change of hotel rebuilds both; both
 * auto-dispose.
 */
#include "state/providers/activity_provider.h"

#include "data/dao/activity_dao.h"
#include "state/providers/hotel_provider.h"

namespace quelmo {

const state::StreamProviderFamily<QList<ActivityModel>, std::optional<ActivityFilter>> activitiesProvider(
    [](state::Ref &ref, const std::optional<ActivityFilter> &filter) -> Stream<QList<ActivityModel>> {
        const std::optional<QString> hotelId = ref.watch(authUserHotelIdProvider);
        // With no hotel an empty Stream is returned, so the value stays loading rather than
        // becoming an empty list or zero.
        if (!hotelId)
            return {};
        return ActivityDao::watchByHotelId(*hotelId, filter);
    },
    state::AutoDispose);

const state::StreamProviderFamily<qint64, std::optional<ActivityFilter>> activityCountProvider(
    [](state::Ref &ref, const std::optional<ActivityFilter> &filter) -> Stream<qint64> {
        const std::optional<QString> hotelId = ref.watch(authUserHotelIdProvider);
        if (!hotelId)
            return {};
        return ActivityDao::watchCountByHotelId(*hotelId, filter);
    },
    state::AutoDispose);

} // namespace quelmo
