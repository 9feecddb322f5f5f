#pragma once

#include "data/models/room_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// The live room types of the category chosen in selectedRoomCatProvider (empty, not loading,
// while none is chosen); one read, again whenever another category is chosen.
class RoomTypeNotifier final : public state::AsyncNotifier<QList<RoomTypeModel>>
{
public:
    QCoro::Task<QList<RoomTypeModel>> build(state::Ref &ref) override;
};
// AsyncValue<QList<RoomTypeModel>>; auto-disposing.
extern const state::NotifierProvider<RoomTypeNotifier> roomTypesProvider;

// The room type chosen in the room form (nothing at first); auto-disposing.
extern const state::StateProvider<std::optional<QString>> selectedRoomTypeProvider;

} // namespace quelmo
