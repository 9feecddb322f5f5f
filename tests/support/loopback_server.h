#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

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

    // Listens on 127.0.0.1 and a free port; false when it cannot.
    bool start();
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

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quelmo::test
