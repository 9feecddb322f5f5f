#pragma once

// The groups of hotels. Written only by the synchronisation's pull; this side only pushes back
// the rows not yet synchronised.

#include "data/models/client_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace quelmo {

namespace sql {
class Connection;
}

class GroupDao final
{
public:
    GroupDao() = delete;

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<GroupModel>> getUnsyncedGroups();
    static QCoro::Task<QStringList> markGroupSynced(QList<GroupModel> pushed);
    static QStringList markGroupSynced(sql::Connection &connection, const QList<GroupModel> &pushed);
};

} // namespace quelmo
