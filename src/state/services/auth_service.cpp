/*
 * The server calls sign in and refresh the tokens, and the local sign-in token is signed and
 * checked with a secret kept in StorageService. login posts the credentials and requires a user
 * object with a non-empty id plus both tokens. refreshToken requires both tokens. Each stores the
 * tokens only after every check passes, so an incomplete answer leaves the stored tokens as they
 * were. Only the id and email claims are compared by verifyLocalToken.
 */
#include "state/services/auth_service.h"

#include "data/local_storage/storage_service.h"
#include "state/http.h"
#include "platform/clock.h"
#include "platform/crypto/jwt.h"

#include <QJsonObject>

namespace quelmo {
namespace {

// Built outside the coroutines: g++ 12 rejects QStringLiteral inside a co_await expression.
const QString loginPath = QStringLiteral("auth/login");
const QString refreshPath = QStringLiteral("auth/refresh");
const QString emailKey = QStringLiteral("email");
const QString passwordKey = QStringLiteral("password");

// Both callers pass literals, which give messages such as "the server's sign-in answer has no user
// id".
[[noreturn]] void throwIncomplete(const char *what, const char *missing)
{
    throw IncompleteAnswerError(std::string("the server's ") + what + " answer has no " + missing);
}

// The text under `key`, or IncompleteAnswerError naming what is missing.
QString requiredText(const QJsonObject &answer, const char *key, const char *what)
{
    // A missing key, a non-string value such as a number or null, and an empty string are all
    // treated as missing.
    const QJsonValue value = answer.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        throwIncomplete(what, key);
    return value.toString();
}

QJsonValue emailClaim(const UserModel &user)
{
    // A user without an e-mail gets a JSON null claim; verification then needs a null claim as
    // well.
    return user.email ? QJsonValue(*user.email) : QJsonValue(QJsonValue::Null);
}

} // namespace

QCoro::Task<UserModel> AuthService::login(QString email, QString password)
{
    const QJsonObject body{{emailKey, email}, {passwordKey, password}};
    const net::HttpResponse response = co_await http().post(loginPath, body);
    const QJsonObject answer = response.data.toObject();
    const QJsonValue userValue = answer.value(QLatin1String("user"));
    if (!userValue.isObject())
        throwIncomplete("sign-in", "user");
    const QString accessToken = requiredText(answer, "accessToken", "sign-in");
    const QString refreshToken = requiredText(answer, "refreshToken", "sign-in");
    UserModel user = UserModel::fromJson(userValue.toObject());
    // This is checked after parsing, so an answer whose user object lacks an id, or has an empty
    // one, fails before any token is saved.
    if (!user.id || user.id->isEmpty())
        throwIncomplete("sign-in", "user id");
    co_await StorageService::saveApiTokens(accessToken, refreshToken);
    co_return user;
}

QCoro::Task<QString> AuthService::refreshToken(net::HttpSender &via)
{
    const net::HttpResponse response = co_await via.get(refreshPath);
    const QJsonObject answer = response.data.toObject();
    const QString accessToken = requiredText(answer, "accessToken", "refresh");
    const QString refreshToken = requiredText(answer, "refreshToken", "refresh");
    co_await StorageService::saveApiTokens(accessToken, refreshToken);
    co_return accessToken;
}

QCoro::Task<QString> AuthService::signLocalToken(const UserModel &user)
{
    // Copied before the first suspension: the caller's user may be gone when the secret arrives.
    const QString id = user.id.value_or(QString());
    const QJsonValue email = emailClaim(user);
    const QString secret = co_await StorageService::getOrCreateJwtSecret();
    // iat is currentDateTime in whole seconds since the epoch.
    co_return crypto::signHs256Jwt({{QStringLiteral("id"), id},
                                    {QStringLiteral("email"), email},
                                    {QStringLiteral("iat"), qint64(currentDateTime().toSecsSinceEpoch())}},
                                   secret.toUtf8());
}

QCoro::Task<bool> AuthService::verifyLocalToken(const QString &token, const UserModel &user)
{
    const QString id = user.id.value_or(QString());
    const QJsonValue email = emailClaim(user);
    // The token is copied for the same reason as the user's fields: the reference may not outlive
    // the wait for the secret.
    const QString copiedToken = token;
    const QString secret = co_await StorageService::getOrCreateJwtSecret();
    try {
        const QJsonObject claims = crypto::verifyHs256Jwt(copiedToken, secret.toUtf8());
        const QJsonValue claimedId = claims.value(QLatin1String("id"));
        // An empty id never matches, so a user without an id fails even against a token signed
        // with an empty id. The email claim must be present and equal, so a null claim matches
        // only a user without an e-mail.
        co_return !id.isEmpty() && claimedId.isString() && claimedId.toString() == id &&
            claims.contains(QLatin1String("email")) && claims.value(QLatin1String("email")) == email;
    } catch (const crypto::JwtError &) {
        // A bad signature or a malformed token gives false instead of an exception.
        co_return false;
    }
}

} // namespace quelmo
