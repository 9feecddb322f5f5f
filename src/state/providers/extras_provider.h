#pragma once

#include "data/models/extra_model.h"
#include "platform/state/state.h"

#include <QList>

namespace quelmo {

// The current hotel's live extras. The extras arrive through the synchronisation's pull, so this
// follows the table and the current hotel (a first run on a new machine fills it without a
// restart); one empty list while there is no hotel. Lives for the process.
class ExtraNotifier final : public state::StreamNotifier<QList<ExtraModel>>
{
public:
    Stream<QList<ExtraModel>> build(state::Ref &ref) override;
};
// AsyncValue<QList<ExtraModel>>.
extern const state::NotifierProvider<ExtraNotifier> extrasProvider;

} // namespace quelmo
