/*
 * Tests the app-wide HTTP client from state/http.h against a LoopbackServer, with tokens kept
 * through StorageService. HttpTest adds two signed-in sync routes and a user; signIn stores a
 * server-issued pair as a sign-in would, and storedTokens reads the pair back. The tests check
 * which token each path carries, how an expired access token is refreshed once and the request
 * repeated, and that requests fail before sending while offline or without a token. They also
 * check how Http::init makes the client once, takes its base address from Config and removes old
 * spill files.
 */
#include "state/http.h"

#include "platform/net/auth_interceptors.h"
#include "base/custom_exception.h"

#include "platform/net/net_fixture.h"
#include "support/app_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;
using net::HttpErrorKind;

namespace {

QString authorizationOf(const ReceivedRequest &request)
{
    // (none) stands for an absent header, so a failed comparison prints readably.
    return QString::fromUtf8(request.header("authorization").value_or("(none)"));
}

class HttpTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Both routes answer with the user the token belongs to, so a test can tell whose token
        // the server accepted.
        for (const char *path : {"rooms/sync", "clients/sync"})
            server.addRoute(
                "GET", QString::fromLatin1(path), LoopbackServer::Access::signedIn,
                [](const ReceivedRequest &, const QString &user) {
                    return LoopbackAnswer::json(QJsonObject{{"user", user}, {"result", QJsonArray{}}});
                });
        server.addUser(serverUserRecord(QStringLiteral("u1"), QStringLiteral("awa@hotel.test")),
                       QStringLiteral("pw"));
    }

    // A token pair issued by the server and stored as a sign-in stores it.
    LoopbackServer::TokenPair signIn()
    {
        const LoopbackServer::TokenPair pair = server.issueTokens(QStringLiteral("u1"));
        await(StorageService::saveApiTokens(pair.accessToken, pair.refreshToken));
        return pair;
    }

    std::pair<QString, QString> storedTokens()
    {
        // A missing token reads as an empty string.
        return {await(StorageService::getApiToken()).value_or(QString()),
                await(StorageService::getApiRefreshToken()).value_or(QString())};
    }
};

TEST_F(HttpTest, eachPathCarriesItsToken)
{
    const auto [access, refresh] = signIn();
    // auth/login goes out with no authorization header, as sent[0] shows.
    await(http().post(QStringLiteral("auth/login"),
                      QJsonObject{{"email", "awa@hotel.test"}, {"password", "pw"}}));
    // The sign-in stored nothing (only the login service does); the pair above is still the one.
    await(http().get(QStringLiteral("auth/refresh")));
    const auto [accessAfter, refreshAfter] = storedTokens();
    EXPECT_EQ(accessAfter, access); // the refresh above was a plain request: nothing stored
    // A leading slash makes no difference: the server still sees /api/rooms/sync.
    await(http().get(QStringLiteral("/rooms/sync"),
                     {{QStringLiteral("since"), QStringLiteral("2026-01-01T00:00:00Z")}}));

    const QList<ReceivedRequest> sent = server.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].fullPath, QStringLiteral("/api/auth/login"));
    EXPECT_EQ(authorizationOf(sent[0]), QStringLiteral("(none)"));
    EXPECT_EQ(authorizationOf(sent[1]), QStringLiteral("Bearer ") + refresh);
    EXPECT_EQ(sent[2].fullPath, QStringLiteral("/api/rooms/sync"));
    EXPECT_EQ(authorizationOf(sent[2]), QStringLiteral("Bearer ") + access);
    EXPECT_EQ(sent[2].header("accept"), QByteArray("application/json"));
    EXPECT_EQ(sent[2].header("content-type"), QByteArray("application/json"));
}

TEST_F(HttpTest, anExpiredTokenIsRefreshedOnceAndTheRequestRepeatedWithTheNewTokens)
{
    const auto [oldAccess, oldRefresh] = signIn();
    // Every access token issued so far now fails, so the first sync is refused and leads to a
    // refresh.
    server.expireAccessTokens();

    const net::HttpResponse answer = await(http().get(QStringLiteral("/rooms/sync")));
    EXPECT_EQ(answer.data.toObject().value("user").toString(), QStringLiteral("u1"));
    EXPECT_EQ(server.refreshCount(), 1);

    const auto [newAccess, newRefresh] = storedTokens();
    EXPECT_NE(newAccess, oldAccess);
    EXPECT_NE(newRefresh, oldRefresh);
    const QList<ReceivedRequest> syncs = server.requestsTo(QStringLiteral("rooms/sync"));
    ASSERT_EQ(syncs.size(), 2);
    // The same request went out twice: first with the old token, then, after one refresh, with the
    // new one.
    EXPECT_EQ(authorizationOf(syncs[0]), QStringLiteral("Bearer ") + oldAccess);
    EXPECT_EQ(authorizationOf(syncs[1]), QStringLiteral("Bearer ") + newAccess);

    // Two requests expiring together: one refresh between them, both answered.
    server.expireAccessTokens();
    // Both requests start before either is awaited; a refreshCount of 2 over the whole test means
    // the two shared a single refresh.
    auto first = http().get(QStringLiteral("/rooms/sync"));
    auto second = http().get(QStringLiteral("/clients/sync"));
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(server.refreshCount(), 2);
}

TEST_F(HttpTest, aFailedRefreshFailsTheRequestAndTheNextRequestStillGoes)
{
    const auto [access, refresh] = signIn();
    server.expireAccessTokens();

    struct Case
    {
        const char *name;
        LoopbackFault fault;
    };
    // A 401 refusal, and a 200 answer without a refresh token, must both fail the request and
    // leave the stored pair unchanged.
    const Case cases[] = {
        {"refused", LoopbackFault::refusal(401, QStringLiteral("UNAUTHORIZED_ACCESS"))},
        {"without tokens", LoopbackFault{.status = 200, .body = QJsonObject{{"accessToken", "only-one"}}}},
    };
    for (const Case &c : cases) {
        server.addFault(QStringLiteral("auth/refresh"), c.fault);
        const net::HttpError error = awaitFailure(http().get(QStringLiteral("/rooms/sync")));
        EXPECT_EQ(storedTokens(), std::make_pair(access, refresh)) << c.name;
        // The error text must not contain the refresh token.
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(refresh)) << c.name;
    }

    // Nothing is left blocked: the next request refreshes for real and is answered.
    const net::HttpResponse answer = await(http().get(QStringLiteral("/rooms/sync")));
    EXPECT_EQ(answer.statusCode, 200);
    // The count of 1 shows that the two faulted refresh answers were not counted.
    EXPECT_EQ(server.refreshCount(), 1);
}

TEST_F(HttpTest, offlineEveryRequestFailsAtOnceWithTheNetworkError)
{
    signIn();
    connectivity.setOnline(false);
    // auth/login and auth/refresh fail too, although they carry no access token, and the server
    // receives nothing at all.
    for (const char *path : {"auth/login", "auth/refresh", "/rooms/sync"}) {
        const net::HttpError error = awaitFailure(http().get(QString::fromLatin1(path)));
        EXPECT_FALSE(error.response()) << path;
        EXPECT_TRUE(causeIs<NetworkException>(error)) << path;
    }
    EXPECT_TRUE(server.requests().isEmpty());

    connectivity.setOnline(true);
    EXPECT_EQ(await(http().get(QStringLiteral("/rooms/sync"))).statusCode, 200);
}

TEST_F(HttpTest, withoutAnAccessTokenNothingLeavesForAnAuthorisedPath)
{
    // The state after an offline sign-in: no server tokens at all.
    const net::HttpError error = awaitFailure(http().get(QStringLiteral("/rooms/sync")));
    // The kind is other rather than a network kind, with MissingTokenError as the cause.
    EXPECT_EQ(error.kind(), HttpErrorKind::other);
    EXPECT_TRUE(causeIs<net::MissingTokenError>(error));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpTest, theClientIsMadeOnceWithTheTimeOutsItIsGiven)
{
    const net::HttpClient *first = &http();
    // A second init with another base address keeps the client already made.
    await(Http::init({.baseUrl = QStringLiteral("http://127.0.0.1:1/other/")}));
    EXPECT_EQ(&http(), first);

    Http::resetForTesting();
    // After the reset, http() throws std::logic_error until init runs again.
    EXPECT_THROW(http(), std::logic_error);
    await(Http::init({.baseUrl = server.baseUrl(),
                      .connectTimeout = std::chrono::seconds(10),
                      .receiveTimeout = std::chrono::milliseconds(200)}));
    signIn();
    // Headers, then silence: the receive time-out (the wait for headers is the deadline's).
    server.addFault(QStringLiteral("rooms/sync"), LoopbackFault{.stream = LoopbackFault::Stream::trickle,
                                                                .trickleInterval = std::chrono::seconds(3)});
    // The 3 s gap between pieces is longer than the 200 ms receive time-out, so the request fails
    // with receiveTimeout.
    EXPECT_EQ(awaitFailure(http().get(QStringLiteral("/rooms/sync"))).kind(), HttpErrorKind::receiveTimeout);
}

TEST_F(HttpTest, theDefaultBaseAddressComesFromTheConfiguration)
{
    Http::resetForTesting();
    // With no configuration loaded, init throws ConfigError and makes no client.
    EXPECT_THROW(await(Http::init()), ConfigError);
    EXPECT_FALSE(Http::isInitialized());

    const QString path = dir.filePath(QStringLiteral("server.env"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds the loopback server's own base address, so the request below reaches it.
    file.write("BASE_URL=" + server.baseUrl().toUtf8() + "\n");
    file.close();
    Config::load(path);
    await(Http::init());
    signIn();
    EXPECT_EQ(await(http().get(QStringLiteral("/rooms/sync"))).statusCode, 200);
    EXPECT_EQ(server.requests().front().fullPath, QStringLiteral("/api/rooms/sync"));
}

} // namespace

// What an earlier process left in the temporary folder under the answers' name, unchanged for an
// hour, goes when the client is made; a file still being written (changed a minute ago) and any
// other file stay.
TEST_F(HttpTest, answersAnEarlierProcessLeftInTheTemporaryFolderGoAtStart)
{
    // A folder of its own is passed as spillFolder, so the clean-up at start touches only these
    // files.
    TempDir spill;
    const struct
    {
        const char *name;
        qint64 minutesAgo;
        bool stays;
    } files[] = {
        {"quelmo-answer-Ab12Cd", 120, false},
        {"quelmo-answer-Ef34Gh", 1, true},
        {"other-answer-Ij56Kl", 120, true},
    };
    for (const auto &f : files) {
        QFile file(spill.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"result\":[{\"name\":\"a guest\"}]}");
        // The content is flushed before the time is set, so a later write does not move the
        // modification time forward again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * f.minutesAgo),
                                     QFileDevice::FileModificationTime));
    }
    Http::resetForTesting();
    await(Http::init({.baseUrl = server.baseUrl(), .spillFolder = spill.path()}));
    // Only the 120-minute file under the answers' name goes; the recent one and the other-named
    // one stay.
    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(spill.filePath(QString::fromLatin1(f.name))), f.stays) << f.name;
}
