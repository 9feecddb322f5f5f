/*
 * Derives the current hotel in layers. The chosen id, else the signed-in user's, feeds a watched
 * hotel row. The current id and group id are read from that row, and the group's hotel list and
 * the hotel update build on them.
 */
#include "state/providers/hotel_provider.h"

#include "data/dao/hotel_dao.h"
#include "state/providers/auth_provider.h"
#include "state/providers/nav_provider.h"
#include "state/providers/provider_support.h"

namespace quelmo {
const state::StateProvider<std::optional<QString>>
    hotelIdProvider([](state::Ref &ref) -> std::optional<QString> {
        // Watched only to start again from nothing when another user signs in.
        ref.watch(authUserIdProvider);
        // A build always yields nothing, so only container.set gives it a value, and a rebuild
        // triggered by authUserIdProvider wipes that choice.
        return std::nullopt;
    });

const state::Provider<std::optional<QString>> authUserHotelIdProvider([](state::Ref &ref) {
    return fieldOf(ref.watch(authUserProvider), &UserModel::hotelId);
});

const state::StreamProvider<std::optional<HotelModel>>
    hotelProvider([](state::Ref &ref) -> Stream<std::optional<HotelModel>> {
        const std::optional<QString> chosen = ref.watch(hotelIdProvider);
        // Both ids are watched whatever chosen holds, so a change of the user's hotel rebuilds the
        // stream even while a hotel is chosen.
        const std::optional<QString> ofUser = ref.watch(authUserHotelIdProvider);
        // Without an id: one absent hotel (HotelDao gives it without a query).
        return HotelDao::watchHotelById(chosen ? chosen : ofUser);
    });

const state::Provider<std::optional<QString>> currentHotelIdProvider([](state::Ref &ref) {
    return fieldOf(ref.watch(hotelProvider), &HotelModel::id);
});

const state::Provider<std::optional<QString>> currentGroupIdProvider([](state::Ref &ref) {
    return fieldOf(ref.watch(hotelProvider), &HotelModel::groupId);
});

const state::NotifierProvider<HotelNotifier> hotelsProvider(state::AutoDispose);

QCoro::Task<QList<HotelModel>> HotelNotifier::build(state::Ref &ref)
{
    // Registered before the group check, so a write to hotels rebuilds the list even while there
    // is no group yet.
    rebuildAfterWrites(ref, {QStringLiteral("hotels")});
    const std::optional<QString> groupId = ref.watch(currentGroupIdProvider);
    if (!groupId)
        co_return QList<HotelModel>();
    co_return co_await HotelDao::getHotelsByGroupId(*groupId);
}

QCoro::Task<void> HotelNotifier::updateHotelInfo(std::optional<HotelModel> hotel)
{
    if (!hotel)
        co_return;
    // The acting user is read before the write and passed to HotelDao as is, nothing when nobody
    // is signed in.
    const std::optional<QString> userId = ref().read(authUserIdProvider);
    co_await HotelDao::updateHotel(std::move(*hotel), userId);
    ref().invalidate(hotelProvider);
    ref().invalidate(hotelsProvider);
}

} // namespace quelmo
