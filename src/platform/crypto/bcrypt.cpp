/*
 * Hashes and checks passwords with bcrypt through the reentrant crypt_gensalt_rn and crypt_rn,
 * each call using its own zeroed heap crypt_data. Hashing draws a 16-byte salt from the system
 * generator, builds a "$2a$" setting with the cost, and hashes the UTF-8 password against it.
 * Verifying hands the stored hash itself to crypt_rn as the setting, and the output equals that
 * hash exactly when the password matches.
 */
#include "platform/crypto/bcrypt.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <crypt.h>

#include <array>
#include <cstring>
#include <memory>

namespace quelmo::crypto {
namespace {

constexpr int bcryptSaltBytes = 16;

bool hasBcryptPrefix(const QByteArray &hash)
{
    // Any other prefix is refused before crypt_rn is reached, since crypt_rn would run whichever
    // scheme a setting names.
    return hash.startsWith("$2a$") || hash.startsWith("$2b$") || hash.startsWith("$2y$");
}

bool constantTimeEquals(const char *a, const QByteArray &b)
{
    const std::size_t length = std::strlen(a);
    // Strings of different lengths return at once; strings of equal length are scanned to the end,
    // with no early exit on a differing byte.
    if (length != std::size_t(b.size()))
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[qsizetype(i)]);
    return difference == 0;
}

// struct crypt_data is about 32 KiB: it lives on the heap, zeroed as crypt_rn wants it.
std::unique_ptr<crypt_data> newCryptData()
{
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    return data;
}

} // namespace

QString bcryptHash(const QString &password, int cost)
{
    if (cost < 4 || cost > 31)
        throw BcryptError("bcrypt cost must lie between 4 and 31");
    const QByteArray secret = password.toUtf8();
    // The password is passed as a C string, so a NUL would cut it short and only its start would
    // be hashed.
    if (secret.contains('\0'))
        throw BcryptError("a password may not hold a NUL character");

    // Four 32-bit words make the 16 salt bytes that crypt_gensalt_rn reads.
    std::array<quint32, bcryptSaltBytes / sizeof(quint32)> random;
    QRandomGenerator::system()->fillRange(random.data(), qsizetype(random.size()));
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
    if (!crypt_gensalt_rn("$2a$", static_cast<unsigned long>(cost),
                          reinterpret_cast<const char *>(random.data()), bcryptSaltBytes, setting.data(),
                          int(setting.size())))
        throw BcryptError("cannot make a bcrypt salt");

    const std::unique_ptr<crypt_data> data = newCryptData();
    const char *hash = crypt_rn(secret.constData(), setting.data(), data.get(), int(sizeof(crypt_data)));
    if (!hash)
        throw BcryptError("bcrypt hashing failed");
    return QString::fromLatin1(hash);
}

bool bcryptVerify(const QString &password, const QString &hash)
{
    const QByteArray setting = hash.toLatin1();
    const QByteArray secret = password.toUtf8();
    if (!hasBcryptPrefix(setting) || setting.contains('\0') || secret.contains('\0'))
        return false;
    const std::unique_ptr<crypt_data> data = newCryptData();
    // crypt_rn answers NULL for a setting it cannot read.
    const char *computed =
        crypt_rn(secret.constData(), setting.constData(), data.get(), int(sizeof(crypt_data)));
    return computed && constantTimeEquals(computed, setting);
}

} // namespace quelmo::crypto
