#pragma once

#include <QString>

#include <cstddef>
#include <exception>

namespace quelmo {

// A code as a template argument: CodedException<"ROOM_NUMBER_TAKEN">.
template<size_t N>
struct ErrorCode
{
    consteval ErrorCode(const char (&text)[N])
    {
        for (size_t i = 0; i < N; ++i)
            value[i] = text[i];
    }
    char value[N]{};
};

template<ErrorCode Code>
class CodedException;

// The application's own errors. Each kind is one type, known by a fixed code that is also its
// text form (what()); exToString() turns the code into the French or English message. They carry
// no data, so one shared instance per kind serves everyone:
//     throw CustomException::roomNumberTaken();       // throws a RoomNumberException
//     catch (const RoomNumberException &) { ... }     // callers tell the kinds apart by type
//
// To add an error: declare its type below (using XException = CodedException<"X_CODE">;), give
// it a shared instance here if you like (or use XException::instance()), and add its code with
// the French and English messages to the table in utils/ex_to_string.cpp.
class CustomException : public std::exception
{
public:
    const char *what() const noexcept override { return m_code; }
    QString code() const { return QString::fromLatin1(m_code); }

    static const CodedException<"INVALID_EMAIL_OR_PASSWORD"> &invalidCredentials();
    static const CodedException<"INVALID_PASSWORD"> &invalidPassword();
    static const CodedException<"USER_NOT_FOUND"> &userNotFound();
    static const CodedException<"ROOM_NUMBER_TAKEN"> &roomNumberTaken();
    static const CodedException<"NETWORK_ERROR"> &networkError();

protected:
    explicit CustomException(const char *code) noexcept
        : m_code(code)
    {}

private:
    const char *m_code; // static storage: copies are cheap and never throw
};

// One error kind per code. Different codes are unrelated types below CustomException.
template<ErrorCode Code>
class CodedException final : public CustomException
{
public:
    CodedException() noexcept
        : CustomException(Code.value)
    {}

    // The one shared instance, made on first use.
    static const CodedException &instance()
    {
        static const CodedException s_instance;
        return s_instance;
    }
};

using InvalidCredentialsException = CodedException<"INVALID_EMAIL_OR_PASSWORD">;
using InvalidPasswordException = CodedException<"INVALID_PASSWORD">;
using UserNotFoundException = CodedException<"USER_NOT_FOUND">;
using RoomNumberException = CodedException<"ROOM_NUMBER_TAKEN">;
// A reservation whose stay overlaps another live, uncancelled reservation of the same room.
using RoomAlreadyBookedException = CodedException<"ROOM_ALREADY_BOOKED">;
// A reservation whose check-out is not after its check-in.
using StayDatesException = CodedException<"CHECKOUT_NOT_AFTER_CHECKIN">;
// A stay status that the reservation's current one, or its dates, do not allow (stay_rules.h).
using StayStatusChangeException = CodedException<"STAY_STATUS_NOT_ALLOWED">;
// A change asked of a reservation that is no longer stored (deleted meanwhile, by a pull say).
using ReservationNotFoundException = CodedException<"RESERVATION_NOT_FOUND">;
// Deleting a room that still has reservations in use or paid (which would vanish from every list
// and total that joins the room).
using RoomHasReservationsException = CodedException<"ROOM_HAS_RESERVATIONS">;
// Raised by the HTTP client's offline check (it becomes the cause of the HTTP failure).
using NetworkException = CodedException<"NETWORK_ERROR">;
// Deleting a client who still has reservations (which would vanish from every list and total).
using ClientHasReservationsException = CodedException<"CLIENT_HAS_RESERVATIONS">;
// A new client whose identity-document number another client row holds (deleted ones included).
using ClientIdNumberTakenException = CodedException<"CLIENT_ID_NUMBER_TAKEN">;
// A user created or changed with an e-mail that another user row holds (deleted ones included).
using UserEmailTakenException = CodedException<"USER_EMAIL_TAKEN">;
// Creating, deleting or changing another user (or one's own role, hotel or active flag) by a
// signed-in user whose role is not admin, manager or owner, or with nobody signed in.
using UserManagementNotAllowedException = CodedException<"USER_MANAGEMENT_NOT_ALLOWED">;
// Deleting the account one is signed in with.
using OwnAccountDeletionException = CodedException<"CANNOT_DELETE_OWN_ACCOUNT">;
// The cause of an HTTP failure whose answer passed the client's size cap.
using AnswerTooLargeException = CodedException<"ANSWER_TOO_LARGE">;
// The cause of an HTTP failure whose exchange outlasted the client's deadline.
using AnswerTooSlowException = CodedException<"ANSWER_TOO_SLOW">;

} // namespace quelmo
