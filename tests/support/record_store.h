#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quelmo::sql {
class Connection;
}

namespace quelmo::test {

// One synchronised collection as the server peer serves it.
struct SyncCollection
{
    QString name{};            // the path segment: "room-images"
    bool multipart = false;    // pushed as multipart form data, one file part per record with bytes
    QString bytesKey{};        // the record's byte field ("bytes", "image"); empty when none
    QStringList booleanKeys{}; // keys that a flattened multipart form sends as "true" / "false"
};

// The 17 collections, in the order of both directions.
const QList<SyncCollection> &syncCollectionTable();
QStringList syncCollections();
// Null for a name that is not a collection.
const SyncCollection *findCollection(const QString &name);

// A record or a request body that the server refuses; what() says why.
class RecordError : public std::invalid_argument
{
public:
    explicit RecordError(const QString &message);
};

// One record on its way into the store: its JSON without the byte field, and the byte field
// apart (absent: the record carries none).
struct IncomingRecord
{
    QJsonObject fields;
    std::optional<QByteArray> bytes;
};

// Splits a record in the client's JSON form into an IncomingRecord: the byte field may be a list
// of whole numbers 0..255 (as the client pushes it) or an object of them keyed by index (as the
// server sends it); null or absent gives no bytes. Throws RecordError for a record without a
// non-empty text "id" or with a byte field of another shape.
IncomingRecord incomingRecord(const SyncCollection &collection, const QJsonObject &record);
// {"0": b0, "1": b1, ...}: the shape in which the client reads byte fields.
QJsonObject indexedBytes(const QByteArray &bytes);
// UTC ISO-8601 with milliseconds and "Z", the form of every time the server writes.
QString isoTime(qint64 msecsSinceEpoch);

// The server's records: one SQLite table keyed by collection and id, holding each record's JSON
// (without its bytes), its bytes and its change stamp, plus the hashes of the issued tokens.
//
// Change stamps are the server's clock in milliseconds since the epoch, made strictly increasing
// over the whole store (a stamp never repeats, even with a clock that stands still or goes back
// across a restart). How a write is stamped (Stamping):
//   - server (the default): a stored record's "updatedAt" is always its change stamp; the
//     "updatedAt" a client sends is not kept. A write that leaves a record as it was (fields and
//     bytes) is no change: it keeps its stamp, so a repeated push never shows up in later pulls;
//   - asPushed: a record is stored exactly as it came, its "updatedAt" included (an edit() without
//     one gets its stamp's time), and every write is stamped anew, a repeated push too.
//
// Synchronous; use it on one thread.
class RecordStore final
{
public:
    // ":memory:" keeps everything in memory. Throws sql::Error when the file cannot be opened.
    explicit RecordStore(const QString &filePath);
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    void setClock(std::function<QDateTime()> now);
    QDateTime now() const { return m_now(); }

    enum class Stamping { server, asPushed };
    void setStamping(Stamping stamping) { m_stamping = stamping; }

    // Replaces each record by id (inserting new ones), in one transaction: the whole list or
    // nothing. Returns how many records changed.
    int replace(const SyncCollection &collection, const QList<IncomingRecord> &records);
    // Merges `changes` (byte field included, in the client's JSON form) into the stored record
    // with that id. Returns whether it changed. Throws RecordError when there is no such record.
    bool edit(const SyncCollection &collection, const QString &id, const QJsonObject &changes);

    // The records stamped strictly after `sinceMsecs`, in stamp order, in the form a pull sends
    // them (byte field as indexedBytes()).
    QJsonArray changedSince(const SyncCollection &collection, qint64 sinceMsecs) const;
    std::optional<QJsonObject> record(const SyncCollection &collection, const QString &id) const;
    bool isEmpty() const;

    // Issued tokens, kept as SHA-256 hashes so that the file never holds a usable token.
    enum class TokenKind { access, refresh };
    void saveToken(TokenKind kind, const QString &token, const QString &userId);
    void removeToken(TokenKind kind, const QString &token);
    void expireAccessTokens(const std::optional<QString> &token = std::nullopt);
    struct TokenOwner
    {
        QString userId;
        bool expired = false;
    };
    std::optional<TokenOwner> tokenOwner(TokenKind kind, const QString &token) const;

private:
    struct Stored;
    std::optional<Stored> stored(const SyncCollection &collection, const QString &id) const;
    bool write(const SyncCollection &collection, const QString &id, QJsonObject fields,
               std::optional<QByteArray> bytes, const std::optional<Stored> &previous);
    QJsonObject pullForm(const SyncCollection &collection, const Stored &record) const;
    qint64 nextStamp();

    std::unique_ptr<sql::Connection> m_db;
    std::function<QDateTime()> m_now;
    qint64 m_lastStamp = 0;
    Stamping m_stamping = Stamping::server;
};

} // namespace quelmo::test
