#pragma once

#include "data/models/room_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelmo {

namespace sql {
class Connection;
}

// Room types: read only here (they arrive through the synchronisation's pull).
class RoomTypeDao final
{
public:
    RoomTypeDao() = delete;

    // The live room types of a category, without the category.
    static QCoro::Task<QList<RoomTypeModel>> getRoomTypesByCatId(QString categoryId);

    // Every unsynchronised room type, deleted ones included.
    static QCoro::Task<QList<RoomTypeModel>> getUnsyncedRoomTypes();
    // Marks synchronised the pushed room types whose rows still hold what was pushed; returns
    // their ids.
    static QCoro::Task<QStringList> markRoomTypeSynced(QList<RoomTypeModel> pushed);
    static QStringList markRoomTypeSynced(sql::Connection &connection, const QList<RoomTypeModel> &pushed);
};

} // namespace quelmo
