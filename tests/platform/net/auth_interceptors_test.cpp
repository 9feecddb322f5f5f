/*
 * Tests the authorising interceptor and the refresh on "token_expired", both wired into a client
 * that talks to a loopback server. The cases cover which token each path carries, one refresh
 * shared by requests that expire together, a refresh that fails, requests made offline or without
 * a token, and error texts that must hide secrets. SetUp registers a user and two echo routes that
 * need a signed-in caller, and issues a token pair into the fixture's access and refresh members.
 * Both interceptors read those members through getters on each request, and refreshTokens writes
 * the new pair back into them.
 */
#include "platform/net/auth_interceptors.h"

#include "platform/net/connectivity.h"

#include "net_fixture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;
using namespace quelmo::test;
using net::HttpErrorKind;

namespace {

// Holds a non-ASCII character so the UTF-8 path is exercised; the error-text test searches every
// error for it.
const QString password = QStringLiteral("s3cret-Pässword");

// Stands for the application's own offline error.
class TestOfflineError : public std::runtime_error
{
public:
    // Tests tell this cause apart from others with causeIs, so its type matters more than its
    // message.
    TestOfflineError()
        : std::runtime_error("NETWORK_ERROR")
    {}
};

// The client as the application wires it: a token store, a connectivity source, the authorising
// interceptor and the refresh on "token_expired", against the loopback server.
class AuthorisedClient : public LoopbackFixture
{
protected:
    // The base SetUp runs first; the routes and the token pair are set before the interceptors are
    // added, so the first request already finds tokens stored.
    void SetUp() override
    {
        LoopbackFixture::SetUp();
        server.addUser(QJsonObject{{"id", "u1"}, {"email", "ada@hotel.test"}, {"name", "Ada"}}, password);
        addEchoRoute("GET", "rooms/sync", LoopbackServer::Access::signedIn);
        addEchoRoute("POST", "rooms/createSync", LoopbackServer::Access::signedIn);
        const LoopbackServer::TokenPair pair = server.issueTokens("u1");
        access = pair.accessToken;
        refresh = pair.refreshToken;

        // Both getters capture the members by reference, so a refresh, or a test that resets
        // access, is seen by the very next request.
        client->addRequestInterceptor(net::authorisingInterceptor({
            .isOnline = [this] { return connectivity.isOnline(); },
            .offlineError = [] { return std::make_exception_ptr(TestOfflineError()); },
            .accessToken = tokenFrom(access),
            .refreshToken = tokenFrom(refresh),
        }));
        client->setErrorInterceptor(net::tokenRefreshInterceptor({
            .refresh = [this](net::HttpSender &direct) { return refreshTokens(direct); },
            .accessToken = tokenFrom(access),
        }));
    }

    // What the application's refresh does: GET "auth/refresh", store both tokens, return the
    // access token.
    QCoro::Task<QString> refreshTokens(net::HttpSender &direct)
    {
        // This counts calls of this function, which is not the same as server.refreshCount(): a
        // request refused before it is sent still counts here.
        ++refreshCalls;
        const net::HttpResponse response = co_await direct.get("auth/refresh");
        const QJsonObject body = response.data.toObject();
        // Both fields are checked before either is stored. A partial answer such as
        // {"accessToken":"a"} therefore leaves the stored pair untouched and ends as a
        // runtime_error, which the client reports as HttpErrorKind::other.
        if (!body.value("accessToken").isString() || !body.value("refreshToken").isString())
            throw std::runtime_error("incomplete refresh answer");
        access = body.value("accessToken").toString();
        refresh = body.value("refreshToken").toString();
        // The value is copied into a local before co_return, for the reason tokenFrom gives.
        const QString token = *access;
        co_return token;
    }

    // A getter of the stored token. It returns a copy: QCoro's co_return moves from an lvalue
    // that is not a local.
    static net::TokenGetter tokenFrom(const std::optional<QString> &stored)
    {
        // Each call reads the member's value at that moment, not at SetUp.
        return [&stored]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> token = stored;
            co_return token;
        };
    }

    QCoro::Task<net::HttpResponse> signIn(const QString &secret)
    {
        return client->post("auth/login", QJsonObject{{"email", "ada@hotel.test"}, {"password", secret}});
    }

    // Gives the authorization header of the index-th request the server received on that path.
    std::optional<QByteArray> authorizationOf(const QString &path, int index = 0) const
    {
        return server.requestsTo(path).value(index).header("authorization");
    }

    // Starts online; the offline test switches it off and on again.
    net::ManualConnectivity connectivity{true};
    std::optional<QString> access;
    std::optional<QString> refresh;
    int refreshCalls = 0;
};

TEST_F(AuthorisedClient, eachPathCarriesItsOwnToken)
{
    const net::HttpResponse login = await(signIn(password));
    EXPECT_EQ(login.data.toObject().value("user").toObject().value("id").toString(), "u1");
    EXPECT_TRUE(login.data.toObject().value("accessToken").isString());
    await(client->get("/rooms/sync", {{"since", "2024-01-01T00:00:00.000Z"}}));
    // Taken before the request, so the check compares against the refresh token that was actually
    // sent.
    const QString usedRefresh = *refresh;
    await(client->get("auth/refresh"));

    EXPECT_FALSE(authorizationOf("auth/login")); // although the store holds tokens
    EXPECT_EQ(authorizationOf("rooms/sync"), "Bearer " + access->toUtf8());
    EXPECT_EQ(authorizationOf("auth/refresh"), "Bearer " + usedRefresh.toUtf8());
}

TEST_F(AuthorisedClient, expiredTokenIsRefreshedOnceAndTheRequestRepeatedExactly)
{
    const QString expired = *access;
    // After this the server refuses the current access token with token_expired. The repeat must
    // differ from the first try only in its authorization header.
    server.expireAccessTokens();
    const QJsonArray records{QJsonObject{{"id", "r1"}}};
    const net::HttpResponse answer = await(client->post("/rooms/createSync", records, {{"batch", "1"}}));

    EXPECT_EQ(answer.statusCode, 200);
    EXPECT_EQ(answer.data.toObject().value("user").toString(), "u1");
    EXPECT_EQ(server.refreshCount(), 1);
    EXPECT_NE(access, expired); // the new pair is stored
    const QList<ReceivedRequest> sent = server.requestsTo("rooms/createSync");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer " + expired.toUtf8());
    EXPECT_EQ(sent[1].header("authorization"), "Bearer " + access->toUtf8());
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(sent[1].query, sent[0].query);
    EXPECT_EQ(sent[1].header("content-type"), sent[0].header("content-type"));

    await(client->get("rooms/sync")); // later requests use the new token, with no refresh
    EXPECT_EQ(server.refreshCount(), 1);
}

TEST_F(AuthorisedClient, requestsExpiringTogetherShareOneRefreshAndAllSucceed)
{
    server.expireAccessTokens();
    // All three are started before any is awaited, so all three fail against the same expired
    // token.
    auto first = client->get("rooms/sync");
    auto second = client->post("rooms/createSync", QJsonArray{});
    auto third = client->get("rooms/sync", {{"page", "2"}});
    EXPECT_EQ(await(std::move(first)).statusCode, 200);
    EXPECT_EQ(await(std::move(second)).statusCode, 200);
    EXPECT_EQ(await(std::move(third)).statusCode, 200);
    // The first failure handled refreshes; the others find a newer token stored and only repeat.
    EXPECT_EQ(server.refreshCount(), 1);
    // Two requests each make two tries, giving 4; createSync gets 1 request with 2 tries.
    EXPECT_EQ(server.requestsTo("rooms/sync").size(), 4);
    EXPECT_EQ(server.requestsTo("rooms/createSync").size(), 2);
}

TEST_F(AuthorisedClient, onlyAnExpiredTokenOnAnAuthorisedPathIsRefreshed)
{
    struct Case
    {
        const char *what;
        QString path;
        LoopbackFault fault;
    };
    // Each case is one condition that must not trigger a refresh: an unauthorised path, another
    // 401 code, a 401 with no body, and token_expired under a status other than 401.
    const Case cases[] = {
        {"sign-in answered token_expired", "auth/login", LoopbackFault::refusal(401, "token_expired")},
        {"another 401 code", "rooms/sync", LoopbackFault::refusal(401, "UNAUTHORIZED_ACCESS")},
        {"a 401 without a body", "rooms/sync", {.status = 401, .body = QJsonValue()}},
        {"token_expired with another status", "rooms/sync", LoopbackFault::refusal(403, "token_expired")},
    };
    for (const Case &c : cases) {
        // Cleared on each round so faults from earlier cases do not pile up on the paths.
        server.clearFaults();
        server.addFault(c.path, c.fault);
        const net::HttpError error =
            awaitFailure(c.path == "auth/login" ? signIn(password) : client->get(c.path));
        ASSERT_TRUE(error.response()) << c.what;
        EXPECT_EQ(error.response()->statusCode, c.fault.status) << c.what;
    }
    EXPECT_EQ(refreshCalls, 0);
    EXPECT_TRUE(server.requestsTo("auth/refresh").isEmpty());
}

TEST_F(AuthorisedClient, aFailedRefreshFailsTheRequestAndTheNextRequestStillGoes)
{
    struct Case
    {
        const char *what;
        LoopbackFault refreshFault;
        HttpErrorKind kind;
    };
    // A refused refresh surfaces as the refresh's own badResponse on "auth/refresh". An answer
    // missing a token fails inside refreshTokens instead.
    const Case cases[] = {
        {"refresh refused", LoopbackFault::refusal(401, "UNAUTHORIZED_ACCESS"), HttpErrorKind::badResponse},
        {"refresh answer without tokens",
         {.status = 200, .body = QJsonObject{{"accessToken", "a"}}},
         HttpErrorKind::other},
    };
    for (const Case &c : cases) {
        // Expired again on each round, because the last round's follow-up request ended with a
        // successful refresh.
        server.expireAccessTokens();
        server.addFault("auth/refresh", c.refreshFault);
        const net::HttpError error = awaitFailure(client->get("rooms/sync"));
        EXPECT_EQ(error.kind(), c.kind) << c.what << ": " << error.what();
        if (c.kind == HttpErrorKind::badResponse)
            EXPECT_EQ(error.path(), "auth/refresh") << c.what; // the refresh's own failure
        else
            EXPECT_TRUE(causeIs<std::runtime_error>(error)) << c.what;

        // The queue is free again: the next request refreshes (the server now agrees) and goes.
        EXPECT_EQ(await(client->get("rooms/sync")).statusCode, 200) << c.what;
    }
}

TEST_F(AuthorisedClient, aRepeatThatExpiresAgainIsNotRefreshedAgain)
{
    server.expireAccessTokens();
    // The first try fails through the expired token. The fault, skipping one request, then answers
    // the repeat with token_expired, and that must end the request: 2 requests to rooms/sync, 1
    // refresh.
    server.addFault("rooms/sync",
                    {.skip = 1, .status = 401, .body = QJsonObject{{"message", "token_expired"}}});
    const net::HttpError error = awaitFailure(client->get("rooms/sync"));
    EXPECT_EQ(error.serverMessage(), "token_expired");
    EXPECT_EQ(server.refreshCount(), 1);
    EXPECT_EQ(server.requestsTo("rooms/sync").size(), 2);
}

TEST_F(AuthorisedClient, offlineRequestsFailAtOnceAndNothingIsSent)
{
    connectivity.setOnline(false);
    // The sign-in and refresh paths are covered too: while offline, every path fails before
    // anything is sent.
    for (const QString path : {"auth/login", "auth/refresh", "rooms/sync"}) {
        const net::HttpError error = awaitFailure(client->get(path));
        EXPECT_EQ(error.kind(), HttpErrorKind::other) << path.toStdString();
        EXPECT_FALSE(error.response());
        EXPECT_TRUE(causeIs<TestOfflineError>(error)) << error.what();
    }
    EXPECT_TRUE(server.requests().isEmpty());

    connectivity.setOnline(true);
    EXPECT_EQ(await(client->get("rooms/sync")).statusCode, 200);
}

TEST_F(AuthorisedClient, anAuthorisedRequestWithoutItsTokenFailsAtOnceAndNothingIsSent)
{
    // A missing access token and an empty refresh token both count as missing. The loop covers a
    // path needing each one.
    access.reset(); // as after a sign-in made offline
    refresh = QString();
    for (const QString path : {"rooms/sync", "auth/refresh"}) {
        const net::HttpError error = awaitFailure(client->get(path));
        EXPECT_EQ(error.kind(), HttpErrorKind::other);
        EXPECT_FALSE(error.response());
        EXPECT_TRUE(causeIs<net::MissingTokenError>(error)) << error.what();
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("sign in online")) << error.what();
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // The sign-in needs no token and still goes.
    await(signIn(password));
    // Only the sign-in reached the server.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AuthorisedClient, errorTextsNeverHoldTokensOrPasswords)
{
    QList<net::HttpError> errors;
    errors.append(awaitFailure(signIn("wrong-" + password)));
    // The 500 answer echoes the access token in its body, so an error text that quoted the body
    // would leak it.
    server.addFault("rooms/sync", {.status = 500, .body = QJsonObject{{"echo", *access}}});
    errors.append(awaitFailure(client->get("rooms/sync")));
    server.expireAccessTokens();
    server.addFault("auth/refresh", LoopbackFault::refusal(401, "UNAUTHORIZED_ACCESS"));
    errors.append(awaitFailure(client->get("rooms/sync")));
    access.reset();
    errors.append(awaitFailure(client->get("rooms/sync")));

    // mid(7) drops the "Bearer " prefix, leaving the access token that was sent first.
    const QStringList secrets = {password, *refresh,
                                 server.requestsTo("rooms/sync").value(0).header("authorization")->mid(7)};
    for (const net::HttpError &error : errors) {
        const QString text = QString::fromUtf8(error.what());
        // Each error text's second space-separated word must start with '['.
        EXPECT_TRUE(text.split(' ').value(1).startsWith('[')) << error.what();
        for (const QString &secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << error.what();
    }
}

} // namespace
