/*
 * Checks the byte helpers: secureRandomBytes, Base64 with the URL alphabet in padded and unpadded
 * forms, and constantTimeEquals. The decoder accepts only the exact text the encoder would write
 * for the chosen padding, and returns an empty optional for any other spelling. The first test
 * ties these together in the form a signing secret takes: 64 random bytes written as padded
 * URL-safe Base64.
 */
#include "platform/crypto/bytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo::crypto;

namespace {

// Byte i holds the value i, so 64 bytes cover every 6-bit value of the alphabet.
QByteArray countingBytes(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

} // namespace

TEST(SecureRandomBytes, signingSecretFormIs88UrlSafeCharactersThatDecodeTo64Bytes)
{
    const QByteArray first = secureRandomBytes(64);
    const QByteArray second = secureRandomBytes(64);
    ASSERT_EQ(first.size(), 64);
    EXPECT_NE(first, second);

    // 64 bytes are 21 full groups of 3 plus one leftover byte, so 22 groups of 4 give 88
    // characters, with "==" filling the last group.
    const QByteArray text = base64UrlEncode(first, Base64Padding::keep);
    EXPECT_EQ(text.size(), 88);
    EXPECT_TRUE(text.endsWith("=="));
    for (const char c : text.first(86))
        EXPECT_TRUE(
            QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_").contains(c))
            << c;
    EXPECT_EQ(base64UrlDecode(text, Base64Padding::keep), first);

    // Zero gives an empty array, and a negative count throws std::invalid_argument.
    EXPECT_TRUE(secureRandomBytes(0).isEmpty());
    EXPECT_EQ(secureRandomBytes(5).size(), 5);
    EXPECT_THROW(secureRandomBytes(-1), std::invalid_argument);
}

TEST(Base64Url, encodesWithTheUrlAlphabetAndTheChosenPadding)
{
    // Bytes 0..63 give every character, '-' and '_' included (checked with Python's
    // base64.urlsafe_b64encode).
    EXPECT_EQ(base64UrlEncode(countingBytes(64), Base64Padding::keep),
              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0-Pw==");
    // Without padding by default: 0xfb 0xff are the bits 111110 111111 1111(00), which give 62, 63
    // and 60, that is '-', '_' and '8'.
    EXPECT_EQ(base64UrlEncode(QByteArray("\xfb\xff", 2)), "-_8");
    EXPECT_EQ(base64UrlEncode(QByteArray("\xfb\xff", 2), Base64Padding::keep), "-_8=");
    EXPECT_EQ(base64UrlEncode(QByteArray()), "");
}

TEST(Base64Url, decodesOnlyTheFormTheEncoderWrites)
{
    EXPECT_EQ(base64UrlDecode("-_8"), QByteArray("\xfb\xff", 2));
    EXPECT_EQ(base64UrlDecode("-_8=", Base64Padding::keep), QByteArray("\xfb\xff", 2));
    EXPECT_EQ(base64UrlDecode(""), QByteArray());

    struct Case
    {
        const char *text;
        Base64Padding padding;
    };
    const Case refused[] = {
        {"+/8", Base64Padding::omit},  // standard alphabet
        {"-_8=", Base64Padding::omit}, // padding where none belongs
        {"-_8", Base64Padding::keep},  // padding missing
        {"-_8==", Base64Padding::keep},
        {"-_9", Base64Padding::omit},  // unused low bits set: a second spelling of "-_8"
        {"A", Base64Padding::omit},    // impossible length
        {"-_ 8", Base64Padding::omit}, // blank
        {"-_8\n", Base64Padding::omit},
        {"é", Base64Padding::omit},
    };
    // Refused text gives an empty optional rather than a throw.
    for (const Case &c : refused)
        EXPECT_FALSE(base64UrlDecode(c.text, c.padding).has_value()) << c.text;
}

TEST(ConstantTimeEquals, comparesContentAndLength)
{
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "xbc"));
    // A length difference alone is enough for false, even when one text is a prefix of the other.
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("abc", ""));
}
