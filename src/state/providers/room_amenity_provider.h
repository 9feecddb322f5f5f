#pragma once

#include "data/models/labelled_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace quelmo {

// The live amenities linked to one room by live links; one read (RoomNotifier::updateRoom
// rebuilds the room's member).
class RoomAmenityNotifier final : public state::AsyncNotifier<QList<AmenityModel>>
{
public:
    explicit RoomAmenityNotifier(QString roomId);
    QCoro::Task<QList<AmenityModel>> build(state::Ref &ref) override;

private:
    QString m_roomId;
};
// AsyncValue<QList<AmenityModel>> per room id; auto-disposing.
extern const state::NotifierProviderFamily<RoomAmenityNotifier, QString> roomAmenitiesProvider;

} // namespace quelmo
