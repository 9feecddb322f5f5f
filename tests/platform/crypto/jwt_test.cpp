/*
 * Checks signHs256Jwt and verifyHs256Jwt against two precomputed tokens and against altered,
 * foreign-algorithm and malformed ones, comparing the JwtError reason each refusal carries. The
 * key is the 88-character text itself, used as bytes, not the 64 bytes it decodes to. craft signs
 * any header and payload text independently of the code under test. With it, a token can announce
 * another algorithm yet carry a valid HMAC, or hold a broken payload under a valid signature, so
 * that one check is tested at a time. refusal runs the verifier and returns the reason it threw.
 */
#include "platform/crypto/jwt.h"

#include "platform/crypto/bytes.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo::crypto;

namespace {

// A signing secret of the installation's form: 64 bytes (here 0..63) as 88 characters of
// URL-safe Base64 with padding; the key is the text's bytes.
const QByteArray key =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0-Pw==";

// Computed with `openssl dgst -sha256 -hmac <key> -binary` over the header and payload texts
// {"alg":"HS256","typ":"JWT"} and
// {"id":"7f3c2a10-5b1e-4c9a-9d2f-0e8b6a4c1d35","email":"réception@hôtel.example","iat":1767225600}
const QString knownToken = QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
                                          "eyJpZCI6IjdmM2MyYTEwLTViMWUtNGM5YS05ZDJmLTBlOGI2YTRjMWQzNSIsImVtYW"
                                          "lsIjoicsOpY2VwdGlvbkBow7R0ZWwuZXhhbXBsZSIsImlhdCI6MTc2NzIyNTYwMH0."
                                          "YF5cseDx_dexSEeO3LypB_oNOcYIyKVpYDA9y_WcbEQ");

// The same way, for {"id":"u-2","email":null,"iat":0}.
const QString knownNullEmailToken =
    QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpZCI6InUtMiIsImVtYWlsIjpudWxsLCJpYXQiOjB9."
                   "gf-WwZKE6GuJAn-yOX94SEpUGob5istKKgftvBafGpI");

// The claims in the order id, email, iat, which is the order the known token's payload spells them
// in.
QList<JwtClaim> knownClaims()
{
    return {{QStringLiteral("id"), QStringLiteral("7f3c2a10-5b1e-4c9a-9d2f-0e8b6a4c1d35")},
            {QStringLiteral("email"), QString::fromUtf8("réception@hôtel.example")},
            {QStringLiteral("iat"), qint64(1767225600)}};
}

// Builds a token from raw header and payload texts, signed with HMAC-SHA256 under `signingKey`.
QString craft(const QByteArray &header, const QByteArray &payload, const QByteArray &signingKey = key)
{
    // Both parts are encoded without padding, since that is the default, and the MAC covers their
    // exact ASCII text joined by '.'.
    const QByteArray input = base64UrlEncode(header) + '.' + base64UrlEncode(payload);
    const QByteArray mac = QMessageAuthenticationCode::hash(input, signingKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(input + '.' + base64UrlEncode(mac));
}

// If the token is accepted, it records a failure and returns malformed, so the caller's own
// expectation still has a value to compare.
JwtError::Reason refusal(const QString &token)
{
    try {
        verifyHs256Jwt(token, key);
    } catch (const JwtError &error) {
        return error.reason();
    }
    ADD_FAILURE() << "accepted: " << token.toStdString();
    return JwtError::Reason::malformed;
}

} // namespace

TEST(Hs256Jwt, signsTheKnownVectorsWithClaimsInTheirOrder)
{
    // Byte-for-byte equality requires compact JSON, a header written as alg then typ, and claims
    // kept in list order.
    EXPECT_EQ(signHs256Jwt(knownClaims(), key), knownToken);
    const QList<JwtClaim> nullEmail{{QStringLiteral("id"), QStringLiteral("u-2")},
                                    {QStringLiteral("email"), QJsonValue::Null},
                                    {QStringLiteral("iat"), 0}};
    // A null claim is written as JSON null, not left out.
    EXPECT_EQ(signHs256Jwt(nullEmail, key), knownNullEmailToken);
}

TEST(Hs256Jwt, verifiesAndDecodesThePayload)
{
    const QJsonObject payload = verifyHs256Jwt(knownToken, key);
    EXPECT_EQ(payload.value(QLatin1String("id")).toString(),
              QStringLiteral("7f3c2a10-5b1e-4c9a-9d2f-0e8b6a4c1d35"));
    EXPECT_EQ(payload.value(QLatin1String("email")).toString(), QString::fromUtf8("réception@hôtel.example"));
    // iat is read back as a 64-bit integer with toInteger().
    EXPECT_EQ(payload.value(QLatin1String("iat")).toInteger(), 1767225600);

    const QJsonObject nullEmail = verifyHs256Jwt(knownNullEmailToken, key);
    EXPECT_TRUE(nullEmail.value(QLatin1String("email")).isNull());
}

TEST(Hs256Jwt, refusesChangedPayloadHeaderOrSignatureAndOtherKeys)
{
    const QStringList parts = knownToken.split(QLatin1Char('.'));
    const QByteArray otherPayload = R"({"id":"someone-else","email":"boss@hotel.example","iat":1767225600})";

    // Another payload under the original signature.
    const QString swappedPayload = parts[0] + QLatin1Char('.') +
                                   QString::fromLatin1(base64UrlEncode(otherPayload)) + QLatin1Char('.') +
                                   parts[2];
    // The signature covers the original payload only, so it fails for any other.
    EXPECT_EQ(refusal(swappedPayload), JwtError::Reason::badSignature);

    // One character of the signature changed.
    QString flipped = knownToken;
    // A 32-byte MAC takes 43 characters, the last holding two unused bits. Changing the
    // second-to-last character keeps the spelling canonical while giving a different MAC.
    flipped[flipped.size() - 2] =
        flipped[flipped.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(refusal(flipped), JwtError::Reason::badSignature);

    // The same header re-spelled (other key order) under the original signature.
    const QString respelledHeader = QString::fromLatin1(base64UrlEncode(R"({"typ":"JWT","alg":"HS256"})")) +
                                    QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2];
    // The MAC covers the header text as sent, so a reordered header fails even though its meaning
    // is unchanged.
    EXPECT_EQ(refusal(respelledHeader), JwtError::Reason::badSignature);

    // Well formed, signed with another key.
    EXPECT_EQ(refusal(craft(R"({"alg":"HS256","typ":"JWT"})", otherPayload, "another key")),
              JwtError::Reason::badSignature);
    // One extra byte of key is enough to change every signature.
    EXPECT_EQ(refusal(signHs256Jwt(knownClaims(), key + 'x')), JwtError::Reason::badSignature);
}

TEST(Hs256Jwt, refusesEveryAlgorithmButHs256)
{
    const QByteArray payload = R"({"id":"u-1","email":null,"iat":1})";
    const QString none = QString::fromLatin1(base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + '.' +
                                             base64UrlEncode(payload) + '.');
    // "none" with an empty signature is refused for its algorithm, not as malformed, so the
    // algorithm check comes before the empty-signature check that rejects the same shape under
    // HS256.
    EXPECT_EQ(refusal(none), JwtError::Reason::unsupportedAlgorithm);

    // Correctly signed with our key, but announcing another algorithm.
    for (const QByteArray &header :
         {QByteArray(R"({"alg":"none","typ":"JWT"})"), QByteArray(R"({"alg":"hs256","typ":"JWT"})"),
          QByteArray(R"({"alg":"HS512","typ":"JWT"})"), QByteArray(R"({"alg":["HS256"],"typ":"JWT"})"),
          QByteArray(R"({"typ":"JWT"})")})
        EXPECT_EQ(refusal(craft(header, payload)), JwtError::Reason::unsupportedAlgorithm)
            << header.constData();
}

TEST(Hs256Jwt, refusesMalformedTokensWithoutQuotingThem)
{
    const QStringList parts = knownToken.split(QLatin1Char('.'));
    // Every entry must be refused as malformed: wrong segment counts, empty segments, padding, the
    // standard alphabet, blanks, non-ASCII text, a payload that is not an object, and header or
    // payload text that is not JSON.
    const QString tokens[] = {
        QString(),
        QStringLiteral("not a token"),
        parts[0] + QLatin1Char('.') + parts[1],                    // two segments
        knownToken + QStringLiteral(".extra"),                     // four segments
        QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2], // empty header
        craft(R"({"alg":"HS256","typ":"JWT"})", ""),               // empty payload
        parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.'), // empty signature
        knownToken + QLatin1Char('='),                             // padding
        parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') +
            QString(parts[2]).replace('_', '/'),             // other alphabet
        QLatin1Char(' ') + knownToken,                       // blank
        craft(R"({"alg":"HS256","typ":"JWT"})", "[1,2]"),    // payload not an object
        craft(R"({"alg":"HS256","typ":"JWT"})", "{\"id\":"), // payload not JSON
        craft("HS256", R"({"id":"u-1"})"),                   // header not JSON
        QString::fromUtf8("é") + knownToken,                 // not ASCII
    };
    for (const QString &token : tokens) {
        try {
            verifyHs256Jwt(token, key);
            ADD_FAILURE() << "accepted: " << token.toStdString();
        } catch (const JwtError &error) {
            EXPECT_EQ(error.reason(), JwtError::Reason::malformed) << token.toStdString();
            // Every string contains the empty string, so the check that the message does not quote
            // the token is skipped for the empty token.
            if (!token.isEmpty()) {
                EXPECT_FALSE(QString::fromUtf8(error.what()).contains(token));
            }
        }
    }
}

TEST(Hs256Jwt, refusesAnEmptyKeyAndUnwritableClaims)
{
    // An empty key, whether signing or verifying, throws std::invalid_argument rather than
    // JwtError.
    EXPECT_THROW(signHs256Jwt(knownClaims(), QByteArray()), std::invalid_argument);
    EXPECT_THROW(verifyHs256Jwt(knownToken, QByteArray()), std::invalid_argument);
    // A claim name given twice cannot be written to one JSON object.
    EXPECT_THROW(signHs256Jwt({{QStringLiteral("id"), 1}, {QStringLiteral("id"), 2}}, key),
                 std::invalid_argument);
    // An Undefined value has no JSON spelling, so signing refuses it.
    EXPECT_THROW(signHs256Jwt({{QStringLiteral("id"), QJsonValue(QJsonValue::Undefined)}}, key),
                 std::invalid_argument);
}
