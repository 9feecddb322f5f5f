/*
 * Keeps the synchronisation's bookkeeping in the key/value sync_meta table: bookmarks read by key,
 * and held-back pull records stored as compact JSON under "held_record:<collection>:<id>". Held
 * records are found by a key range computed from their prefix rather than by LIKE. The same JSON
 * reader serves listing, counting callers and setting aside, and an unreadable value is either
 * dropped or skipped depending on the caller. The synchronous forms run on the caller's
 * connection; the asynchronous ones wrap them in db().run or a transaction.
 */
#include "data/dao/sync_dao.h"

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables/sync_table.h"

#include <QJsonDocument>

namespace quelmo {
namespace {

const QString s_heldPrefix = QStringLiteral("held_record:");

// The keys of a collection's held records lie between "<prefix><collection>:" and the same text
// with its last character one higher, so that a range on the primary key finds them.
QString heldKeyPrefix(const QString &collection)
{
    return s_heldPrefix + collection + QLatin1Char(':');
}

// Bumps the last character by one code unit to get the exclusive upper bound. For example,
// "held_record:rooms:" ends in ':', which becomes ';', so the range is ["held_record:rooms:",
// "held_record:rooms;"). The prefix must not be empty.
QString pastPrefix(QString prefix)
{
    prefix.back() = QChar(prefix.back().unicode() + 1);
    return prefix;
}

const QLatin1String s_setAside("setAside");

// A held entry's value, or nothing when it cannot be read.
std::optional<HeldRecord> readHeld(const QString &id, const QString &text)
{
    // Text that is not JSON parses to an empty object, so "record" is missing and the entry reads
    // as unreadable.
    const QJsonObject value = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue record = value.value(QLatin1String("record"));
    if (!record.isObject())
        return std::nullopt;
    return HeldRecord{id, record.toObject(), value.value(QLatin1String("reason")).toString(),
                      value.value(s_setAside).toBool()};
}

// How many held entries are set aside, or are not. A value that is not JSON (edited by hand) counts
// as not set aside: the next pull of its collection removes it.
qint64 countHeld(sql::Connection &connection, bool setAside)
{
    // json_valid guards json_extract: invalid text yields NULL, and NULL IS 1 is 0, so such rows
    // match only setAside = false. The range bounds are "held_record:" and "held_record;".
    return connection
        .selectValue(QStringLiteral("SELECT COUNT(*) FROM sync_meta WHERE key >= ? AND key < ? AND (CASE WHEN "
                                    "json_valid(value) THEN json_extract(value, '$.setAside') END IS 1) = ?"),
                     {s_heldPrefix, pastPrefix(s_heldPrefix), sql::Value(setAside)})
        .toInt64();
}

void writeHeld(sql::Connection &connection, const QString &key, const HeldRecord &held)
{
    QJsonObject value{{QStringLiteral("reason"), held.reason}, {QStringLiteral("record"), held.record}};
    // The flag is written only when true; a missing key reads back as false through toBool.
    if (held.setAside)
        value.insert(s_setAside, true);
    upsert(connection,
           SyncMetaCompanion{.key = Value(key),
                             .value = Value(QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)))});
}

} // namespace

QCoro::Task<std::optional<SyncMetaModel>> SyncMetaDao::getSyncMetaByKey(QString key)
{
    auto job = [key = std::move(key)](sql::Connection &c) -> std::optional<SyncMetaModel> {
        const SyncMetaTable table;
        const std::optional<SyncMetaData> row =
            readRecord(c, table, table.select().where(col(&SyncMetaData::key).eq(key)).limit(1));
        return row ? std::optional(SyncMetaModel::fromData(*row)) : std::nullopt;
    };
    co_return co_await db().run(std::move(job));
}

QList<HeldRecord> SyncMetaDao::heldRecords(sql::Connection &connection, const QString &collection)
{
    const QString prefix = heldKeyPrefix(collection);
    QList<HeldRecord> held;
    QStringList unreadable;
    // Unreadable keys are collected and deleted after the scan, so no row is removed while the
    // select still walks the table.
    connection.forEach(
        QStringLiteral("SELECT key, value FROM sync_meta WHERE key >= ? AND key < ? ORDER BY key"),
        {prefix, pastPrefix(prefix)}, [&](const sql::Row &row) {
            const QString key = row[0].toText();
            // The id is the key with the collection's prefix cut off, e.g. "held_record:rooms:42"
            // gives "42".
            std::optional<HeldRecord> entry = readHeld(key.mid(prefix.size()), row[1].toText());
            if (entry)
                held.append(std::move(*entry));
            else
                unreadable.append(key);
        });
    for (const QString &key : std::as_const(unreadable))
        connection.execute(QStringLiteral("DELETE FROM sync_meta WHERE key = ?"), {key});
    return held;
}

void SyncMetaDao::holdRecord(sql::Connection &connection, const QString &collection, const HeldRecord &held)
{
    writeHeld(connection, heldKeyPrefix(collection) + held.id, held);
}

void SyncMetaDao::releaseRecord(sql::Connection &connection, const QString &collection, const QString &id)
{
    // Deleting a key that is not present changes nothing.
    connection.execute(QStringLiteral("DELETE FROM sync_meta WHERE key = ?"),
                       {heldKeyPrefix(collection) + id});
}

qint64 SyncMetaDao::heldRecordCount(sql::Connection &connection)
{
    // Counts only entries not set aside, across every collection.
    return countHeld(connection, false);
}

QCoro::Task<qint64> SyncMetaDao::heldRecordCount()
{
    auto job = [](sql::Connection &c) { return heldRecordCount(c); };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<qint64> SyncMetaDao::setAsideRecordCount()
{
    auto job = [](sql::Connection &c) { return countHeld(c, true); };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<QList<HeldEntry>> SyncMetaDao::allHeldRecords()
{
    auto job = [](sql::Connection &c) {
        QList<HeldEntry> entries;
        c.forEach(QStringLiteral("SELECT key, value FROM sync_meta WHERE key >= ? AND key < ? ORDER BY key"),
                  {s_heldPrefix, pastPrefix(s_heldPrefix)}, [&](const sql::Row &row) {
                      // "held_record:<collection>:<id>": collection names hold no ':'.
                      const QString rest = row[0].toText().mid(s_heldPrefix.size());
                      const qsizetype colon = rest.indexOf(QLatin1Char(':'));
                      // A key with no colon, or an empty collection name, is skipped here but not
                      // deleted.
                      if (colon <= 0)
                          return;
                      std::optional<HeldRecord> held = readHeld(rest.mid(colon + 1), row[1].toText());
                      if (held)
                          entries.append({rest.left(colon), std::move(*held)});
                  });
        return entries;
    };
    co_return co_await db().run(std::move(job));
}

QCoro::Task<bool> SyncMetaDao::setRecordAside(QString collection, QString id)
{
    auto job = [collection = std::move(collection), id = std::move(id)](sql::Connection &c) {
        const QString key = heldKeyPrefix(collection) + id;
        const sql::Value text = c.selectValue(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {key});
        // Null when no row has the key, which covers a record that landed and was released
        // meanwhile.
        if (text.isNull())
            return false;
        std::optional<HeldRecord> held = readHeld(id, text.toText());
        if (!held)
            return false;
        held->setAside = true;
        writeHeld(c, key, *held);
        return true;
    };
    // A transaction keeps the read and the rewrite together, so the entry cannot change between
    // them.
    co_return co_await db().transaction(std::move(job));
}

} // namespace quelmo
