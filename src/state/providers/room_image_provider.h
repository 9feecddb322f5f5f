#pragma once

#include "data/models/room_model.h"
#include "platform/state/state.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// The live pictures of one room, with their bytes (possibly none); one read. Auto-disposing.
extern const state::FutureProviderFamily<QList<RoomImageModel>, QString> roomImagesProvider;

// One live picture of the room (the card's picture), or nothing; one read. Auto-disposing. The
// room form invalidates the whole family after deleting a picture.
extern const state::FutureProviderFamily<std::optional<RoomImageModel>, QString> roomImageProvider;

} // namespace quelmo
