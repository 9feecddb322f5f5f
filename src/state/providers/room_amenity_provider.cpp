/*
 * Provides one room's amenities through a notifier family keyed by room id. Each build makes a
 * single DAO read and watches nothing, so only invalidation of the member brings a new list.
 */
#include "state/providers/room_amenity_provider.h"

#include "data/dao/room_amenity_dao.h"

#include <utility>

namespace quelmo {

// Each room id gets its own notifier, disposed once no longer watched.
const state::NotifierProviderFamily<RoomAmenityNotifier, QString> roomAmenitiesProvider(state::AutoDispose);

RoomAmenityNotifier::RoomAmenityNotifier(QString roomId)
    : m_roomId(std::move(roomId))
{}

QCoro::Task<QList<AmenityModel>> RoomAmenityNotifier::build(state::Ref &)
{
    return RoomAmenityDao::getAmenitiesByRoomId(m_roomId);
}

} // namespace quelmo
