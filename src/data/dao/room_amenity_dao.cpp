/*
 * Keeps the links between rooms and amenities as rows of their own, which are soft-deleted rather
 * than removed. Each async write copies its arguments into a job for db().run, and that job calls
 * the synchronous form over the connection. A caller that already holds a transaction calls the
 * synchronous form directly. replaceRoomAmenities compares the room's live links with the wanted
 * ids. It soft-deletes the surplus links and adds the missing ones through insertRoomAmenity, so
 * each new link gets its own journal entry. Reads and sync marking hand off to the shared dao
 * helpers over the room amenities table.
 */
#include "data/dao/room_amenity_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/amenity_table.h"
#include "data/database/tables/room_table.h"
#include "platform/clock.h"

#include <QSet>

namespace quelmo {

QCoro::Task<void> RoomAmenityDao::insertRoomAmenity(QString roomId, QString amenityId,
                                                    std::optional<QString> userId)
{
    // The lambda takes the arguments by value, so the job keeps no reference into this coroutine's
    // parameters.
    auto job = [roomId = std::move(roomId), amenityId = std::move(amenityId), userId = std::move(userId)](
                   sql::Connection &c) { insertRoomAmenity(c, roomId, amenityId, userId); };
    co_await db().run(std::move(job));
}

QString RoomAmenityDao::insertRoomAmenity(sql::Connection &connection, const QString &roomId,
                                          const QString &amenityId, const std::optional<QString> &userId)
{
    // The insert runs inside ActivityDao::journaled under roomAmenityCreated, and the id that
    // insert returns comes back through it as the result.
    return ActivityDao::journaled(
        connection, ActivityCode::roomAmenityCreated, userId, [&](sql::Connection &c) {
            return insert(c, RoomAmenitiesCompanion{.amenityId = Value(amenityId), .roomId = Value(roomId)});
        });
}

void RoomAmenityDao::replaceRoomAmenities(sql::Connection &connection, const QString &roomId,
                                          const QStringList &amenityIds, const std::optional<QString> &userId)
{
    connection.transaction([&](sql::Connection &c) {
        const QSet<QString> wanted(amenityIds.begin(), amenityIds.end());
        QSet<QString> kept;
        QStringList dropped;
        // Example: wanted {A, B} and live links A, A, C. The first A is kept, while the second A
        // and C are dropped. B is then inserted below.
        for (const RoomAmenity &link :
             readRecords(c, RoomAmenitiesTable(),
                         col(&RoomAmenity::roomId).eq(roomId) && col(&RoomAmenity::deletedAt).isNull())) {
            // A second link of the same amenity goes too: the room is left with each amenity once.
            if (wanted.contains(link.amenityId) && !kept.contains(link.amenityId))
                kept.insert(link.amenityId);
            else
                dropped.append(link.id);
        }
        // The update is skipped when nothing is dropped, so no statement is built with an empty id
        // list.
        if (!dropped.isEmpty())
            update(c, dao::softDeleted<RoomAmenitiesCompanion>(currentDateTime()),
                   col(&RoomAmenity::id).isIn(dropped));
        // The ids are walked in the given order, and kept is updated after each insert. A repeated
        // id such as {B, B} therefore yields one new link.
        for (const QString &amenityId : amenityIds) {
            if (!kept.contains(amenityId)) {
                insertRoomAmenity(c, roomId, amenityId, userId);
                kept.insert(amenityId);
            }
        }
        return 0;
    });
}

QCoro::Task<QList<AmenityModel>> RoomAmenityDao::getAmenitiesByRoomId(QString roomId)
{
    auto job = [roomId = std::move(roomId)](sql::Connection &c) {
        const AmenitiesTable amenities;
        // The join also requires the amenity to be live, so a live link to a deleted amenity adds
        // nothing to the result.
        JoinedSelect select(RoomAmenitiesTable{});
        select
            .join(amenities,
                  col(&Amenity::id).eq(col(&RoomAmenity::amenityId)) && col(&Amenity::deletedAt).isNull())
            .where(col(&RoomAmenity::roomId).eq(roomId) && col(&RoomAmenity::deletedAt).isNull());
        QList<AmenityModel> models;
        for (const JoinedRow &row : select.read(c))
            models.append(AmenityModel::fromData(row.read(amenities)));
        return models;
    };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<QList<RoomAmenityModel>> RoomAmenityDao::getUnsyncedRoomAmenities()
{
    return readUnsynced<RoomAmenityModel>(db().roomAmenities());
}

QCoro::Task<QStringList> RoomAmenityDao::markRoomAmenitySynced(QList<RoomAmenityModel> pushed)
{
    return markSyncedIfUnchanged(db().roomAmenities(), std::move(pushed));
}

QStringList RoomAmenityDao::markRoomAmenitySynced(sql::Connection &connection,
                                                  const QList<RoomAmenityModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().roomAmenities(), pushed);
}

} // namespace quelmo
