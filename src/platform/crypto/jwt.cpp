/*
 * Signs and verifies compact HS256 JSON Web Tokens. Signing writes the payload JSON by hand, claim
 * by claim in the given order, joins the fixed header and the payload in URL-safe Base64, and
 * appends the Base64 of their HMAC-SHA256. Verifying splits the token at its two dots, decodes the
 * header and checks its algorithm, then checks the signature's size and compares it, and only then
 * decodes the payload. Each refusal throws a JwtError whose message comes from its reason alone.
 */
#include "platform/crypto/jwt.h"

#include "platform/crypto/bytes.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSet>

namespace quelmo::crypto {

namespace {

// The header is fixed, so it is written as text to keep its key order.
constexpr QByteArrayView headerJson = R"({"alg":"HS256","typ":"JWT"})";
constexpr qsizetype signatureSize = 32; // bytes of an HMAC-SHA256

const char *reasonText(JwtError::Reason reason)
{
    switch (reason) {
    case JwtError::Reason::malformed:
        return "token refused: malformed";
    case JwtError::Reason::unsupportedAlgorithm:
        return "token refused: the algorithm is not HS256";
    case JwtError::Reason::badSignature:
        return "token refused: bad signature";
    }
    // Reached only for a value outside the listed reasons.
    return "token refused";
}

void requireKey(const QByteArray &key)
{
    if (key.isEmpty())
        throw std::invalid_argument("HS256 token: empty key");
}

// The compact JSON text of one value. QJsonDocument writes only arrays and objects, and a
// QJsonObject would sort the claims, so each value is written inside a one-element array.
QByteArray jsonText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the string sub the array text is ["sub"]; dropping its first and last characters leaves
    // "sub" with its quotes and any escapes.
    return array.mid(1, array.size() - 2);
}

QByteArray signature(QByteArrayView signingInput, const QByteArray &key)
{
    const QByteArray mac =
        QMessageAuthenticationCode::hash(signingInput.toByteArray(), key, QCryptographicHash::Sha256);
    return base64UrlEncode(mac);
}

QJsonObject decodeObject(QByteArrayView segment)
{
    const std::optional<QByteArray> json = base64UrlDecode(segment);
    if (!json)
        throw JwtError(JwtError::Reason::malformed);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw JwtError(JwtError::Reason::malformed);
    return document.object();
}

} // namespace

JwtError::JwtError(Reason reason)
    : std::runtime_error(reasonText(reason))
    , m_reason(reason)
{}

QString signHs256Jwt(const QList<JwtClaim> &claims, const QByteArray &key)
{
    requireKey(key);
    QByteArray payload = "{";
    QSet<QString> names;
    for (const JwtClaim &claim : claims) {
        if (claim.value.isUndefined())
            throw std::invalid_argument("HS256 token: undefined claim value");
        if (names.contains(claim.name))
            throw std::invalid_argument("HS256 token: repeated claim name");
        names.insert(claim.name);
        // A comma goes before every claim but the first, because before the first only the opening
        // brace is there. Claims sub = "x" and n = 1 therefore give {"sub":"x","n":1}.
        if (payload.size() > 1)
            payload += ',';
        payload += jsonText(claim.name) + ':' + jsonText(claim.value);
    }
    payload += '}';

    const QByteArray signingInput = base64UrlEncode(headerJson) + '.' + base64UrlEncode(payload);
    return QString::fromLatin1(signingInput + '.' + signature(signingInput, key));
}

QJsonObject verifyHs256Jwt(QStringView token, const QByteArray &key)
{
    requireKey(key);
    // A token is ASCII; anything else cannot decode and is refused as malformed below.
    const QByteArray text = token.toUtf8();
    const qsizetype firstDot = text.indexOf('.');
    const qsizetype lastDot = text.lastIndexOf('.');
    // Exactly two dots are accepted. No dot, a single dot (first equals last), or another dot
    // between the first and the last all count as malformed.
    if (firstDot < 0 || firstDot == lastDot || text.indexOf('.', firstDot + 1) != lastDot)
        throw JwtError(JwtError::Reason::malformed);

    const QByteArrayView whole(text);
    const QByteArrayView signingInput = whole.first(lastDot);
    const QByteArrayView headerSegment = whole.first(firstDot);
    const QByteArrayView payloadSegment = whole.sliced(firstDot + 1, lastDot - firstDot - 1);
    const QByteArrayView signatureSegment = whole.sliced(lastDot + 1);

    // The header is read before the signature, so an algorithm other than HS256 is refused with
    // its own reason and is never checked against the key.
    const QJsonObject header = decodeObject(headerSegment);
    const QJsonValue algorithm = header.value(QLatin1String("alg"));
    if (!algorithm.isString() || algorithm.toString() != QLatin1String("HS256"))
        throw JwtError(JwtError::Reason::unsupportedAlgorithm);

    const std::optional<QByteArray> signatureBytes = base64UrlDecode(signatureSegment);
    // A signature that does not decode in its one accepted form, or that is not 32 bytes long, is
    // refused as malformed rather than as bad.
    if (!signatureBytes || signatureBytes->size() != signatureSize)
        throw JwtError(JwtError::Reason::malformed);
    // The segment has one accepted spelling, so comparing the encoded forms compares the bytes.
    if (!constantTimeEquals(signature(signingInput, key), signatureSegment))
        throw JwtError(JwtError::Reason::badSignature);
    return decodeObject(payloadSegment);
}

} // namespace quelmo::crypto
