#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <stdexcept>

namespace quelmo::crypto {

// One claim of a token's payload. Claims are written in the order they are given.
struct JwtClaim
{
    QString name;
    QJsonValue value; // any JSON value but undefined; null is written as null
};

// Signs a JSON Web Token in compact form with HMAC-SHA256:
//     base64url({"alg":"HS256","typ":"JWT"}) "." base64url(payload) "." base64url(signature)
// without padding, the payload being a JSON object of `claims` in their order. Throws
// std::invalid_argument for an empty key, a repeated claim name or an undefined value.
QString signHs256Jwt(const QList<JwtClaim> &claims, const QByteArray &key);

// Why a token was refused.
class JwtError : public std::runtime_error
{
public:
    enum class Reason {
        malformed,            // not three URL-safe Base64 segments: two JSON objects, a signature
        unsupportedAlgorithm, // the header's "alg" is not exactly "HS256" ("none" included)
        badSignature,         // signed with another key, or the header or payload was changed
    };

    explicit JwtError(Reason reason);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// The payload of a token signed with HS256 under `key`. The signature is compared in constant
// time, and the payload is decoded only after it verified. Throws JwtError when the token is
// refused, std::invalid_argument for an empty key. The error never quotes the token.
QJsonObject verifyHs256Jwt(QStringView token, const QByteArray &key);

} // namespace quelmo::crypto
