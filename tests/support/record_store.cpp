/*
 * Keeps a test server's synchronised records and issued tokens in one SQLite database, and turns
 * records between the client's JSON form and the stored form. A record pushed by a client goes
 * through incomingRecord, which splits off its byte field; replace or edit then hand it to write,
 * which stamps and stores it. changedSince and record rebuild the pull form through pullForm and
 * indexedBytes. Every stamp comes from nextStamp, which reads the replaceable clock and keeps
 * stamps strictly increasing from the largest one already stored. Tokens are looked up and changed
 * only by their SHA-256 hex hash.
 */
#include "support/record_store.h"

#include "platform/sql/connection.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace quelmo::test {
namespace {

// The one field whose handling depends on the stamping mode; write and edit read it, drop it or
// set it.
const QString kUpdatedAt = QStringLiteral("updatedAt");

QByteArray bytesFromList(const QJsonArray &list, const QString &key)
{
    QByteArray bytes;
    bytes.reserve(list.size());
    for (const QJsonValue &item : list) {
        const double number = item.toDouble(-1);
        // Rejects non-numbers (they read as -1), values outside 0..255 and fractions: 3.5 fails
        // because int(3.5) is 3.
        if (!item.isDouble() || number < 0 || number > 255 || number != double(int(number)))
            throw RecordError(QStringLiteral("\"%1\" holds a value that is not a byte").arg(key));
        bytes.append(char(int(number)));
    }
    return bytes;
}

// Gaps in the indexes are not filled: {"0": 7, "2": 9} gives the two bytes 7, 9.
QByteArray bytesFromIndexedObject(const QJsonObject &object, const QString &key)
{
    std::vector<std::pair<qint64, QJsonValue>> items;
    items.reserve(size_t(object.size()));
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const qint64 index = it.key().toLongLong(&ok);
        if (!ok)
            throw RecordError(QStringLiteral("\"%1\" has a key that is not an index").arg(key));
        // The index is parsed from the key so the sort below compares numbers, putting "2" before
        // "10".
        items.emplace_back(index, it.value());
    }
    // QJsonObject orders its keys as text ("10" before "2").
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QJsonArray list;
    for (const auto &[index, value] : items)
        list.append(value);
    return bytesFromList(list, key);
}

// Gives 64 hex characters; each lookup hashes the token it is given the same way, so only an equal
// token matches a stored row.
QString tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString kindName(RecordStore::TokenKind kind)
{
    return kind == RecordStore::TokenKind::access ? QStringLiteral("access") : QStringLiteral("refresh");
}

QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Built once on first use; findCollection returns pointers into this table, and they stay valid
// until the program ends.
const QList<SyncCollection> &syncCollectionTable()
{
    static const QList<SyncCollection> table{
        {.name = QStringLiteral("groups")},
        {.name = QStringLiteral("hotels"), .multipart = true, .bytesKey = QStringLiteral("bytes")},
        {.name = QStringLiteral("users"),
         .multipart = true,
         .bytesKey = QStringLiteral("bytes"),
         .booleanKeys = {QStringLiteral("isActive")}},
        {.name = QStringLiteral("clients")},
        {.name = QStringLiteral("amenities")},
        {.name = QStringLiteral("room-categories")},
        {.name = QStringLiteral("room-types")},
        {.name = QStringLiteral("rooms")},
        {.name = QStringLiteral("room-amenities")},
        {.name = QStringLiteral("extras")},
        {.name = QStringLiteral("payment-methods")},
        {.name = QStringLiteral("reservations")},
        {.name = QStringLiteral("reservation-extras")},
        {.name = QStringLiteral("payments")},
        {.name = QStringLiteral("activities")},
        {.name = QStringLiteral("tasks")},
        {.name = QStringLiteral("room-images"), .multipart = true, .bytesKey = QStringLiteral("image")},
    };
    return table;
}

QStringList syncCollections()
{
    QStringList names;
    for (const SyncCollection &collection : syncCollectionTable())
        names.append(collection.name);
    return names;
}

// A linear scan over the table; names must match exactly, with no case folding.
const SyncCollection *findCollection(const QString &name)
{
    for (const SyncCollection &collection : syncCollectionTable())
        if (collection.name == name)
            return &collection;
    return nullptr;
}

RecordError::RecordError(const QString &message)
    : std::invalid_argument(message.toStdString())
{}

IncomingRecord incomingRecord(const SyncCollection &collection, const QJsonObject &record)
{
    const QJsonValue id = record.value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty())
        throw RecordError(QStringLiteral("a %1 record has no text \"id\"").arg(collection.name));
    IncomingRecord incoming{record, std::nullopt};
    // Without a byte key, or without that key in the record, the record stays whole and bytes
    // stays absent.
    if (collection.bytesKey.isEmpty() || !record.contains(collection.bytesKey))
        return incoming;
    // take() removes the byte field from fields, so the stored JSON never holds it. A null value
    // is removed too and leaves bytes absent.
    const QJsonValue value = incoming.fields.take(collection.bytesKey);
    if (value.isArray())
        incoming.bytes = bytesFromList(value.toArray(), collection.bytesKey);
    else if (value.isObject())
        incoming.bytes = bytesFromIndexedObject(value.toObject(), collection.bytesKey);
    else if (!value.isNull())
        throw RecordError(
            QStringLiteral("\"%1\" is neither a list nor an object of bytes").arg(collection.bytesKey));
    return incoming;
}

QJsonObject indexedBytes(const QByteArray &bytes)
{
    QJsonObject object;
    // Going through unsigned char keeps bytes above 127 positive: 0xFF becomes "n": 255, not -1.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        object.insert(QString::number(i), int(static_cast<unsigned char>(bytes[i])));
    return object;
}

// For example, 0 gives "1970-01-01T00:00:00.000Z".
QString isoTime(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

// ---------------------------------------------------------------------------------------------

struct RecordStore::Stored
{
    // The record's JSON without its byte field, with "updatedAt" as written.
    QJsonObject fields;
    std::optional<QByteArray> bytes;
    // The row's change stamp in milliseconds since the epoch.
    qint64 stamp = 0;
};

RecordStore::RecordStore(const QString &filePath)
    : m_db(sql::Connection::open(filePath))
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_db->executeOnce(QStringLiteral("CREATE TABLE IF NOT EXISTS records ("
                                     "collection TEXT NOT NULL, id TEXT NOT NULL, stamp INTEGER NOT NULL, "
                                     "record TEXT NOT NULL, bytes BLOB, PRIMARY KEY (collection, id))"));
    m_db->executeOnce(
        QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_stamp ON records (collection, stamp)"));
    m_db->executeOnce(QStringLiteral("CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, "
                                     "kind TEXT NOT NULL, user_id TEXT NOT NULL, expired INTEGER NOT NULL)"));
    // Resumes from the largest stored stamp (0 for an empty table), so a reopened file keeps its
    // stamps increasing even when the clock now reads earlier.
    m_lastStamp = m_db->selectValue(QStringLiteral("SELECT coalesce(max(stamp), 0) FROM records")).toInt64();
}

RecordStore::~RecordStore() = default;

void RecordStore::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

qint64 RecordStore::nextStamp()
{
    // With the clock at 1000 and last stamp 1000 this gives 1001; with the clock at 5000 it gives
    // 5000.
    m_lastStamp = std::max(m_now().toMSecsSinceEpoch(), m_lastStamp + 1);
    return m_lastStamp;
}

std::optional<RecordStore::Stored> RecordStore::stored(const SyncCollection &collection,
                                                       const QString &id) const
{
    const std::optional<sql::Row> row = m_db->selectOne(
        QStringLiteral("SELECT record, bytes, stamp FROM records WHERE collection = ? AND id = ?"),
        {collection.name, id});
    if (!row)
        return std::nullopt;
    // Columns in SELECT order: record text, bytes, stamp. A NULL bytes column means the record
    // carries no bytes.
    Stored out{parseObject(row->at(0).toText()), std::nullopt, row->at(2).toInt64()};
    if (!row->at(1).isNull())
        out.bytes = row->at(1).toBlob();
    return out;
}

bool RecordStore::write(const SyncCollection &collection, const QString &id, QJsonObject fields,
                        std::optional<QByteArray> bytes, const std::optional<Stored> &previous)
{
    // asPushed never compares with the previous row: every call takes a new stamp and writes, even
    // for an identical record.
    if (m_stamping == Stamping::asPushed) {
        const qint64 stamp = nextStamp();
        if (!fields.contains(kUpdatedAt))
            fields.insert(kUpdatedAt, isoTime(stamp));
        m_db->execute(QStringLiteral("INSERT OR REPLACE INTO records (collection, id, stamp, record, bytes) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {collection.name, id, stamp, compact(fields), sql::Value(bytes)});
        return true;
    }
    // In server mode the client's "updatedAt" is dropped before comparing, so a push that differs
    // only there counts as no change.
    fields.remove(kUpdatedAt);
    if (previous) {
        QJsonObject before = previous->fields;
        before.remove(kUpdatedAt);
        // An absent byte field and an empty one are not equal here, so switching between them is a
        // change. An unchanged record keeps its row and stamp.
        if (before == fields && previous->bytes == bytes)
            return false;
    }
    const qint64 stamp = nextStamp();
    // The stamp's own time overwrites "updatedAt", so the stored value always matches the stamp
    // column.
    fields.insert(kUpdatedAt, isoTime(stamp));
    m_db->execute(QStringLiteral("INSERT OR REPLACE INTO records (collection, id, stamp, record, bytes) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {collection.name, id, stamp, compact(fields), sql::Value(bytes)});
    return true;
}

int RecordStore::replace(const SyncCollection &collection, const QList<IncomingRecord> &records)
{
    // The count the lambda returns is the transaction's result.
    return m_db->transaction([&](sql::Connection &) {
        int changed = 0;
        for (const IncomingRecord &incoming : records) {
            const QString id = incoming.fields.value(QStringLiteral("id")).toString();
            // The previous row is read inside the same transaction. If the same id comes twice in
            // one list, the second write is compared with the first.
            if (write(collection, id, incoming.fields, incoming.bytes, stored(collection, id)))
                ++changed;
        }
        return changed;
    });
}

bool RecordStore::edit(const SyncCollection &collection, const QString &id, const QJsonObject &changes)
{
    std::optional<Stored> previous = stored(collection, id);
    if (!previous)
        throw RecordError(QStringLiteral("no %1 record has the id \"%2\"").arg(collection.name, id));
    // Setting "id" here lets incomingRecord's id check pass for changes that omit it, and replaces
    // any other id the changes carry.
    QJsonObject withId = changes;
    withId.insert(QStringLiteral("id"), id);
    const IncomingRecord incoming = incomingRecord(collection, withId);
    // The merge only adds or overwrites keys; a key absent from the changes keeps its stored
    // value, and none is removed.
    QJsonObject fields = previous->fields;
    if (m_stamping == Stamping::asPushed)
        fields.remove(kUpdatedAt); // the edit's own, or its stamp's time
    for (auto it = incoming.fields.begin(); it != incoming.fields.end(); ++it)
        fields.insert(it.key(), it.value());
    // The stored bytes stay unless the changes name the byte field; naming it as null clears them.
    std::optional<QByteArray> bytes = previous->bytes;
    if (!collection.bytesKey.isEmpty() && changes.contains(collection.bytesKey))
        bytes = incoming.bytes;
    return write(collection, id, std::move(fields), std::move(bytes), previous);
}

QJsonObject RecordStore::pullForm(const SyncCollection &collection, const Stored &record) const
{
    QJsonObject out = record.fields;
    // The byte field is added back only when the record has bytes, in the indexed-object shape the
    // client reads.
    if (!collection.bytesKey.isEmpty() && record.bytes)
        out.insert(collection.bytesKey, indexedBytes(*record.bytes));
    return out;
}

QJsonArray RecordStore::changedSince(const SyncCollection &collection, qint64 sinceMsecs) const
{
    QJsonArray out;
    // Strictly greater than sinceMsecs, so passing the last stamp already received returns only
    // later writes.
    m_db->forEach(
        QStringLiteral("SELECT record, bytes, stamp FROM records WHERE collection = ? AND stamp > ? "
                       "ORDER BY stamp, id"),
        {collection.name, sinceMsecs}, [&](const sql::Row &row) {
            Stored record{parseObject(row.at(0).toText()), std::nullopt, row.at(2).toInt64()};
            if (!row.at(1).isNull())
                record.bytes = row.at(1).toBlob();
            out.append(pullForm(collection, record));
        });
    return out;
}

std::optional<QJsonObject> RecordStore::record(const SyncCollection &collection, const QString &id) const
{
    const std::optional<Stored> found = stored(collection, id);
    // Absent when no row has that collection and id.
    return found ? std::optional(pullForm(collection, *found)) : std::nullopt;
}

bool RecordStore::isEmpty() const
{
    return m_db->selectValue(QStringLiteral("SELECT count(*) FROM records")).toInt64() == 0;
}

void RecordStore::saveToken(TokenKind kind, const QString &token, const QString &userId)
{
    // Keyed by hash: saving an existing token again overwrites its kind and user and resets
    // expired to 0.
    m_db->execute(
        QStringLiteral("INSERT OR REPLACE INTO tokens (hash, kind, user_id, expired) VALUES (?, ?, ?, 0)"),
        {tokenHash(token), kindName(kind), userId});
}

void RecordStore::removeToken(TokenKind kind, const QString &token)
{
    m_db->execute(QStringLiteral("DELETE FROM tokens WHERE hash = ? AND kind = ?"),
                  {tokenHash(token), kindName(kind)});
}

void RecordStore::expireAccessTokens(const std::optional<QString> &token)
{
    // With a token, only that access token is marked; without one, every access token is. Refresh
    // tokens are never touched.
    if (token)
        m_db->execute(QStringLiteral("UPDATE tokens SET expired = 1 WHERE hash = ? AND kind = 'access'"),
                      {tokenHash(*token)});
    else
        m_db->execute(QStringLiteral("UPDATE tokens SET expired = 1 WHERE kind = 'access'"));
}

std::optional<RecordStore::TokenOwner> RecordStore::tokenOwner(TokenKind kind, const QString &token) const
{
    const std::optional<sql::Row> row =
        m_db->selectOne(QStringLiteral("SELECT user_id, expired FROM tokens WHERE hash = ? AND kind = ?"),
                        {tokenHash(token), kindName(kind)});
    if (!row)
        return std::nullopt;
    // An expired row is still returned, with expired set, so callers can tell an expired token
    // from an unknown one.
    return TokenOwner{row->at(0).toText(), row->at(1).toBool()};
}

} // namespace quelmo::test
