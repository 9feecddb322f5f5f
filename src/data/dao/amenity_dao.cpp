/*
 * Reads the amenities through the shared helpers: every live row for the application, and, for the
 * synchronisation's push, the unsynchronised rows and the conditional mark of the pushed ones,
 * either as a job of its own or on a running job's connection.
 */
#include "data/dao/amenity_dao.h"

#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/amenity_table.h"

namespace quelmo {

QCoro::Task<QList<AmenityModel>> AmenityDao::getAllAmenities()
{
    return dao::readLive<AmenityModel>(db().amenities());
}

QCoro::Task<QList<AmenityModel>> AmenityDao::getUnsyncedAmenities()
{
    return readUnsynced<AmenityModel>(db().amenities());
}

QCoro::Task<QStringList> AmenityDao::markAmenitySynced(QList<AmenityModel> pushed)
{
    return markSyncedIfUnchanged(db().amenities(), std::move(pushed));
}

QStringList AmenityDao::markAmenitySynced(sql::Connection &connection, const QList<AmenityModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().amenities(), pushed);
}

} // namespace quelmo
