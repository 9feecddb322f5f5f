#pragma once

#include <QString>

#include <stdexcept>

namespace quelmo::crypto {

class BcryptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A new "$2a$" bcrypt hash of the password's UTF-8 bytes with a fresh random salt. The cost is the
// base-2 logarithm of the rounds (4..31; 10 takes about 60 ms). bcrypt reads at most 72 bytes of
// the password. Throws BcryptError for a cost out of range or a password holding a NUL character
// (which would end it early).
QString bcryptHash(const QString &password, int cost = 10);

// Whether the password matches a "$2a$", "$2b$" or "$2y$" hash. Anything else (empty, malformed,
// another scheme), or a password holding a NUL character, gives false.
bool bcryptVerify(const QString &password, const QString &hash);

} // namespace quelmo::crypto
