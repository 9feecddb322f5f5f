/*
 * Declares two one-shot, per-room image families: every picture of the room, or the first one
 * only. Both read the DAO once per room id and are refreshed only by invalidation.
 */
#include "state/providers/room_image_provider.h"

#include "data/dao/room_image_dao.h"

namespace quelmo {

const state::FutureProviderFamily<QList<RoomImageModel>, QString>
    roomImagesProvider([](state::Ref &, const QString &roomId) { return RoomImageDao::getByRoomId(roomId); },
                       state::AutoDispose);

const state::FutureProviderFamily<std::optional<RoomImageModel>, QString> roomImageProvider(
    [](state::Ref &, const QString &roomId) { return RoomImageDao::getFirstByRoomId(roomId); },
    state::AutoDispose);

} // namespace quelmo
