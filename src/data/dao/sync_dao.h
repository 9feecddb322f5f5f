#pragma once

#include "data/models/sync_meta_model.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

namespace sql {
class Connection;
}

// A record of a pull that could not be stored (refused by the table, or unreadable), kept to be
// tried again at the next pulls of its collection, so that no record the server listed is lost.
struct HeldRecord
{
    QString id;
    QJsonObject record; // as the server sent it
    QString reason;     // why it could not be stored, without its content
    // Set aside by the user: still tried at each pull (a corrected copy lands), but no longer
    // counted as waiting. Kept while the reason stays the same.
    bool setAside = false;
};

// A held record with the collection it belongs to.
struct HeldEntry
{
    QString collection; // "rooms"
    HeldRecord held;
};

// What the synchronisation keeps in "sync_meta": the bookmark of each collection's last pull
// ("rooms_last_sync", ...) and the records held back ("held_record:<collection>:<id>", their
// value a small JSON object of the record, the reason and, once the user set it aside,
// "setAside": true). The synchronisation writes them itself;
// the synchronous forms run inside its jobs.
class SyncMetaDao final
{
public:
    SyncMetaDao() = delete;

    // The bookmark stored under the key, or nothing before the collection's first pull.
    static QCoro::Task<std::optional<SyncMetaModel>> getSyncMetaByKey(QString key);

    // The records of the collection held back, by id. An entry that cannot be read (edited by
    // hand) is removed.
    static QList<HeldRecord> heldRecords(sql::Connection &connection, const QString &collection);
    // Keeps the record (replacing the one held under its id).
    static void holdRecord(sql::Connection &connection, const QString &collection, const HeldRecord &held);
    // Forgets the record held under the id, if any.
    static void releaseRecord(sql::Connection &connection, const QString &collection, const QString &id);
    // How many records of every collection are held back, those set aside left out.
    static qint64 heldRecordCount(sql::Connection &connection);
    static QCoro::Task<qint64> heldRecordCount();
    // How many of them the user set aside.
    static QCoro::Task<qint64> setAsideRecordCount();
    // Every held record of every collection, by key (collection, then id); unreadable entries
    // are left out.
    static QCoro::Task<QList<HeldEntry>> allHeldRecords();
    // Sets the record held under the id aside (no longer counted). False when no such record is
    // held (it landed in the meantime).
    static QCoro::Task<bool> setRecordAside(QString collection, QString id);
};

} // namespace quelmo
