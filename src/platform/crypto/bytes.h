#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quelmo::crypto {

// `count` bytes from the operating system's cryptographically secure source
// (QRandomGenerator::system()). Throws std::invalid_argument when count is negative.
QByteArray secureRandomBytes(qsizetype count);

enum class Base64Padding {
    omit, // no trailing '=' (token segments)
    keep, // trailing '=' up to a multiple of four characters
};

// URL-safe Base64: '-' and '_' in place of '+' and '/'.
QByteArray base64UrlEncode(QByteArrayView bytes, Base64Padding padding = Base64Padding::omit);

// The bytes of a text exactly as base64UrlEncode writes it with the same padding; any other text
// (other characters, blanks, wrong padding, impossible length, stray low bits) gives nothing, so
// each byte sequence has one accepted form.
std::optional<QByteArray> base64UrlDecode(QByteArrayView text, Base64Padding padding = Base64Padding::omit);

// Compares two byte sequences in a time that depends on their lengths only, never on where they
// differ (signatures, hashes).
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

} // namespace quelmo::crypto
