/*
 * Reads and writes the users table behind UserDao: look-ups of live (not soft-deleted) rows, the
 * journaled insert, update and soft deletion, the password check and change, and the
 * synchronisation pair. Each asynchronous form moves its arguments into a job on db() that calls
 * the synchronous form, so a caller already holding the connection can run the same steps inside
 * its own transaction. The e-mail uniqueness test runs inside the same journaled job as the write
 * it guards, so the check and the write see the same rows. Every bcrypt hash and verification
 * happens inside a db() job.
 */
#include "data/dao/user_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/user_table.h"
#include "platform/clock.h"
#include "platform/crypto/bcrypt.h"
#include "base/custom_exception.h"

namespace quelmo {
namespace {

// The bcrypt cost factor for every hash made here; bcrypt's work doubles with each step of the
// cost.
constexpr int passwordHashCost = 10;

// At most one live row matching `where`; when several match (the same e-mail created at two
// desks), which one comes back is left to the database's row order.
std::optional<UserModel> readLiveUser(sql::Connection &connection, const sql::Expr &where)
{
    const UsersTable users;
    const std::optional<User> row =
        readRecord(connection, users, users.select().where(where && col(&User::deletedAt).isNull()).limit(1));
    return row ? std::optional(UserModel::fromData(*row)) : std::nullopt;
}

// Whether a live user other than `except` holds the e-mail.
bool emailTaken(sql::Connection &connection, const QString &email,
                const std::optional<QString> &except = std::nullopt)
{
    // An update passes its own id as `except`, so keeping the same e-mail does not count as taken
    // by itself.
    return dao::liveValueTaken(connection, UsersTable().sqlName(), QStringLiteral("email"), email, except);
}

} // namespace

QCoro::Task<std::optional<UserModel>> UserDao::getUserByEmail(QString email)
{
    auto job = [email = std::move(email)](sql::Connection &connection) {
        return readLiveUser(connection, col(&User::email).eq(email));
    };
    return db().run(std::move(job));
}

QCoro::Task<UserDao::PasswordCheck> UserDao::checkPasswordByEmail(QString email, QString password)
{
    auto job = [email = std::move(email), password = std::move(password)](sql::Connection &connection) {
        // Two desks may each have created the same person: every live row holding the e-mail is
        // a candidate, and the one whose hash the password matches is the user. Without a match
        // the answer names a row with a hash if there is one (a wrong password), else any row (a
        // user without a password).
        const UsersTable users;
        PasswordCheck check;
        // Walks every live row with the e-mail and returns at the first one whose hash the
        // password verifies against.
        for (const User &row : readRecords(connection, users,
                                           col(&User::email).eq(email) && col(&User::deletedAt).isNull())) {
            const QString &hash = row.password;
            // A row with an empty hash is never verified, so it can only be kept as the fallback
            // below.
            if (!hash.isEmpty() && crypto::bcryptVerify(password, hash))
                return PasswordCheck{.user = UserModel::fromData(row), .matches = true};
            // `hasHash` describes the fallback kept so far. Example: row A without a hash, then
            // row B with a hash the password misses. After A the fallback is A; at B, A has no
            // hash and B has one, so B replaces it and the answer is B with `matches` false, read
            // as a wrong password.
            const bool hasHash = check.user && check.user->password && !check.user->password->isEmpty();
            if (!check.user || (!hasHash && !hash.isEmpty()))
                check.user = UserModel::fromData(row);
        }
        return check;
    };
    return db().run(std::move(job));
}

QCoro::Task<QString> UserDao::hashPassword(QString password)
{
    // The connection is not used: the job exists only to run the hashing on the database worker.
    return db().run([password = std::move(password)](sql::Connection &) {
        return crypto::bcryptHash(password, passwordHashCost);
    });
}

std::optional<UserModel> UserDao::getUserById(sql::Connection &connection, const QString &id)
{
    return readLiveUser(connection, col(&User::id).eq(id));
}

QCoro::Task<std::optional<UserModel>> UserDao::getUserById(QString id)
{
    auto job = [id = std::move(id)](sql::Connection &connection) { return getUserById(connection, id); };
    return db().run(std::move(job));
}

QCoro::Task<QList<UserModel>> UserDao::getUsersByHotel(QString hotelId)
{
    return dao::readLive<UserModel>(db().users(), col(&User::hotelId).eq(hotelId));
}

void UserDao::insertUser(sql::Connection &connection, const UserModel &user,
                         const std::optional<QString> &userId)
{
    // The row is built before the job, with the password exactly as given; absent fields stay out
    // of the insert.
    const UsersCompanion row{.name = absentIfNull(user.name),
                             .phone = absentIfNull(user.phone),
                             .role = absentIfNull(user.role),
                             .email = absentIfNull(user.email),
                             .picture = absentIfNull(user.picture),
                             .bytes = absentIfNull(user.bytes),
                             .password = absentIfNull(user.password),
                             .isActive = absentIfNull(user.isActive),
                             .hotelId = absentIfNull(user.hotelId)};
    ActivityDao::journaled(connection, ActivityCode::userCreated, userId, [&](sql::Connection &c) {
        // Throwing here, before the insert, aborts the journaled write, so neither a row nor a
        // journal entry is left behind.
        if (user.email && emailTaken(c, *user.email))
            throw UserEmailTakenException();
        insert(c, row);
    });
}

QCoro::Task<void> UserDao::insertUser(UserModel user, std::optional<QString> userId)
{
    auto job = [user = std::move(user), userId = std::move(userId)](sql::Connection &connection) {
        insertUser(connection, user, userId);
    };
    // db().transaction wraps the job, so a throw from the synchronous form undoes everything it
    // wrote.
    return db().transaction(std::move(job));
}

void UserDao::updateUser(sql::Connection &connection, const UserModel &user,
                         const std::optional<QString> &userId)
{
    // Throws when the model has no id, before any read or write.
    const QString &id = dao::requireId(user.id, "updateUser");
    // The password is left out of the companion, so an update never touches the stored hash;
    // dao::changed stamps the row with the current time.
    const UsersCompanion row = dao::changed(UsersCompanion{.name = absentIfNull(user.name),
                                                           .phone = absentIfNull(user.phone),
                                                           .role = absentIfNull(user.role),
                                                           .email = absentIfNull(user.email),
                                                           .picture = absentIfNull(user.picture),
                                                           .bytes = absentIfNull(user.bytes),
                                                           .isActive = absentIfNull(user.isActive),
                                                           .hotelId = absentIfNull(user.hotelId)},
                                            currentDateTime());
    ActivityDao::journaled(connection, ActivityCode::userUpdated, userId, [&](sql::Connection &c) {
        // Passing `id` keeps the user's own row from counting against its new e-mail.
        if (user.email && emailTaken(c, *user.email, id))
            throw UserEmailTakenException();
        update(c, row, col(&User::id).eq(id));
    });
}

QCoro::Task<void> UserDao::updateUser(UserModel user, std::optional<QString> userId)
{
    auto job = [user = std::move(user), userId = std::move(userId)](sql::Connection &connection) {
        updateUser(connection, user, userId);
    };
    return db().transaction(std::move(job));
}

void UserDao::deleteUser(sql::Connection &connection, const QString &id, const std::optional<QString> &userId)
{
    // One timestamp is taken before the job, so the deletion and update times written match.
    const auto row = dao::softDeleted<UsersCompanion>(currentDateTime());
    ActivityDao::journaled(connection, ActivityCode::userDeleted, userId,
                           [&](sql::Connection &c) { update(c, row, col(&User::id).eq(id)); });
}

QCoro::Task<void> UserDao::deleteUser(QString id, std::optional<QString> userId)
{
    auto job = [id = std::move(id), userId = std::move(userId)](sql::Connection &connection) {
        deleteUser(connection, id, userId);
    };
    return db().transaction(std::move(job));
}

QCoro::Task<void> UserDao::changePassword(QString id, QString oldPassword, QString newPassword)
{
    // One job: the check and the write see the same stored hash (no other job runs in between),
    // and bcrypt's ~60 ms per hash is spent on the worker instead of freezing the screens.
    auto job = [id = std::move(id), oldPassword = std::move(oldPassword),
                newPassword = std::move(newPassword)](sql::Connection &connection) {
        // Goes through getUserById on the same connection, so a soft-deleted user throws
        // userNotFound like a missing one.
        const std::optional<UserModel> user = getUserById(connection, id);
        if (!user)
            throw CustomException::userNotFound();
        // A user without a stored hash is verified against an empty string.
        if (!crypto::bcryptVerify(oldPassword, user->password.value_or(QString())))
            throw CustomException::invalidPassword();
        const QString hash = crypto::bcryptHash(newPassword, passwordHashCost);
        // The single update is not journaled; dao::changed marks the row unsynchronised, so the
        // next push sends the new hash.
        update(connection, dao::changed(UsersCompanion{.password = Value(hash)}, currentDateTime()),
               col(&User::id).eq(id));
    };
    return db().run(std::move(job));
}

QCoro::Task<QList<UserModel>> UserDao::getUnsyncedUsers()
{
    // The read and the mark work on db().users() through the shared templates of sync_pairs.h.
    return readUnsynced<UserModel>(db().users());
}

QCoro::Task<QStringList> UserDao::markUserSynced(QList<UserModel> pushed)
{
    return markSyncedIfUnchanged(db().users(), std::move(pushed));
}

QStringList UserDao::markUserSynced(sql::Connection &connection, const QList<UserModel> &pushed)
{
    // The synchronous mark for a caller's transaction, with the same per-row comparison as the
    // asynchronous one.
    return detail::markSyncedIfUnchanged(connection, db().users(), pushed);
}

} // namespace quelmo
