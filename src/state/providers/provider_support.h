#pragma once

// What the providers of the application's data share: reading a field of an asynchronous optional
// value, and the saving flag an operation raises while it runs. (The acting user of an operation
// is ref().read(authUserIdProvider), read once at its start.)

#include "platform/state/state.h"

#include <QStringList>

#include <optional>

namespace quelmo {

// A field (itself optional) of the model an AsyncValue<std::optional<M>> holds, the previous model
// while it reloads; nothing while it has no model yet, holds none or has failed.
//     const std::optional<QString> hotelId = fieldOf(ref.watch(authUserProvider), &UserModel::hotelId);
template<class M, class F>
std::optional<F> fieldOf(const state::AsyncValue<std::optional<M>> &value, std::optional<F> M::*field)
{
    if (value.hasError())
        return std::nullopt;
    const std::optional<M> *model = value.valueOrNull();
    if (!model || !*model)
        return std::nullopt;
    return (**model).*field;
}

// Makes the provider whose build `ref` belongs to build again after every committed write to one of
// `tables` (SQL names), whoever made it: another screen, the automatic check-in, a pull of the
// synchronisation. For a provider that reads its rows once (a future): without it, rows that
// arrive by a pull would show only after a restart. Lasts until that build is replaced.
//     rebuildAfterWrites(ref, {QStringLiteral("users")});
void rebuildAfterWrites(const state::Ref &ref, const QStringList &tables);

// A saving flag raised for as long as this lives: raised on construction, lowered by lower() or,
// on every other path (a failure included), by the destructor.
//     RaisedFlag saving(ref(), isSavingRoomProvider);
//     co_await RoomDao::insertRoom(...);          // throws: the flag goes down with the frame
//     ref().invalidate(roomsProvider);
//     saving.lower();
class RaisedFlag final
{
public:
    RaisedFlag(state::Ref ref, const state::StateProvider<bool> &flag);
    ~RaisedFlag();
    RaisedFlag(const RaisedFlag &) = delete;
    RaisedFlag &operator=(const RaisedFlag &) = delete;

    // Lowers the flag now (once; later calls and the destructor do nothing more).
    void lower();

private:
    state::Ref m_ref;
    const state::StateProvider<bool> *m_flag;
    bool m_raised = true;
};

} // namespace quelmo
