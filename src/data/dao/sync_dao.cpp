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

QString pastPrefix(QString prefix)
{
    prefix.back() = QChar(prefix.back().unicode() + 1);
    return prefix;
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
    connection.forEach(
        QStringLiteral("SELECT key, value FROM sync_meta WHERE key >= ? AND key < ? ORDER BY key"),
        {prefix, pastPrefix(prefix)}, [&](const sql::Row &row) {
            const QString key = row[0].toText();
            const QJsonObject value = QJsonDocument::fromJson(row[1].toText().toUtf8()).object();
            const QJsonValue record = value.value(QLatin1String("record"));
            if (!record.isObject()) {
                unreadable.append(key);
                return;
            }
            held.append(
                {key.mid(prefix.size()), record.toObject(), value.value(QLatin1String("reason")).toString()});
        });
    for (const QString &key : std::as_const(unreadable))
        connection.execute(QStringLiteral("DELETE FROM sync_meta WHERE key = ?"), {key});
    return held;
}

void SyncMetaDao::holdRecord(sql::Connection &connection, const QString &collection, const HeldRecord &held)
{
    const QJsonObject value{{QStringLiteral("reason"), held.reason}, {QStringLiteral("record"), held.record}};
    upsert(connection, SyncMetaCompanion{.key = Value(heldKeyPrefix(collection) + held.id),
                                         .value = Value(QString::fromUtf8(
                                             QJsonDocument(value).toJson(QJsonDocument::Compact)))});
}

void SyncMetaDao::releaseRecord(sql::Connection &connection, const QString &collection, const QString &id)
{
    connection.execute(QStringLiteral("DELETE FROM sync_meta WHERE key = ?"),
                       {heldKeyPrefix(collection) + id});
}

qint64 SyncMetaDao::heldRecordCount(sql::Connection &connection)
{
    return connection
        .selectValue(QStringLiteral("SELECT COUNT(*) FROM sync_meta WHERE key >= ? AND key < ?"),
                     {s_heldPrefix, pastPrefix(s_heldPrefix)})
        .toInt64();
}

QCoro::Task<qint64> SyncMetaDao::heldRecordCount()
{
    auto job = [](sql::Connection &c) { return heldRecordCount(c); };
    co_return co_await db().run(std::move(job));
}

} // namespace quelmo
