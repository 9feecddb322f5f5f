/*
 * Tests the user data-access calls against a seeded database: changing and checking passwords
 * across bcrypt version tags, soft deletion, partial updates and the rule that a live user's
 * e-mail is unique. Each test starts from the hotel made in SetUp and seeds users through the
 * DaoTest helpers. It runs the asynchronous call to the end with test::await, then reads the
 * stored row back and compares it. Table-driven tests loop over cases under SCOPED_TRACE, so a
 * failure names its case. A ManualClock installed by ScopedClockOverride makes updatedAt and
 * deletedAt equal to a known instant. Journal effects are checked through the activities count or
 * journal().
 */
#include "data/dao/user_dao.h"

#include "dao_fixture.h"
#include "platform/crypto/bcrypt.h"
#include "base/custom_exception.h"

using namespace quelmo;

namespace {

class UserDaoTest : public test::DaoTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs before any seeding, so the group and hotel are written into the
        // state the base fixture prepares.
        DaoTest::SetUp();
        m_hotel = seedHotel(QStringLiteral("Hôtel du Lac"), seedGroup());
    }

    // Id returned by seedHotel; every user seeded here belongs to it unless a test makes a second
    // hotel.
    QString m_hotel;
};

// A stored hash of another bcrypt variant: the same computation under another prefix.
QString hashWithPrefix(const QString &password, const QString &prefix)
{
    // Hashes with a low cost factor, which keeps each case quick; the result is a genuine bcrypt
    // hash of the password.
    QString hash = crypto::bcryptHash(password, 4);
    // Overwrites the first four characters, so the helper relies on the hash beginning with a
    // four-character version tag such as $2a$. For example, the prefix $2y$ turns a $2a$ hash into
    // a $2y$ one with the same salt and digest.
    return hash.replace(0, 4, prefix);
}

} // namespace

TEST_F(UserDaoTest, changePasswordChecksTheOldOneAndStoresAFreshHash)
{
    struct Case
    {
        const char *name;
        QString storedPrefix;
        bool knownId;
        bool deleted;
        QString oldPassword;
        QString expectedError; // empty: succeeds
    };
    // Three cases differ only in the stored version tag and must all succeed. The others fail: a
    // password differing only by letter case, an id no user has, and a soft-deleted user, which
    // counts as not found.
    const Case cases[] = {
        {"2a hash", QStringLiteral("$2a$"), true, false, QStringLiteral("ancien"), {}},
        {"2b hash", QStringLiteral("$2b$"), true, false, QStringLiteral("ancien"), {}},
        {"2y hash", QStringLiteral("$2y$"), true, false, QStringLiteral("ancien"), {}},
        {"wrong old password", QStringLiteral("$2a$"), true, false, QStringLiteral("Ancien"),
         QStringLiteral("INVALID_PASSWORD")},
        {"unknown id", QStringLiteral("$2a$"), false, false, QStringLiteral("ancien"),
         QStringLiteral("USER_NOT_FOUND")},
        {"deleted user", QStringLiteral("$2a$"), true, true, QStringLiteral("ancien"),
         QStringLiteral("USER_NOT_FOUND")},
    };
    // A fixed clock lets the success branch compare updatedAt with clock.now() exactly.
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString email = QStringLiteral("u%1@example.org").arg(++n);
        const QString id = seedUser(email, m_hotel, hashWithPrefix(QStringLiteral("ancien"), c.storedPrefix));
        if (c.deleted)
            softDelete<User>(id);
        // Snapshot taken after the optional soft delete, so a failing case can be shown to leave
        // the row exactly as it was.
        const User before = *stored<User>(id);

        // For the unknown-id case the call targets an id no seeded row has, while the seeded row
        // is still read back to prove nothing touched it.
        const QString target = c.knownId ? id : QStringLiteral("no-such-user");
        QString error;
        try {
            test::await(UserDao::changePassword(target, c.oldPassword, QStringLiteral("nouveau")));
        } catch (const CustomException &e) {
            // Only CustomException is caught and reduced to its code; any other exception escapes
            // the loop and fails the test.
            error = e.code();
        }
        EXPECT_EQ(error, c.expectedError);

        const User after = *stored<User>(id);
        if (c.expectedError.isEmpty()) {
            // Whatever tag the old hash carried, the new one is expected under $2a$ with cost 10.
            EXPECT_TRUE(after.password.startsWith(QStringLiteral("$2a$10$"))) << after.password.toStdString();
            EXPECT_TRUE(crypto::bcryptVerify(QStringLiteral("nouveau"), after.password));
            EXPECT_FALSE(crypto::bcryptVerify(QStringLiteral("ancien"), after.password));
            // synced is cleared by a successful change, as it is by the other writes tested below.
            EXPECT_FALSE(after.synced);
            EXPECT_EQ(after.updatedAt, clock.now());
        } else {
            // On any refusal the whole row, synced and updatedAt included, must equal the
            // snapshot.
            EXPECT_TRUE(after == before) << toString(after).toStdString();
        }
    }
    // Checked once after all cases, so neither a success nor a refusal may add to the activities
    // table.
    EXPECT_EQ(count(QStringLiteral("activities")), 0) << "a password change writes no journal entry";
}

// The sign-in's local check: the live user of exactly that e-mail, and whether the password
// matches its hash of any bcrypt variant; a user without a usable hash never matches.
TEST_F(UserDaoTest, thePasswordIsCheckedAgainstTheLiveUserOfExactlyThatEmail)
{
    struct Case
    {
        const char *name;
        QString stored; // the stored hash
        bool deleted;
        QString email;
        QString password;
        bool found;
        bool matches;
    };
    const QString awa = QStringLiteral("awa@example.org");
    const QString secret = QStringLiteral("s3cret");
    // A plain-text value equal to the password still must not match, so the check never compares
    // unhashed text. An empty hash with an empty password finds the user but does not match.
    const Case cases[] = {
        {"2a hash", hashWithPrefix(secret, QStringLiteral("$2a$")), false, awa, secret, true, true},
        {"2b hash", hashWithPrefix(secret, QStringLiteral("$2b$")), false, awa, secret, true, true},
        {"2y hash", hashWithPrefix(secret, QStringLiteral("$2y$")), false, awa, secret, true, true},
        {"wrong password", hashWithPrefix(secret, QStringLiteral("$2a$")), false, awa,
         QStringLiteral("S3cret"), true, false},
        {"no hash", QString(), false, awa, QString(), true, false},
        {"not a hash", QStringLiteral("s3cret"), false, awa, secret, true, false},
        {"other case of the e-mail", hashWithPrefix(secret, QStringLiteral("$2a$")), false,
         QStringLiteral("Awa@example.org"), secret, false, false},
        {"deleted user", hashWithPrefix(secret, QStringLiteral("$2a$")), true, awa, secret, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case seeds the same address; the previous case's row was removed at the end of its
        // iteration.
        const QString id = seedUser(awa, m_hotel, c.stored);
        if (c.deleted)
            softDelete<User>(id);
        const UserDao::PasswordCheck check = test::await(UserDao::checkPasswordByEmail(c.email, c.password));
        EXPECT_EQ(check.user.has_value(), c.found);
        // Compares the found id with the seeded one, or both absent, so a lookup returning some
        // other row also fails.
        EXPECT_EQ(check.user ? check.user->id : std::nullopt, c.found ? std::optional(id) : std::nullopt);
        EXPECT_EQ(check.matches, c.matches);
        // Removes the row outright rather than soft-deleting it, so the next case that seeds the
        // same address meets no earlier row.
        job([id](sql::Connection &connection) {
            return connection.execute(QStringLiteral("DELETE FROM users WHERE id = ?"), {id});
        });
    }
}

TEST_F(UserDaoTest, deletionKeepsTheRowAndReadsFindOnlyLiveUsersByExactEmail)
{
    const QString live = seedUser(QStringLiteral("awa@example.org"), m_hotel);
    const QString gone = seedUser(QStringLiteral("gone@example.org"), m_hotel);
    // A user of a second hotel in a second group, so getUsersByHotel must filter by hotel and not
    // return every live user.
    seedUser(QStringLiteral("other@example.org"),
             seedHotel(QStringLiteral("Autre"), seedGroup(QStringLiteral("G2"))));
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);
    // The second argument is the acting user; the deleted one is gone.
    test::await(UserDao::deleteUser(gone, live));
    const User deleted = *stored<User>(gone);
    EXPECT_EQ(deleted.deletedAt, clock.now());
    EXPECT_EQ(deleted.updatedAt, clock.now());
    EXPECT_FALSE(deleted.synced);
    // Soft deletion: only deletedAt, updatedAt and synced change, and the row can still be read
    // directly.
    EXPECT_EQ(deleted.email, QStringLiteral("gone@example.org")) << "the row stays";

    EXPECT_EQ(test::await(UserDao::getUserByEmail(QStringLiteral("awa@example.org")))->id, live);
    // The lookup compares e-mails case-sensitively: a different capital letter finds nothing.
    EXPECT_FALSE(test::await(UserDao::getUserByEmail(QStringLiteral("Awa@example.org"))));
    EXPECT_FALSE(test::await(UserDao::getUserByEmail(QStringLiteral("gone@example.org"))));
    // getUserById hides a soft-deleted row just as getUserByEmail does.
    EXPECT_FALSE(test::await(UserDao::getUserById(gone)));
    EXPECT_EQ(test::await(UserDao::getUserById(live))->email, QStringLiteral("awa@example.org"));
    const QList<UserModel> staff = test::await(UserDao::getUsersByHotel(m_hotel));
    // Only the live user of this hotel; the deleted one and the other hotel's user are both left
    // out.
    ASSERT_EQ(staff.size(), 1);
    EXPECT_EQ(staff.front().id, live);
}

TEST_F(UserDaoTest, updateWritesOnlyTheFieldsSetAndNeverThePassword)
{
    const QString actor = seedUser(QStringLiteral("admin@example.org"), m_hotel);
    const QString id = seedUser(QStringLiteral("awa@example.org"), m_hotel, QStringLiteral("stored-hash"));
    ManualClock clock(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    ScopedClockOverride useClock(clock);

    // Fields left out of the designated initializer stay unset, which tells updateUser to keep
    // their stored values.
    UserModel edit{.id = id,
                   .name = QStringLiteral("Awa Ndiaye"),
                   .role = UserRole::manager,
                   .password = QStringLiteral("typed-by-mistake")}; // no phone: the stored one stays
    test::await(UserDao::updateUser(edit, actor));

    const User after = *stored<User>(id);
    EXPECT_EQ(after.name, QStringLiteral("Awa Ndiaye"));
    EXPECT_EQ(after.role, UserRole::manager);
    EXPECT_EQ(after.phone, QStringLiteral("690000000"));
    // The password given in the model is ignored by updateUser; the stored hash is unchanged.
    EXPECT_EQ(after.password, QStringLiteral("stored-hash"));
    EXPECT_FALSE(after.synced);
    EXPECT_EQ(after.updatedAt, clock.now());

    // Without an id the update is refused with std::invalid_argument before anything is written.
    edit.id.reset();
    EXPECT_THROW(test::await(UserDao::updateUser(edit, actor)), std::invalid_argument);
    // The successful update adds one user_updated entry and the refused one adds none.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("user_updated")});
}

TEST_F(UserDaoTest, anEmailHeldByAnotherLiveUserIsRefusedWithItsOwnErrorAndWritesNothing)
{
    const QString actor = seedUser(QStringLiteral("admin@example.org"), m_hotel);
    seedUser(QStringLiteral("awa@example.org"), m_hotel);
    const QString gone = seedUser(QStringLiteral("gone@example.org"), m_hotel);
    // The soft-deleted user's e-mail is what later proves a deleted user's address can be reused.
    softDelete<User>(gone);
    const qint64 entriesBefore = count(QStringLiteral("activities"));

    const UserModel created{.name = QStringLiteral("Binta"),
                            .role = UserRole::reception,
                            .email = QStringLiteral("awa@example.org"),
                            .password = QStringLiteral("hash"),
                            .hotelId = m_hotel};
    // Both insert and update check the address against live users and throw the dedicated
    // exception.
    EXPECT_THROW(test::await(UserDao::insertUser(created, actor)), UserEmailTakenException);
    const UserModel renamed{.id = actor, .email = QStringLiteral("awa@example.org")};
    EXPECT_THROW(test::await(UserDao::updateUser(renamed, actor)), UserEmailTakenException);
    // Three rows: the actor, the holder of the address and the soft-deleted user, whose row still
    // counts.
    EXPECT_EQ(count(QStringLiteral("users")), 3);
    EXPECT_EQ(stored<User>(actor)->email, QStringLiteral("admin@example.org"));
    // Neither refused write added a journal entry.
    EXPECT_EQ(count(QStringLiteral("activities")), entriesBefore);

    // A deleted user's e-mail is free again, for a new user as for a renamed one.
    UserModel again = created;
    again.email = QStringLiteral("gone@example.org");
    // Succeeds because only live users hold an address; the table grows from three rows to four.
    test::await(UserDao::insertUser(again, actor));
    EXPECT_EQ(count(QStringLiteral("users")), 4);
    // The actor may take an address nobody holds; updating with only the id and e-mail leaves the
    // other fields alone.
    test::await(
        UserDao::updateUser(UserModel{.id = actor, .email = QStringLiteral("admin2@example.org")}, actor));
    EXPECT_EQ(stored<User>(actor)->email, QStringLiteral("admin2@example.org"));
}
