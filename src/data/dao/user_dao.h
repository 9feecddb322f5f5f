#pragma once

// The hotel's staff: look-ups for the sign-in and the settings, and the writes of the team and
// profile screens. "Live" means not soft-deleted. Every write but the password change runs in one
// transaction whose last step is its journal entry (ActivityDao::journaled), so a write without an
// acting user fails as a whole and leaves nothing behind.
//
// Synchronous forms run inside a job that already holds the connection (a caller's transaction);
// the asynchronous forms run as jobs of their own on db().

#include "data/models/user_model.h"
#include "platform/sql/connection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

class UserDao final
{
public:
    UserDao() = delete;

    // The live user with exactly this e-mail (case-sensitive), or nothing.
    static QCoro::Task<std::optional<UserModel>> getUserByEmail(QString email);
    // The live user with exactly this e-mail whose stored bcrypt hash the password matches, with
    // `matches` true; several live users may share an e-mail (created at two desks) and each is
    // checked. Without a match, one of them (one with a hash where there is one) or nothing. The
    // hashes are checked on the database worker, as changePassword does: their ~60 ms each do not
    // freeze the screens.
    struct PasswordCheck
    {
        std::optional<UserModel> user;
        bool matches = false;
    };
    static QCoro::Task<PasswordCheck> checkPasswordByEmail(QString email, QString password);
    // The bcrypt hash a new password is stored as, made on the database worker for the same reason.
    static QCoro::Task<QString> hashPassword(QString password);
    // The live user with this id, or nothing.
    static std::optional<UserModel> getUserById(sql::Connection &connection, const QString &id);
    static QCoro::Task<std::optional<UserModel>> getUserById(QString id);
    // The live users of a hotel, in no fixed order.
    static QCoro::Task<QList<UserModel>> getUsersByHotel(QString hotelId);

    // A new row from the model's fields that are set (a new id; not synchronised; created and
    // updated now; an absent active flag is false), then "user_created". The password is stored as
    // given: the caller passes a bcrypt hash, never a typed password. Throws InvalidDataException
    // (name, role, e-mail, password or hotel id missing), UserEmailTakenException
    // ("USER_EMAIL_TAKEN": a live user holds the e-mail).
    static void insertUser(sql::Connection &connection, const UserModel &user,
                           const std::optional<QString> &userId);
    static QCoro::Task<void> insertUser(UserModel user, std::optional<QString> userId);

    // Writes name, e-mail, phone, active flag, role, picture, picture bytes and hotel id where the
    // model has them (an absent field keeps its column), `synced` false and `updated_at` now, then
    // "user_updated". Never the password. std::invalid_argument when the model has no id;
    // UserEmailTakenException when another live user holds the new e-mail.
    static void updateUser(sql::Connection &connection, const UserModel &user,
                           const std::optional<QString> &userId);
    static QCoro::Task<void> updateUser(UserModel user, std::optional<QString> userId);

    // Soft deletion (deleted and updated now, not synchronised), then "user_deleted".
    static void deleteUser(sql::Connection &connection, const QString &id,
                           const std::optional<QString> &userId);
    static QCoro::Task<void> deleteUser(QString id, std::optional<QString> userId);

    // Checks the typed old password against the live user's stored bcrypt hash ("$2a$", "$2b$" or
    // "$2y$") and stores a new "$2a$" hash of cost 10 with a fresh salt; the row becomes
    // unsynchronised so the next push sends the new hash. No journal entry. Throws
    // UserNotFoundException (no live user with that id) and InvalidPasswordException (wrong old
    // password), both before anything is written; crypto::BcryptError for a password holding a
    // NUL character. The hashing runs on the database worker, not on the UI thread.
    static QCoro::Task<void> changePassword(QString id, QString oldPassword, QString newPassword);

    // The read-and-mark pair of the synchronisation (deleted rows included; the mark sets only
    // `synced`, on the pushed rows still unchanged, and returns their ids).
    static QCoro::Task<QList<UserModel>> getUnsyncedUsers();
    static QCoro::Task<QStringList> markUserSynced(QList<UserModel> pushed);
    static QStringList markUserSynced(sql::Connection &connection, const QList<UserModel> &pushed);
};

} // namespace quelmo
