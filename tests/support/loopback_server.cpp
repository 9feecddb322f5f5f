/*
 * An in-process HTTP server for tests that listens on the local host and answers below a base
 * path. QHttpServer hands every request to Private::handle, which records it, looks up any fault
 * registered for its path, and then drops the connection, streams a long answer through
 * AnswerStream, or answers through the route table keyed by "METHOD path", either at once or after
 * a delay. Login and refresh issue random token pairs, kept in memory and saved in a RecordStore
 * that is opened in memory on first use or on a data file, so a later server on the same file
 * accepts them. Each collection of the sync table gets a signed-in pull route and push route
 * served from that store.
 */
#include "support/loopback_server.h"

#include "platform/crypto/bcrypt.h"
#include "platform/net/http_request.h"
#include "support/record_store.h"
#include "support/sync_routes.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <variant>

namespace quelmo::test {
namespace {

// Strips every leading slash, so "/auth/login", "//auth/login" and "auth/login" give one key;
// inner and trailing slashes stay, and an empty path stays empty.
QString normalisedPath(const QString &path)
{
    QString out = path;
    while (out.startsWith(QLatin1Char('/')))
        out.remove(0, 1);
    return out;
}

// Sixteen random bytes from the global generator, hex-encoded into 32 characters after the kind
// and a dash, as in "access-" followed by 32 hex digits.
QString randomToken(const char *kind)
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return QString::fromLatin1(kind) + QLatin1Char('-') +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

// The anchor on the start or a semicolon keeps name="..." from matching inside filename="...";
// only quoted values are read, and an absent parameter gives an empty string.
QString dispositionParameter(const QByteArray &disposition, const char *name)
{
    const QRegularExpression pattern(
        QStringLiteral(R"re((?:^|;)\s*%1="([^"]*)")re").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1) : QString();
}

// One answer of LoopbackFault::stream, written on the connection as it drains; `open` counts the
// streams still going. It ends (and deletes itself) when the client closes the connection or, for
// a sized answer, once the whole answer has gone out.
class AnswerStream final : public QObject
{
public:
    // Counts itself in `open` at once; end() takes it off again exactly once.
    AnswerStream(std::shared_ptr<QHttpServerResponder> responder, const LoopbackFault &fault, int &open,
                 qint64 &streamed, QObject *parent)
        : QObject(parent)
        , m_responder(std::move(responder))
        , m_socket(m_responder->socket())
        , m_fault(fault)
        , m_open(open)
        , m_streamed(streamed)
    {
        ++m_open;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        QByteArray opening = pullOpening;
        // A sized answer is a valid JSON object whose "pad" string fills the body up to
        // Content-Length. With streamBytes 1000 and records [], the opening {"result":[],"pad":"
        // is 20 bytes and the closing is 2, so m_left is 978 bytes of padding.
        if (m_fault.stream == LoopbackFault::Stream::sized) {
            const QByteArray records = QJsonDocument(m_fault.streamRecords).toJson(QJsonDocument::Compact);
            opening = R"({"result":)" + records + R"(,"pad":")";
            head += "Content-Length: " + QByteArray::number(m_fault.streamBytes) + "\r\n";
            m_left = m_fault.streamBytes - qint64(opening.size() + sizedClosing.size());
        }
        // The other kinds send no length: their body ends only when the connection closes.
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        m_socket->write(opening);
        // Any of the three can fire, and more than one may; end() ignores every call after the
        // first.
        connect(m_socket, &QTcpSocket::disconnected, this, &AnswerStream::end);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &AnswerStream::end);
        connect(m_socket, &QObject::destroyed, this, &AnswerStream::end);
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            end(); // the client gave up before the answer began
            return;
        }
        // A trickle writes one space per tick and never completes the body, keeping the connection
        // busy without finishing the answer.
        if (m_fault.stream == LoopbackFault::Stream::trickle) {
            connect(&m_timer, &QTimer::timeout, this, [this] {
                if (m_socket)
                    m_socket->write(" ");
            });
            m_timer.start(m_fault.trickleInterval);
            return;
        }
        // A paced answer refills on the timer, one step per tick, instead of whenever the socket
        // drains.
        if (m_fault.paceBytes > 0) {
            connect(&m_timer, &QTimer::timeout, this, [this] { refill(); });
            m_timer.start(m_fault.trickleInterval);
            return;
        }
        // Otherwise each drain of the socket triggers another refill; the direct call puts the
        // first bytes out.
        connect(m_socket, &QTcpSocket::bytesWritten, this, &AnswerStream::refill);
        refill();
    }

private:
    static constexpr qint64 chunk = 256 * 1024;
    static constexpr qint64 queued = 1024 * 1024; // at most this much waits in the socket
    static inline const QByteArray pullOpening = R"({"result":[)";
    static inline const QByteArray sizedClosing = R"("})";

    // Writes the next part of the body; calls after end() or after the socket is gone do nothing.
    void refill()
    {
        if (m_ended || !m_socket)
            return;
        // A paced answer writes one step per tick, the others as much as the connection takes.
        const qint64 step = m_fault.paceBytes > 0 ? m_fault.paceBytes : chunk;
        // The first pass always runs while the queue is under the limit; unpaced answers keep
        // going. With nothing queued and 256 KiB steps, four writes bring the queue to 1 MiB and
        // the loop stops until bytesWritten fires again.
        for (bool first = true; m_socket->bytesToWrite() < queued && (first || m_fault.paceBytes == 0);
             first = false) {
            // An endless answer writes 16384 copies of a 17-byte record per pass and never closes
            // the array, so it only stops when the client disconnects; it ignores m_left and the
            // step size.
            if (m_fault.stream == LoopbackFault::Stream::endless) {
                static const QByteArray records = QByteArray(R"({"id":"endless"},)").repeated(chunk / 16);
                m_streamed += m_socket->write(records);
                continue;
            }
            // The padding is all out: the closing goes after it, and the connection closes once
            // the queued bytes are sent.
            if (m_left <= 0) {
                m_socket->write(sizedClosing);
                m_socket->disconnectFromHost(); // once what is queued has gone out
                end();
                return;
            }
            // The last step may be shorter than the others so the body matches Content-Length
            // exactly.
            const qint64 size = std::min(m_left, step);
            m_streamed += m_socket->write(QByteArray(size, 'x'));
            m_left -= size;
        }
    }

    // Deferred deletion, because end() is usually reached from a signal of the socket or the timer
    // while it is still being delivered.
    void end()
    {
        if (std::exchange(m_ended, true))
            return;
        --m_open;
        m_timer.stop();
        deleteLater();
    }

    // Holding the responder keeps the request's connection alive while the stream writes on its
    // socket.
    std::shared_ptr<QHttpServerResponder> m_responder; // kept until the answer is over
    // Turns null when the socket is deleted, which refill and the trickle tick check before
    // writing.
    QPointer<QTcpSocket> m_socket;
    LoopbackFault m_fault;
    // These two refer to the server's counters; the stream's parent is the server's context
    // object, so it is deleted with the server.
    int &m_open;
    qint64 &m_streamed;
    qint64 m_left = 0;
    QTimer m_timer;
    bool m_ended = false;
};

} // namespace

// Names compare case-insensitively and the first match wins; later headers of the same name are
// not seen.
std::optional<QByteArray> ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Keys compare exactly, and the first of repeated keys wins.
std::optional<QString> ReceivedRequest::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query)
        if (name == key)
            return value;
    return std::nullopt;
}

// Text that fails to parse gives Undefined; a parsed document that is not an array is returned as
// its object, which is empty when it holds neither.
QJsonValue ReceivedRequest::json() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Reads the boundary after "boundary=" in the content type, without its quotes, then walks the
// body part by part: delimiter, CRLF, header lines up to a blank line, then the content up to CRLF
// and the next delimiter. For "--b\r\n<headers>\r\n\r\nhi\r\n--b--" the one part's bytes are "hi".
// Any departure from this layout throws.
QList<ReceivedPart> parseMultipart(const ReceivedRequest &request)
{
    const QByteArray contentType = request.header("content-type").value_or(QByteArray());
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        throw std::runtime_error("not a multipart/form-data request");
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);

    const QByteArray &body = request.body;
    const QByteArray delimiter = "--" + boundary;
    if (!body.startsWith(delimiter))
        throw std::runtime_error("multipart body does not open with its boundary");
    QList<ReceivedPart> parts;
    qsizetype pos = delimiter.size();
    // "--" right after a delimiter closes the body; a body that just stops yields neither "--" nor
    // CRLF and throws.
    while (body.mid(pos, 2) != "--") {
        if (body.mid(pos, 2) != "\r\n")
            throw std::runtime_error("malformed multipart delimiter");
        pos += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // The header block must end before the next delimiter, or the part would take headers from
        // the one after it.
        if (next < 0 || headerEnd < 0 || headerEnd > next)
            throw std::runtime_error("malformed multipart part");
        ReceivedPart part;
        // Splitting on '\n' and trimming also drops the '\r' of each line; header names are
        // lowercased before they are compared.
        for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionParameter(value, "name");
                part.fileName = dispositionParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // The CRLF in front of the next delimiter belongs to the delimiter, not to the content.
        part.bytes = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.append(part);
        // Moves past that CRLF and the delimiter to the "--" or CRLF that follows it.
        pos = next + 2 + delimiter.size();
    }
    return parts;
}

// Null and Undefined give an empty body; any value that is not an array is written as its object,
// so a string or number becomes {}.
LoopbackAnswer LoopbackAnswer::json(const QJsonValue &value, int status)
{
    if (value.isNull() || value.isUndefined())
        return LoopbackAnswer{status, {}};
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return LoopbackAnswer{status, document.toJson(QJsonDocument::Compact)};
}

LoopbackAnswer LoopbackAnswer::error(int status, const QString &code)
{
    return json(QJsonObject{{QStringLiteral("message"), code}}, status);
}

// A non-zero status makes answer() return this body without consulting any route.
LoopbackFault LoopbackFault::refusal(int status, const QString &code)
{
    return LoopbackFault{.status = status, .body = QJsonObject{{QStringLiteral("message"), code}}};
}

// A user record in the server's shape, carrying a password hash and fields beyond the user itself,
// so tests can check what the client keeps of it.
QJsonObject serverUserRecord(const QString &id, const QString &email, const QString &hotelId)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), QStringLiteral("Awa Ndiaye")},
        {QStringLiteral("role"), QStringLiteral("reception")},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), QStringLiteral("+221 77 000 00 00")},
        {QStringLiteral("picture"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("bytes"), QJsonObject{{QStringLiteral("0"), 137}, {QStringLiteral("1"), 80}}},
        {QStringLiteral("password"), QStringLiteral("$2a$04$serverSideHashThatTheClientMustNotKeepxx")},
        {QStringLiteral("isActive"), true},
        {QStringLiteral("hotelId"), hotelId},
        {QStringLiteral("createdAt"), QStringLiteral("2026-01-05T08:30:00.000Z")},
        {QStringLiteral("updatedAt"), QStringLiteral("2026-02-01T10:00:00.000Z")},
        {QStringLiteral("deletedAt"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("hotel"), QJsonObject{{QStringLiteral("id"), hotelId},
                                              {QStringLiteral("name"), QStringLiteral("Hôtel Teranga")}}},
    };
}

// ---------------------------------------------------------------------------------------------

struct LoopbackServer::Private
{
    // Pairs a handler with whether it needs a valid access token.
    struct RouteEntry
    {
        Access access;
        Route route;
    };
    struct User
    {
        QJsonObject record;
        QString passwordHash;
    };
    // An expired token still names its user but makes signed-in routes answer 401 "token_expired".
    struct AccessToken
    {
        QString userId;
        bool expired = false;
    };
    // `seen` counts requests to the path that reached this entry, `applied` those it acted on;
    // skip and times are measured against them.
    struct ActiveFault
    {
        QString path;
        LoopbackFault fault;
        int seen = 0;
        int applied = 0;
    };

    // Always starts and ends with a slash, set by the constructor.
    QString basePath;
    QHttpServer server;
    // Parent of delayed replies and streams, so none outlives the server.
    QObject context;
    quint16 port = 0;
    QHash<QString, RouteEntry> routes; // "<METHOD> <path>"
    // The users, tokens and records live in memory for now; the collections' records will be kept
    // in a SQLite file of the server's own.
    QHash<QString, User> usersByEmail;
    QHash<QString, AccessToken> accessTokens;
    QHash<QString, QString> refreshTokens; // token -> user id
    int refreshes = 0;
    // Every request in arrival order, including those later dropped or faulted.
    QList<ReceivedRequest> received;
    QList<ActiveFault> faults;
    int openStreams = 0;
    qint64 streamedBytes = 0;
    // The answer last sent on each path, which a replaying fault sends again.
    QHash<QString, LoopbackAnswer> lastAnswers; // by path, for replayed answers
    std::unique_ptr<RecordStore> store;         // made in memory on first use
    std::function<QDateTime()> clock;           // the store's clock when set
    RecordStore::Stamping stamping = RecordStore::Stamping::server;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }

    // Opens an in-memory store on first use, so even reading or configuring through this creates
    // one.
    RecordStore &records()
    {
        if (!store)
            openStore(QStringLiteral(":memory:"));
        return *store;
    }

    // Replaces any store already open, reapplying the clock and stamping chosen so far.
    void openStore(const QString &path)
    {
        store = std::make_unique<RecordStore>(path);
        if (clock)
            store->setClock(clock);
        store->setStamping(stamping);
    }

    // An unknown collection name throws RecordError rather than returning nothing.
    static const SyncCollection &collectionNamed(const QString &name)
    {
        const SyncCollection *collection = findCollection(name);
        if (!collection)
            throw RecordError(QStringLiteral("\"%1\" is not a collection").arg(name));
        return *collection;
    }

    // A live, active user of the users collection with that e-mail and password, or nothing.
    std::optional<QJsonObject> storedUser(const QString &email, const QString &password)
    {
        const SyncCollection &users = collectionNamed(QStringLiteral("users"));
        for (const QJsonValue &value : records().changedSince(users, 0)) {
            QJsonObject user = value.toObject();
            const QJsonValue deletedAt = user.value(QStringLiteral("deletedAt"));
            if (user.value(QStringLiteral("email")).toString() != email ||
                !(deletedAt.isNull() || deletedAt.isUndefined()) ||
                user.value(QStringLiteral("isActive")) == QJsonValue(false))
                continue;
            if (!crypto::bcryptVerify(password, user.take(QStringLiteral("password")).toString()))
                continue;
            return user;
        }
        return std::nullopt;
    }

    // ("post", "/auth/login") gives "POST auth/login", the same key however the path was written.
    static QString routeKey(const QByteArray &method, const QString &path)
    {
        return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + normalisedPath(path);
    }

    // The first entry for the path that still applies wins, and entries after it are not counted.
    // With skip 1 and times 2, the first request passes, the second and third are faulted, and
    // from the fourth on the entry is passed over; times 0 means no limit.
    std::optional<LoopbackFault> faultFor(const QString &path)
    {
        for (ActiveFault &active : faults) {
            if (active.path != path)
                continue;
            ++active.seen;
            if (active.seen <= active.fault.skip)
                continue;
            if (active.fault.times != 0 && active.applied >= active.fault.times)
                continue;
            ++active.applied;
            return active.fault;
        }
        return std::nullopt;
    }

    // The access token's user, or the refusal to answer.
    std::variant<QString, LoopbackAnswer> signedInUser(const ReceivedRequest &request) const
    {
        const QByteArray authorization = request.header("authorization").value_or(QByteArray());
        const auto it = authorization.startsWith("Bearer ")
                            ? accessTokens.constFind(QString::fromUtf8(authorization.mid(7)))
                            : accessTokens.constEnd();
        if (it == accessTokens.constEnd())
            return persistedAccessUser(authorization);
        if (it->expired)
            return LoopbackAnswer::error(401, QStringLiteral("token_expired"));
        return it->userId;
    }

    // A token issued by an earlier server on the same data file.
    std::variant<QString, LoopbackAnswer> persistedAccessUser(const QByteArray &authorization) const
    {
        const std::optional<RecordStore::TokenOwner> owner =
            store && authorization.startsWith("Bearer ")
                ? store->tokenOwner(RecordStore::TokenKind::access, QString::fromUtf8(authorization.mid(7)))
                : std::nullopt;
        if (!owner)
            return LoopbackAnswer::error(401, QStringLiteral("UNAUTHORIZED_ACCESS"));
        if (owner->expired)
            return LoopbackAnswer::error(401, QStringLiteral("token_expired"));
        return owner->userId;
    }

    // Open routes get an empty user id; signed-in routes get the token's user or return the
    // refusal unchanged.
    LoopbackAnswer serve(const ReceivedRequest &request)
    {
        const auto it = routes.constFind(routeKey(request.method, request.path));
        if (it == routes.constEnd())
            return LoopbackAnswer::error(404, QStringLiteral("NOT_FOUND"));
        QString userId;
        if (it->access == Access::signedIn) {
            auto user = signedInUser(request);
            if (auto *refusal = std::get_if<LoopbackAnswer>(&user))
                return *refusal;
            userId = std::get<QString>(user);
        }
        return it->route(request, userId);
    }

    // An empty path means the request fell outside the base path, so it is 404 before any fault or
    // route.
    LoopbackAnswer answer(const ReceivedRequest &request, const std::optional<LoopbackFault> &fault)
    {
        if (request.path.isEmpty())
            return LoopbackAnswer::error(404, QStringLiteral("NOT_FOUND"));
        if (fault && fault->status != 0)
            return LoopbackAnswer::json(fault->body, fault->status);
        return serve(request);
    }

    void handle(const QHttpServerRequest &incoming, QHttpServerResponder &&responder)
    {
        ReceivedRequest request;
        // Qt's enum key is turned into the wire form, for example "Get" into "GET".
        request.method =
            QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(incoming.method())))
                .toUpper();
        request.fullPath = incoming.url().path();
        if (request.fullPath.startsWith(basePath))
            request.path = request.fullPath.mid(basePath.size());
        for (const auto &[key, value] : incoming.query().queryItems(QUrl::FullyDecoded))
            request.query.append({key, value});
        for (const auto &[key, value] : incoming.headers())
            request.headers.append({key, value});
        request.body = incoming.body();
        // Recorded before any fault acts, so dropped and streamed requests are still counted.
        received.append(request);

        // Called once per request, so each request takes one turn of the fault counters.
        const std::optional<LoopbackFault> fault = faultFor(request.path);
        std::optional<LoopbackAnswer> served;
        // Serving now runs the route as the request arrives, so its effects on the store happen
        // before any delay or drop.
        if (fault && (fault->serve || fault->replay))
            served = answer(request, std::nullopt);
        // The connection is cut with no answer, even where the route already ran.
        if (fault && fault->drop) {
            responder.socket()->abort();
            return;
        }
        // The stream takes over the responder and the counters; no ordinary reply is written.
        if (fault && fault->stream != LoopbackFault::Stream::none) {
            new AnswerStream(std::make_shared<QHttpServerResponder>(std::move(responder)), *fault,
                             openStreams, streamedBytes, &context);
            return;
        }
        // Shared so the reply closure, which may run later from a timer, still owns the responder.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        const QPointer<QTcpSocket> socket = held->socket();
        auto reply = [this, held, socket, request, fault, served] {
            // The client may have given up (a time-out) and closed the connection meanwhile.
            if (!socket)
                return;
            // An answer served at arrival is sent unless the fault sets a status; otherwise the
            // answer is built now, after any delay.
            LoopbackAnswer out = served && !(fault && fault->status != 0) ? *served : answer(request, fault);
            // A replay sends the previous answer to the path instead of the fresh one; the first
            // request to the path has none to repeat.
            if (fault && fault->replay && lastAnswers.contains(request.path))
                out = lastAnswers.value(request.path);
            // Every answer carries a Date from the server's clock unless the fault asks for none.
            if (out.date.isEmpty() && !(fault && fault->undated))
                out.date = net::formatHttpDate(now());
            // The answer actually sent becomes the one a later replay repeats.
            lastAnswers.insert(request.path, out);
            const auto status = QHttpServerResponder::StatusCode(out.status);
            if (out.date.isEmpty())
                held->write(out.body, {{"Content-Type", out.contentType}}, status);
            else
                held->write(out.body, {{"Content-Type", out.contentType}, {"Date", out.date}}, status);
        };
        // A delayed reply is parented to the context object, so it is never sent if the server is
        // gone first.
        if (fault && fault->delay.count() > 0)
            QTimer::singleShot(fault->delay, &context, reply);
        else
            reply();
    }

    // Users added with addUser are checked first; a miss or a wrong password falls back to the
    // users collection in the store.
    LoopbackAnswer login(const ReceivedRequest &request)
    {
        const QJsonObject body = request.json().toObject();
        const auto user = usersByEmail.constFind(body.value(QStringLiteral("email")).toString());
        if (user == usersByEmail.constEnd() ||
            !crypto::bcryptVerify(body.value(QStringLiteral("password")).toString(), user->passwordHash))
            return loginStoredUser(body);
        const TokenPair pair = issue(user->record.value(QStringLiteral("id")).toString());
        return LoopbackAnswer::json(QJsonObject{{QStringLiteral("user"), user->record},
                                                {QStringLiteral("accessToken"), pair.accessToken},
                                                {QStringLiteral("refreshToken"), pair.refreshToken}});
    }

    LoopbackAnswer loginStoredUser(const QJsonObject &body)
    {
        const std::optional<QJsonObject> user = storedUser(body.value(QStringLiteral("email")).toString(),
                                                           body.value(QStringLiteral("password")).toString());
        if (!user)
            return LoopbackAnswer::error(401, QStringLiteral("INVALID_EMAIL_OR_PASSWORD"));
        const TokenPair pair = issue(user->value(QStringLiteral("id")).toString());
        return LoopbackAnswer::json(QJsonObject{{QStringLiteral("user"), *user},
                                                {QStringLiteral("accessToken"), pair.accessToken},
                                                {QStringLiteral("refreshToken"), pair.refreshToken}});
    }

    // Refresh tokens are single-use: the token presented is removed from memory and store, and a
    // new pair replaces it. A token saved by an earlier server on the same data file is adopted
    // first so it can be used once too.
    LoopbackAnswer refresh(const ReceivedRequest &request)
    {
        const QByteArray authorization = request.header("authorization").value_or(QByteArray());
        const QString token = QString::fromUtf8(authorization.mid(7));
        adoptPersistedRefreshToken(token);
        // Both checks run after adoption, so a missing "Bearer " prefix still answers 401 even
        // though the token was looked up.
        if (!authorization.startsWith("Bearer ") || !refreshTokens.contains(token))
            return LoopbackAnswer::error(401, QStringLiteral("UNAUTHORIZED_ACCESS"));
        const QString userId = refreshTokens.take(token);
        records().removeToken(RecordStore::TokenKind::refresh, token);
        const TokenPair pair = issue(userId);
        ++refreshes;
        return LoopbackAnswer::json(QJsonObject{{QStringLiteral("accessToken"), pair.accessToken},
                                                {QStringLiteral("refreshToken"), pair.refreshToken}});
    }

    // Saving the pair in the store opens an in-memory store if none is open yet.
    TokenPair issue(const QString &userId)
    {
        TokenPair pair{randomToken("access"), randomToken("refresh")};
        accessTokens.insert(pair.accessToken, AccessToken{userId});
        refreshTokens.insert(pair.refreshToken, userId);
        records().saveToken(RecordStore::TokenKind::access, pair.accessToken, userId);
        records().saveToken(RecordStore::TokenKind::refresh, pair.refreshToken, userId);
        return pair;
    }

    // A refresh token issued by an earlier server on the same data file.
    void adoptPersistedRefreshToken(const QString &token)
    {
        // Nothing is adopted while no store has been opened.
        if (refreshTokens.contains(token) || !store)
            return;
        if (const auto owner = store->tokenOwner(RecordStore::TokenKind::refresh, token))
            refreshTokens.insert(token, owner->userId);
    }
};

// "api" becomes "/api/", so every route key and request path is relative to a base with both
// slashes.
LoopbackServer::LoopbackServer(QString basePath)
    : d(std::make_unique<Private>())
{
    if (!basePath.startsWith(QLatin1Char('/')))
        basePath.prepend(QLatin1Char('/'));
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath.append(QLatin1Char('/'));
    d->basePath = basePath;
    // No route of QHttpServer's own: every request comes here and is routed below the base path.
    d->server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        d->handle(request, std::move(responder));
    });
    addRoute("POST", QStringLiteral("auth/login"), Access::open,
             [this](const ReceivedRequest &request, const QString &) { return d->login(request); });
    addRoute("GET", QStringLiteral("auth/refresh"), Access::open,
             [this](const ReceivedRequest &request, const QString &) { return d->refresh(request); });
    // Each collection gets a pull route "<name>/sync" and a push route "<name>/createSync", both
    // signed in and served from the store.
    for (const SyncCollection &collection : syncCollectionTable()) {
        addRoute("GET", collection.name + QStringLiteral("/sync"), Access::signedIn,
                 [this, &collection](const ReceivedRequest &request, const QString &) {
                     return pullAnswer(d->records(), collection, request);
                 });
        addRoute("POST", collection.name + QStringLiteral("/createSync"), Access::signedIn,
                 [this, &collection](const ReceivedRequest &request, const QString &) {
                     return pushAnswer(d->records(), collection, request);
                 });
    }
}

LoopbackServer::~LoopbackServer() = default;

// listen() gives the bound port or 0 on failure, so a zero port also means not started.
bool LoopbackServer::start(quint16 port)
{
    d->port = d->server.listen(QHostAddress::LocalHost, port);
    return d->port != 0;
}

quint16 LoopbackServer::port() const
{
    return d->port;
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(d->basePath);
}

void LoopbackServer::addRoute(const QByteArray &method, const QString &path, Access access, Route route)
{
    d->routes.insert(Private::routeKey(method, path), Private::RouteEntry{access, std::move(route)});
}

// A second user with the same e-mail replaces the first.
void LoopbackServer::addUser(const QJsonObject &record, const QString &password)
{
    // The lowest cost: the server peer checks passwords for real, but tests should not wait on it.
    d->usersByEmail.insert(record.value(QStringLiteral("email")).toString(),
                           Private::User{record, crypto::bcryptHash(password, 4)});
}

LoopbackServer::TokenPair LoopbackServer::issueTokens(const QString &userId)
{
    return d->issue(userId);
}

// Marks the token expired both in memory and in the store, so a later server on the same data file
// refuses it too.
void LoopbackServer::expireAccessToken(const QString &token)
{
    const auto it = d->accessTokens.find(token);
    if (it != d->accessTokens.end())
        it->expired = true;
    d->records().expireAccessTokens(token);
}

void LoopbackServer::expireAccessTokens()
{
    for (Private::AccessToken &token : d->accessTokens)
        token.expired = true;
    d->records().expireAccessTokens();
}

int LoopbackServer::refreshCount() const
{
    return d->refreshes;
}

QList<ReceivedRequest> LoopbackServer::requests() const
{
    return d->received;
}

// Compares against the path below the base, so "/auth/login" and "auth/login" both match.
QList<ReceivedRequest> LoopbackServer::requestsTo(const QString &path) const
{
    const QString wanted = normalisedPath(path);
    QList<ReceivedRequest> out;
    for (const ReceivedRequest &request : d->received)
        if (request.path == wanted)
            out.append(request);
    return out;
}

void LoopbackServer::clearRequests()
{
    d->received.clear();
}

// Faults are checked in the order added, so an earlier fault for a path wins until its count runs
// out.
void LoopbackServer::addFault(const QString &path, LoopbackFault fault)
{
    d->faults.append(Private::ActiveFault{normalisedPath(path), std::move(fault)});
}

void LoopbackServer::clearFaults()
{
    d->faults.clear();
}

int LoopbackServer::streamsOpen() const
{
    return d->openStreams;
}

qint64 LoopbackServer::streamedBytes() const
{
    return d->streamedBytes;
}

// Replaces the current store; tokens already issued remain accepted from memory.
void LoopbackServer::useDataFile(const QString &path)
{
    d->openStore(path);
}

// Also creates the store when none is open, so the clock reaches it and any store opened later.
void LoopbackServer::setClock(std::function<QDateTime()> now)
{
    d->clock = std::move(now);
    d->records().setClock(d->clock);
}

void LoopbackServer::setStamping(RecordStore::Stamping stamping)
{
    d->stamping = stamping;
    d->records().setStamping(stamping);
}

// The records are converted by incomingRecords for the collection before the collection's contents
// are replaced with them.
int LoopbackServer::putRecords(const QString &collection, const QJsonArray &records)
{
    const SyncCollection &target = Private::collectionNamed(collection);
    return d->records().replace(target, incomingRecords(target, records));
}

bool LoopbackServer::editRecord(const QString &collection, const QString &id, const QJsonObject &changes)
{
    return d->records().edit(Private::collectionNamed(collection), id, changes);
}

QJsonArray LoopbackServer::records(const QString &collection) const
{
    return d->records().changedSince(Private::collectionNamed(collection), 0);
}

std::optional<QJsonObject> LoopbackServer::record(const QString &collection, const QString &id) const
{
    return d->records().record(Private::collectionNamed(collection), id);
}

// Opens an in-memory store when none is open, so a fresh server reports on that empty store.
bool LoopbackServer::hasNoRecords() const
{
    return d->records().isEmpty();
}

} // namespace quelmo::test
