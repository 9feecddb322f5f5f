#pragma once

#include "data/models/labelled_model.h"
#include "data/models/room_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

namespace sql {
class Connection;
}

// The links of amenities to rooms. Each write also has a synchronous form over the connection,
// for a caller's transaction (the room's insert and update call them).
class RoomAmenityDao final
{
public:
    RoomAmenityDao() = delete;

    // Links the amenity to the room and appends "room_amenity_created", in one transaction. Nothing
    // checks that the room or the amenity exists, or that the link exists already.
    static QCoro::Task<void> insertRoomAmenity(QString roomId, QString amenityId,
                                               std::optional<QString> userId);
    // Returns the new link's id.
    static QString insertRoomAmenity(sql::Connection &connection, const QString &roomId,
                                     const QString &amenityId, const std::optional<QString> &userId);

    // Makes the room's live links exactly `amenityIds` (each once): links of amenities no longer
    // listed are soft-deleted, listed amenities not yet linked are linked through
    // insertRoomAmenity (with its journal entry), links that stay are left untouched.
    static void replaceRoomAmenities(sql::Connection &connection, const QString &roomId,
                                     const QStringList &amenityIds, const std::optional<QString> &userId);

    // The live amenities linked to the room by live links (an amenity linked twice, twice).
    static QCoro::Task<QList<AmenityModel>> getAmenitiesByRoomId(QString roomId);

    // Every unsynchronised link, deleted ones included, and links of deleted rooms or amenities
    // too (their changes must reach the server like any other).
    static QCoro::Task<QList<RoomAmenityModel>> getUnsyncedRoomAmenities();
    // Marks synchronised the pushed links whose rows still hold what was pushed; returns their ids.
    static QCoro::Task<QStringList> markRoomAmenitySynced(QList<RoomAmenityModel> pushed);
    static QStringList markRoomAmenitySynced(sql::Connection &connection,
                                             const QList<RoomAmenityModel> &pushed);
};

} // namespace quelmo
