#pragma once

#include "data/models/labelled_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// Every live room category, read again after every write to the categories (a pull included).
class RoomCatNotifier final : public state::AsyncNotifier<QList<RoomCategoryModel>>
{
public:
    QCoro::Task<QList<RoomCategoryModel>> build(state::Ref &ref) override;
};
// AsyncValue<QList<RoomCategoryModel>>; auto-disposing.
extern const state::NotifierProvider<RoomCatNotifier> roomCatsProvider;

// The category chosen in the room form (nothing at first); auto-disposing, so a form opened again
// starts without one.
extern const state::StateProvider<std::optional<QString>> selectedRoomCatProvider;

} // namespace quelmo
