/*
 * Every paged list is built the same way. ofScope watches a hotel or group id provider, then
 * either hands that id to the DAO's page stream or, while there is no id, gives an empty look or
 * no value. Each family is auto-disposed and keyed by its screen's filter, so each distinct filter
 * gets its own stream.
 */
#include "state/providers/list_provider.h"

#include "data/dao/activity_dao.h"
#include "data/dao/payment_dao.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/room_dao.h"
#include "data/dao/task_dao.h"
#include "state/providers/hotel_provider.h"

namespace quelmo {
namespace {

// What a list shows without a scope id: empty gives one complete empty look, loading gives no
// value at all.
enum class WithoutScope { empty, loading };

// The list of the scope that `scope` names (a hotel, a group) from `watch`; while there is none,
// one empty look, or nothing at all (the list stays loading).
template<class T, class Scope, class Watch>
Stream<Paged<T>> ofScope(state::Ref &ref, const Scope &scope, Watch watch,
                         WithoutScope without = WithoutScope::empty)
{
    const std::optional<QString> id = ref.watch(scope);
    // A default Stream carries no value, so the provider stays loading until an id arrives.
    if (!id && without == WithoutScope::loading)
        return {};
    if (!id)
        return Stream<Paged<T>>::fromValue(Paged<T>::whole());
    return watch(*id);
}

} // namespace

const state::StreamProviderFamily<Paged<ReservationModel>, ReservationFilter> reservationPagesProvider(
    [](state::Ref &ref, const ReservationFilter &filter) {
        return ofScope<ReservationModel>(ref, currentHotelIdProvider, [&](const QString &hotelId) {
            return ReservationDao::watchPages(filter, hotelId);
        });
    },
    state::AutoDispose);

const state::StreamProviderFamily<Paged<RegisterClient>, QString> clientPagesProvider(
    [](state::Ref &ref, const QString &search) {
        // The register is keyed by group, yet each client's latest stay is looked up at this
        // hotel, so the hotel id is watched too and a hotel change within the group rebuilds it.
        const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
        return ofScope<RegisterClient>(ref, currentGroupIdProvider, [&](const QString &groupId) {
            return ClientDao::watchRegister(groupId, hotelId.value_or(QString()), search);
        });
    },
    state::AutoDispose);

const state::StreamProviderFamily<Paged<PaymentModel>, Period> paymentPagesProvider(
    [](state::Ref &ref, const Period &period) {
        return ofScope<PaymentModel>(
            ref, currentHotelIdProvider,
            [&](const QString &hotelId) { return PaymentDao::watchPages(hotelId, period.from, period.to); },
            WithoutScope::loading);
    },
    state::AutoDispose);

const state::StreamProviderFamily<Paged<TaskModel>, TaskFilter> taskPagesProvider(
    [](state::Ref &ref, const TaskFilter &filter) {
        return ofScope<TaskModel>(ref, currentHotelIdProvider, [&](const QString &hotelId) {
            return TaskDao::watchPages(hotelId, filter);
        });
    },
    state::AutoDispose);

const state::StreamProviderFamily<Paged<ActivityModel>, std::optional<ActivityFilter>> activityPagesProvider(
    [](state::Ref &ref, const std::optional<ActivityFilter> &filter) {
        // Scoped by the signed-in user's hotel rather than the current one, so choosing another
        // hotel leaves the journal as it is.
        return ofScope<ActivityModel>(
            ref, authUserHotelIdProvider,
            [&](const QString &hotelId) { return ActivityDao::watchPages(hotelId, filter); },
            WithoutScope::loading);
    },
    state::AutoDispose);

const state::StreamProviderFamily<Paged<RoomModel>, std::optional<QString>> roomCardsProvider(
    [](state::Ref &ref, const std::optional<QString> &categoryId) {
        return ofScope<RoomModel>(ref, currentHotelIdProvider, [&](const QString &hotelId) {
            return RoomDao::watchCards(hotelId, categoryId);
        });
    },
    state::AutoDispose);

} // namespace quelmo
