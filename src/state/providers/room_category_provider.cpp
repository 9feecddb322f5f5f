/*
 * Provides the room categories and the category chosen in the room form. The list notifier reads
 * every category from the DAO and asks to be rebuilt after writes to the categories table.
 */
#include "state/providers/room_category_provider.h"

#include "data/dao/room_category_dao.h"
#include "state/providers/provider_support.h"

namespace quelmo {

const state::NotifierProvider<RoomCatNotifier> roomCatsProvider(state::AutoDispose);
const state::StateProvider<std::optional<QString>> selectedRoomCatProvider(std::nullopt, state::AutoDispose);

QCoro::Task<QList<RoomCategoryModel>> RoomCatNotifier::build(state::Ref &ref)
{
    // Registered before the read starts, so a write during the read still triggers a rebuild.
    rebuildAfterWrites(ref, {QStringLiteral("room_categories")});
    return RoomCategoryDao::getAllRoomCategories();
}

} // namespace quelmo
