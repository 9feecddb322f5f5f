#pragma once

#include "data/models/labelled_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace quelmo {

namespace sql {
class Connection;
}

// The room categories: read only here (they arrive through the synchronisation's pull).
class RoomCategoryDao final
{
public:
    RoomCategoryDao() = delete;

    // Every live room category.
    static QCoro::Task<QList<RoomCategoryModel>> getAllRoomCategories();

    // Every unsynchronised room category, deleted ones included.
    static QCoro::Task<QList<RoomCategoryModel>> getUnsyncedRoomCategories();
    // Marks synchronised the pushed rows that still hold what was pushed; returns their ids.
    static QCoro::Task<QStringList> markRoomCategorySynced(QList<RoomCategoryModel> pushed);
    static QStringList markRoomCategorySynced(sql::Connection &connection,
                                              const QList<RoomCategoryModel> &pushed);
};

} // namespace quelmo
