#pragma once

#include "data/models/labelled_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

// Every live amenity; one read.
class AmenityNotifier final : public state::AsyncNotifier<QList<AmenityModel>>
{
public:
    QCoro::Task<QList<AmenityModel>> build(state::Ref &ref) override;
};
// AsyncValue<QList<AmenityModel>>; auto-disposing.
extern const state::NotifierProvider<AmenityNotifier> amenitiesProvider;

// The amenity ids ticked in the room form, empty at first.
class SelectedAmenitiesNotifier final : public state::Notifier<QStringList>
{
public:
    QStringList build(state::Ref &ref) override;
    // Unticks the amenity (every occurrence) when ticked, else ticks it (appended); nothing
    // changes for no id.
    void toggle(const std::optional<QString> &amenityId);
};
// QStringList; auto-disposing, so a form opened again starts with nothing ticked.
extern const state::NotifierProvider<SelectedAmenitiesNotifier> selectedAmenitiesProvider;

} // namespace quelmo
