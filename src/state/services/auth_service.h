#pragma once

#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

namespace quelmo {

namespace net {
class HttpSender;
}

// A server answer that lacks what the application relies on (the sign-in's "user",
// "accessToken" or "refreshToken", the refresh's two tokens). Its text names the missing part,
// never a value; the screens show the generic message for it.
class IncompleteAnswerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The server's side of signing in, and the local sign-in token.
class AuthService final
{
public:
    AuthService() = delete;

    // POSTs {"email", "password"} to "auth/login" (no token is attached to it) and returns the
    // user of the answer, after storing the answer's access and refresh tokens. An answer without
    // a "user" object with an "id", or without both tokens, throws IncompleteAnswerError and
    // stores nothing. Wrong credentials reach the caller as the client's failure with status 401.
    static QCoro::Task<UserModel> login(QString email, QString password);

    // GETs "auth/refresh" through `via` (the HTTP client's queue-skipping sender: the request
    // interceptor attaches the refresh token), stores both new tokens and returns the new access
    // token. An answer without both tokens throws IncompleteAnswerError and stores nothing.
    static QCoro::Task<QString> refreshToken(net::HttpSender &via);

    // The local sign-in token of a user: a JSON Web Token signed with HS256 under the
    // installation's secret (StorageService::getOrCreateJwtSecret), header {"alg","typ"},
    // payload {"id", "email" (null without one), "iat" (now, in whole seconds)} in this order.
    // Whoever changes the signed-in user's e-mail stores a new token with the new form:
    //     co_await StorageService::saveUser(user, co_await AuthService::signLocalToken(user), false);
    static QCoro::Task<QString> signLocalToken(const UserModel &user);

    // Whether `token` is a sign-in token of this installation for this user: its signature
    // verifies with the secret and its "id" and "email" are the user's. Never throws for a bad
    // token (false); a failing secure store does throw.
    static QCoro::Task<bool> verifyLocalToken(const QString &token, const UserModel &user);
};

} // namespace quelmo
