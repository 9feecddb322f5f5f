/*
 * Tests the auth service's sign-in against the fixture's loopback server, and the tokens it signs
 * locally with the installation's secret. SetUp registers one server user. The sign-in tests check
 * the request sent, the user returned and the tokens kept in the secure store, and they check that
 * an answer missing or mistyping any part throws IncompleteAnswerError and stores nothing. The
 * token tests decode a compact token's parts under a fixed clock and check that verification fails
 * for another user, another secret or a malformed token.
 */
#include "state/services/auth_service.h"

#include "platform/crypto/bytes.h"
#include "platform/clock.h"
#include "platform/crypto/jwt.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

const QString email = QStringLiteral("awa@hotel.test");
const QString password = QStringLiteral("Tér@nga-2026");

class AuthServiceTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Every test starts with u1 known to the server under this password.
        server.addUser(serverUserRecord(QStringLiteral("u1"), email), password);
    }

    QStringList storedKeys() const { return secure->keys(); }
};

TEST_F(AuthServiceTest, aSignInReturnsTheServersUserAndStoresItsTokens)
{
    const UserModel user = await(AuthService::login(email, password));
    EXPECT_EQ(user.id, QStringLiteral("u1"));
    EXPECT_EQ(user.email, email);
    EXPECT_EQ(user.role, UserRole::reception);
    EXPECT_EQ(user.hotelId, QStringLiteral("h1"));

    const ReceivedRequest sent = server.requestsTo(QStringLiteral("auth/login")).front();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.json().toObject(), (QJsonObject{{"email", email}, {"password", password}}));
    // The login request carries no authorization header.
    EXPECT_FALSE(sent.header("authorization"));

    // The stored tokens are the ones the loopback server issued, recognised by their prefixes.
    EXPECT_TRUE(secure->value(QStringLiteral("api_token_key")).value_or(QString()).startsWith("access-"));
    EXPECT_TRUE(
        secure->value(QStringLiteral("api_refresh_token_key")).value_or(QString()).startsWith("refresh-"));
}

TEST_F(AuthServiceTest, anIncompleteSignInAnswerStoresNothing)
{
    const QJsonObject user = serverUserRecord(QStringLiteral("u1"), email);
    QJsonObject withoutId = user;
    withoutId.remove(QStringLiteral("id"));
    struct Case
    {
        const char *name;
        QJsonObject answer;
    };
    // Each answer drops or mistypes exactly one part of a complete one.
    const Case cases[] = {
        {"no user", {{"accessToken", "a"}, {"refreshToken", "r"}}},
        {"user not an object", {{"user", "u1"}, {"accessToken", "a"}, {"refreshToken", "r"}}},
        {"user without id", {{"user", withoutId}, {"accessToken", "a"}, {"refreshToken", "r"}}},
        {"no access token", {{"user", user}, {"refreshToken", "r"}}},
        {"empty refresh token", {{"user", user}, {"accessToken", "a"}, {"refreshToken", ""}}},
        {"tokens not text", {{"user", user}, {"accessToken", 1}, {"refreshToken", true}}},
    };
    for (const Case &c : cases) {
        // A 200 status means the rejection comes from the answer's content, not from an HTTP
        // error.
        server.addFault(QStringLiteral("auth/login"), LoopbackFault{.status = 200, .body = c.answer});
        EXPECT_THROW(await(AuthService::login(email, password)), IncompleteAnswerError) << c.name;
        // Nothing is kept partly, not even the access token when only the refresh token is empty.
        EXPECT_TRUE(storedKeys().isEmpty()) << c.name;
    }
}

// The three parts of a compact token, the first two decoded.
struct TokenParts
{
    QByteArray header;
    QByteArray payload;
};

// Returns the decoded header and payload; a failed decode gives "?", and a missing part decodes
// from an empty string, so the comparisons fail instead of the test crashing.
TokenParts partsOf(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    EXPECT_EQ(parts.size(), 3);
    return {crypto::base64UrlDecode(parts.value(0).toLatin1()).value_or("?"),
            crypto::base64UrlDecode(parts.value(1).toLatin1()).value_or("?")};
}

TEST_F(AuthServiceTest, theLocalTokenIsSignedWithTheInstallationsSecret)
{
    // Pins the clock so the token's iat equals this value in the expected payloads.
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1767225600));
    ScopedClockOverride fixed(clock);
    struct Case
    {
        std::optional<QString> email;
        const char *payload;
    };
    // A missing e-mail is signed as JSON null, not left out.
    const Case cases[] = {
        {email, R"({"id":"u1","email":"awa@hotel.test","iat":1767225600})"},
        {std::nullopt, R"({"id":"u1","email":null,"iat":1767225600})"},
    };
    for (const Case &c : cases) {
        const UserModel user{.id = QStringLiteral("u1"), .email = c.email};
        const QString token = await(AuthService::signLocalToken(user));
        const TokenParts parts = partsOf(token);
        EXPECT_EQ(parts.header, QByteArray(R"({"alg":"HS256","typ":"JWT"})"));
        EXPECT_EQ(parts.payload, QByteArray(c.payload));

        const QString secret = secure->value(QStringLiteral("jwt_secret")).value_or(QString());
        // The stored secret has the length 64 random bytes take in base64 with padding, the same
        // way the other secret below is built.
        EXPECT_EQ(secret.size(), 88);
        EXPECT_NO_THROW(crypto::verifyHs256Jwt(token, secret.toUtf8()));
        // The token verifies both with the raw secret and through the service for the user it was
        // signed for.
        EXPECT_TRUE(await(AuthService::verifyLocalToken(token, user)));
    }
}

TEST_F(AuthServiceTest, aTokenOfAnotherUserOrSecretDoesNotVerify)
{
    const UserModel awa{.id = QStringLiteral("u1"), .email = email};
    const QString token = await(AuthService::signLocalToken(awa));
    // 64 random bytes give 88 characters with padding kept, so this secret differs from the
    // installation's only in its value.
    const QString otherSecret = QString::fromLatin1(
        crypto::base64UrlEncode(crypto::secureRandomBytes(64), crypto::Base64Padding::keep));
    struct Case
    {
        const char *name;
        QString token;
        UserModel user;
    };
    // The first four cases change only the user the token is checked against, while the token
    // itself stays valid.
    const Case cases[] = {
        {"another id", token, UserModel{.id = QStringLiteral("u2"), .email = email}},
        {"another e-mail", token,
         UserModel{.id = QStringLiteral("u1"), .email = QStringLiteral("x@hotel.test")}},
        {"no e-mail", token, UserModel{.id = QStringLiteral("u1")}},
        {"no id", token, UserModel{.email = email}},
        {"another secret",
         crypto::signHs256Jwt({{"id", "u1"}, {"email", email}, {"iat", 1}}, otherSecret.toUtf8()), awa},
        {"not a token", QStringLiteral("garbage"), awa},
        {"empty", QString(), awa},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(await(AuthService::verifyLocalToken(c.token, c.user))) << c.name;
}

} // namespace
