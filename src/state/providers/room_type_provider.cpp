/*
 * Provides the room types of the category chosen in the room form, together with the chosen type.
 * Watching selectedRoomCatProvider rebuilds the list whenever the category changes. Without a
 * category, the list is empty and the DAO is not called.
 */
#include "state/providers/room_type_provider.h"

#include "data/dao/room_type_dao.h"
#include "state/providers/room_category_provider.h"

namespace quelmo {

const state::NotifierProvider<RoomTypeNotifier> roomTypesProvider(state::AutoDispose);
const state::StateProvider<std::optional<QString>> selectedRoomTypeProvider(std::nullopt, state::AutoDispose);

QCoro::Task<QList<RoomTypeModel>> RoomTypeNotifier::build(state::Ref &ref)
{
    const std::optional<QString> categoryId = ref.watch(selectedRoomCatProvider);
    if (!categoryId)
        co_return QList<RoomTypeModel>();
    co_return co_await RoomTypeDao::getRoomTypesByCatId(*categoryId);
}

} // namespace quelmo
