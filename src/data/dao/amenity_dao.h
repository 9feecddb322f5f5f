#pragma once

#include "data/models/labelled_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace quelmo {

namespace sql {
class Connection;
}

// The amenities: read only here (they arrive through the synchronisation's pull).
class AmenityDao final
{
public:
    AmenityDao() = delete;

    // Every live amenity.
    static QCoro::Task<QList<AmenityModel>> getAllAmenities();

    // Every unsynchronised amenity, deleted ones included.
    static QCoro::Task<QList<AmenityModel>> getUnsyncedAmenities();
    // Marks synchronised the pushed rows that still hold what was pushed; returns their ids.
    static QCoro::Task<QStringList> markAmenitySynced(QList<AmenityModel> pushed);
    static QStringList markAmenitySynced(sql::Connection &connection, const QList<AmenityModel> &pushed);
};

} // namespace quelmo
