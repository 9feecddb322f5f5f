#include "platform/crypto/bytes.h"

#include <QList>
#include <QRandomGenerator>

#include <stdexcept>

namespace quelmo::crypto {

namespace {

QByteArray::Base64Options base64Options(Base64Padding padding)
{
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (padding == Base64Padding::omit)
        options |= QByteArray::OmitTrailingEquals;
    return options;
}

} // namespace

QByteArray secureRandomBytes(qsizetype count)
{
    if (count < 0)
        throw std::invalid_argument("secureRandomBytes: negative count");
    // The generator fills whole 32-bit words; draw enough of them and keep `count` bytes.
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return QByteArray(reinterpret_cast<const char *>(words.constData()), count);
}

QByteArray base64UrlEncode(QByteArrayView bytes, Base64Padding padding)
{
    return bytes.toByteArray().toBase64(base64Options(padding));
}

std::optional<QByteArray> base64UrlDecode(QByteArrayView text, Base64Padding padding)
{
    auto decoded = QByteArray::fromBase64Encoding(
        text.toByteArray(), base64Options(padding) | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    // Qt's decoder is lenient about padding and unused low bits: accept only the one form the
    // encoder writes.
    if (base64UrlEncode(decoded.decoded, padding) != text)
        return std::nullopt;
    return std::move(decoded.decoded);
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // volatile keeps the compiler from turning the loop into an early-exit comparison.
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace quelmo::crypto
