/*
 * Checks bcryptHash and bcryptVerify: the hash format and cost, the three accepted prefixes, the
 * 72-byte limit, and the refusal of malformed hashes and of embedded NUL characters. Verification
 * is expected to answer false for any hash it cannot use, while hashing throws BcryptError on bad
 * input.
 */
#include "platform/crypto/bcrypt.h"

#include <gtest/gtest.h>

using namespace quelmo::crypto;

namespace {

QString withPrefix(const QString &hash, const QString &prefix)
{
    // Replaces the four-character prefix, for example "$2a$04$..." with "$2b$" gives "$2b$04$...",
    // and leaves cost, salt and checksum unchanged.
    return prefix + hash.mid(4);
}

} // namespace

TEST(Bcrypt, hashesAs2aAndVerifiesEachPrefix)
{
    const QString hash = bcryptHash("correct horse", 4);
    ASSERT_TRUE(hash.startsWith("$2a$04$")) << hash.toStdString();
    // 60 characters in all: the seven-character prefix and cost, then the salt and the checksum.
    EXPECT_EQ(hash.size(), 60);
    EXPECT_NE(bcryptHash("correct horse", 4), hash); // a fresh salt each time

    // $2a$, $2b$ and $2y$ compute the same for passwords without 8-bit characters.
    for (const QString prefix : {"$2a$", "$2b$", "$2y$"}) {
        const QString rewritten = withPrefix(hash, prefix);
        EXPECT_TRUE(bcryptVerify("correct horse", rewritten)) << rewritten.toStdString();
        EXPECT_FALSE(bcryptVerify("correct horsE", rewritten)) << rewritten.toStdString();
        EXPECT_FALSE(bcryptVerify("", rewritten)) << rewritten.toStdString();
    }
}

TEST(Bcrypt, defaultCostIsTenAndEightBitPasswordsRoundTrip)
{
    // With no cost given, the hash carries cost 10.
    const QString hash = bcryptHash("mötdepässe€");
    EXPECT_TRUE(hash.startsWith("$2a$10$")) << hash.toStdString();
    EXPECT_TRUE(bcryptVerify("mötdepässe€", hash));
    EXPECT_FALSE(bcryptVerify("motdepasse€", hash));
}

TEST(Bcrypt, verifiesAPublishedVector)
{
    // A fixed hash with a known password: only "U*U" verifies, and a one-character change fails.
    EXPECT_TRUE(bcryptVerify("U*U", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"));
    EXPECT_FALSE(bcryptVerify("U*V", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"));
}

TEST(Bcrypt, malformedOrForeignHashesAreFalse)
{
    const QString good = bcryptHash("pw", 4);
    QString altered = good;
    // Changing the last character alters the checksum but keeps the length and the alphabet, so
    // only the comparison can reject it.
    altered[59] = altered[59] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    const QString cases[] = {
        "",
        "$2a$",
        "$2a$04$short",
        good.left(40),
        altered,
        withPrefix(good, "$2x$"),
        "$1$saltsalt$ZIyD1dhsgmN2aD.kn2Vs/.", // MD5-crypt, not accepted as a password hash here
        "plain-text-password",
        "$2a$99$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW",
        QString("$2a$04$") + QChar(0x00e9) + good.mid(8),
    };
    // Each case must give false, not throw.
    for (const QString &hash : cases)
        EXPECT_FALSE(bcryptVerify("pw", hash)) << hash.toStdString();
}

TEST(Bcrypt, onlyTheFirst72BytesCount)
{
    // 72 'a' characters fill the limit, so whatever follows is ignored; 71 characters is a
    // different password.
    const QString base(72, QLatin1Char('a'));
    const QString hash = bcryptHash(base + "X", 4);
    EXPECT_TRUE(bcryptVerify(base + "Y", hash));
    EXPECT_TRUE(bcryptVerify(base, hash));
    EXPECT_FALSE(bcryptVerify(base.left(71), hash));
}

TEST(Bcrypt, refusesBadInput)
{
    // Costs 3 and 32 lie outside the accepted range.
    EXPECT_THROW(bcryptHash("pw", 3), BcryptError);
    EXPECT_THROW(bcryptHash("pw", 32), BcryptError);
    // Hashing refuses a NUL, while verifying with one only answers false.
    EXPECT_THROW(bcryptHash(QString("pw") + QChar(0) + "tail", 4), BcryptError);
    // A NUL would end the password early: "pw" + NUL + anything must not pass for "pw".
    EXPECT_FALSE(bcryptVerify(QString("pw") + QChar(0) + "tail", bcryptHash("pw", 4)));
}
