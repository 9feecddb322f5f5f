#include "state/providers/room_category_provider.h"

#include "data/dao/room_category_dao.h"

namespace quelmo {

const state::NotifierProvider<RoomCatNotifier> roomCatsProvider(state::AutoDispose);
const state::StateProvider<std::optional<QString>> selectedRoomCatProvider(std::nullopt, state::AutoDispose);

QCoro::Task<QList<RoomCategoryModel>> RoomCatNotifier::build(state::Ref &)
{
    return RoomCategoryDao::getAllRoomCategories();
}

} // namespace quelmo
