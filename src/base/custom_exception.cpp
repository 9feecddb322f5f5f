/*
 * Defines the static accessors of CustomException. Each returns the single shared instance of its
 * CodedException kind, built on first use, so every throw of that kind uses one object.
 */
#include "base/custom_exception.h"

namespace quelmo {

const InvalidCredentialsException &CustomException::invalidCredentials()
{
    return InvalidCredentialsException::instance();
}

const InvalidPasswordException &CustomException::invalidPassword()
{
    return InvalidPasswordException::instance();
}

const UserNotFoundException &CustomException::userNotFound()
{
    return UserNotFoundException::instance();
}

const RoomNumberException &CustomException::roomNumberTaken()
{
    return RoomNumberException::instance();
}

const NetworkException &CustomException::networkError()
{
    return NetworkException::instance();
}

} // namespace quelmo
