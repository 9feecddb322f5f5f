#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "support/record_store.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quelmo::test {

// One request as the server received it.
struct ReceivedRequest
{
    QByteArray method;
    QString fullPath;                         // as it arrived: "/api/auth/login"
    QString path;                             // below the base path: "auth/login"; empty when outside it
    QList<std::pair<QString, QString>> query; // decoded
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray &name) const; // any case
    std::optional<QString> queryValue(const QString &key) const;
    QJsonValue json() const; // the body as JSON; undefined when it is not
};

// One part of a multipart/form-data body.
struct ReceivedPart
{
    QString name;
    QString fileName; // empty for a text field
    QByteArray contentType;
    QByteArray bytes;
};

// The parts of a multipart/form-data request, in order. Throws std::runtime_error when the body is
// not such a form.
QList<ReceivedPart> parseMultipart(const ReceivedRequest &request);

struct LoopbackAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // The "Date" header: empty until the answer is written, which stamps it with the server's
    // clock (a replayed answer keeps the one it first went out with, as a cache would).
    QByteArray date = {};

    // An empty body for a null or undefined value.
    static LoopbackAnswer json(const QJsonValue &value, int status = 200);
    // {"message": code}, the way the server reports a refusal.
    static LoopbackAnswer error(int status, const QString &code);
};

// A fault for the requests to one path, counted from the moment it is added.
struct LoopbackFault
{
    int skip = 0;   // let this many requests pass first
    int times = 1;  // then apply to this many (0: to every later one)
    int status = 0; // answer this status with `body` (none when null) instead of serving (0: serve)
    QJsonValue body = {};
    bool drop = false;                  // close the connection without an answer
    std::chrono::milliseconds delay{0}; // wait this long before answering
    // Serve the request before the fault: its effects happen (a push is stored) although the
    // client gets the status, the dropped connection or the late answer instead. Without it a
    // faulted request has no effect, and a delayed one is served when its answer is due (not at
    // all when the client has given up by then).
    bool serve = false;
    // Serve the request but answer it with the answer that the previous request to this path got
    // (status and body): a stale, repeated answer, such as a pull's answer replayed for the next
    // pull. With no earlier answer the request gets its own.
    bool replay = false;
    // Answer without a "Date" header.
    bool undated = false;
    // Answer 200 with a body that the server streams itself instead of serving (the request has
    // no effect): the opening of a pull answer followed by records without end (endless); that
    // opening followed by one blank every `trickleInterval`, without end (trickle); or a whole
    // answer of exactly `streamBytes` bytes announced in Content-Length ({"result":[],"pad":"..."},
    // sized). The server writes more only as the connection takes it, and stops when the client
    // closes the connection; streamsOpen() counts the streams still going. A sized answer holds
    // `streamRecords` under "result", and with `paceBytes` it goes out at that many bytes every
    // `trickleInterval`: slowly but steadily.
    enum class Stream { none, endless, trickle, sized };
    Stream stream = Stream::none;
    qint64 streamBytes = 0;
    std::chrono::milliseconds trickleInterval{200};
    QJsonArray streamRecords = {};
    qint64 paceBytes = 0;

    // Answers `status` with {"message": code}, once.
    static LoopbackFault refusal(int status, const QString &code);
};

// A user record as the server sends it with a sign-in: every key of the server form (the
// picture's "bytes" as an object of byte values, the bcrypt "password" hash, UTC ISO-8601 times)
// and the nested "hotel" object the server adds, which the application ignores.
QJsonObject serverUserRecord(const QString &id, const QString &email,
                             const QString &hotelId = QStringLiteral("h1"));

// The REST server peer for tests: a QHttpServer on 127.0.0.1 and a free port, serving under a base
// path ("/api/" unless told otherwise) so that a client which drops the base path is caught.
//
// Built in: "auth/login" (POST {"email", "password"}, checked with bcrypt against the users added;
// answers {"user", "accessToken", "refreshToken"}, or 401 "INVALID_EMAIL_OR_PASSWORD") and
// "auth/refresh" (GET with "authorization: Bearer <refresh token>"; answers a new pair and retires
// the refresh token used, or 401 "UNAUTHORIZED_ACCESS"). Routes added with Access::signedIn need
// "authorization: Bearer <access token>": a missing or unknown token gets 401
// "UNAUTHORIZED_ACCESS", an expired one 401 "token_expired". Every request is recorded, whatever
// becomes of it. Runs on the thread that made it, served by that thread's event loop.
//
// The synchronised collections (syncCollections() in support/record_store.h), all signedIn:
// - GET "<collection>/sync?since=<ISO-8601 time>" answers {"result": [...]}: the records whose
//   change stamp is strictly after "since" (absent: all of them), oldest change first, soft-deleted
//   ones included. Byte fields ("bytes" of hotels and users, "image" of room images) go out as
//   {"0": b0, "1": b1, ...}. Users carry their "password" hash, which the application's offline
//   sign-in needs. A "since" that is no time answers 400 "INVALID_SINCE".
// - POST "<collection>/createSync" takes a JSON list of records, or for hotels, users and room
//   images multipart form data (see decodePush() in support/sync_routes.h), and replaces each
//   record by its "id". Answers {"message": "success", "received": n, "changed": m}, or 400
//   "INVALID_RECORDS" (with "detail") and stores nothing.
// How records are stamped is the server's own rule (RecordStore::Stamping): by default a stored
// record's "updatedAt" is its change stamp and a repeated push changes nothing; setStamping(
// Stamping::asPushed) keeps records exactly as pushed, "updatedAt" included, and stamps every
// write. Either way "since" is answered by the change stamp, which the client never sees.
// Every answer carries a "Date" header from the server's clock (setClock()).
// The records, and the hashes of the tokens issued, live in a SQLite file of the server's own
// (useDataFile()), in memory unless told otherwise. "auth/login" also signs in the live, active
// users of the users collection whose "password" hash matches; its answer's "user" leaves the hash
// out.
class LoopbackServer final
{
public:
    enum class Access { open, signedIn };
    // Serves one request; `userId` is the signed-in user's id on signedIn routes, else empty.
    using Route = std::function<LoopbackAnswer(const ReceivedRequest &request, const QString &userId)>;

    struct TokenPair
    {
        QString accessToken;
        QString refreshToken;
    };

    explicit LoopbackServer(QString basePath = QStringLiteral("/api/"));
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Listens on 127.0.0.1 and the given port (0: a free one); false when it cannot.
    bool start(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/api/"

    // A route below the base path ("rooms/sync"); a leading "/" is ignored.
    void addRoute(const QByteArray &method, const QString &path, Access access, Route route);

    // A user who can sign in; the record (the user in the server's JSON form) must hold "id" and
    // "email", and is what the sign-in answers under "user".
    void addUser(const QJsonObject &record, const QString &password);
    TokenPair issueTokens(const QString &userId);
    // The next request with that access token (or with any token issued so far) gets
    // 401 "token_expired".
    void expireAccessToken(const QString &token);
    void expireAccessTokens();
    int refreshCount() const; // successful refreshes

    QList<ReceivedRequest> requests() const;
    QList<ReceivedRequest> requestsTo(const QString &path) const;
    void clearRequests();

    void addFault(const QString &path, LoopbackFault fault);
    void clearFaults();
    // The streamed answers (LoopbackFault::stream) still being written.
    int streamsOpen() const;
    // The bytes of those answers' bodies written so far, in all.
    qint64 streamedBytes() const;

    // Keeps the records and tokens in this SQLite file (made when missing) from now on, instead of
    // in memory: call it before start() and before anything is stored. A server made later on the same file
    // has the same records, and the access and refresh tokens issued before stay valid. Throws sql::Error
    // when the file cannot be opened.
    void useDataFile(const QString &path);
    // The clock that stamps changes and dates answers (the system's UTC time unless told
    // otherwise). Stamps stay strictly increasing whatever it says.
    void setClock(std::function<QDateTime()> now);
    void setStamping(RecordStore::Stamping stamping);

    // Changes made on the server's side, as another machine's pushes would make them. putRecords
    // replaces records by id like a push; byte fields may be lists or index-keyed objects.
    // editRecord merges `changes` into the stored record. Both stamp what changed and return how
    // many records (or whether the record) changed. They throw std::invalid_argument for an
    // unknown collection, a record without a text "id", bad bytes, or (editRecord) no such record.
    int putRecords(const QString &collection, const QJsonArray &records);
    bool editRecord(const QString &collection, const QString &id, const QJsonObject &changes);
    // The stored records in the form a pull sends them, oldest change first; one of them by id.
    QJsonArray records(const QString &collection) const;
    std::optional<QJsonObject> record(const QString &collection, const QString &id) const;
    // No record in any collection.
    bool hasNoRecords() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quelmo::test
