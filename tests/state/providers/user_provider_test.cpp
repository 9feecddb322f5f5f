/*
 * Tests the users notifier's permission rules and what its operations do to the signed-in user and
 * the remembered profiles. Each test signs someone in through the ProvidersTest fixture, calls
 * insertUser, updateUser or deleteUser through call(), and turns the result into an error code
 * with outcome(). It then reads the local rows through UserDao or StorageService to see what
 * changed. Several tests replace `container` to stand for the next start and await
 * authUserProvider, which must take the role and hotel from the live local users row rather than
 * from the stored copy.
 */
#include "state/providers/user_provider.h"

#include "data/dao/user_dao.h"
#include "data/local_storage/storage_service.h"
#include "state/services/sync_service.h"
#include "state/providers/hotel_provider.h"
#include "base/custom_exception.h"

#include "providers_fixture.h"

#include <functional>

using namespace quelmo;
using namespace quelmo::test;

namespace {

class UserProviderTest : public ProvidersTest
{
protected:
    // Asks the current container on each call, so after a test replaces `container` this reaches
    // the new container's notifier.
    std::shared_ptr<UsersNotifier> users() { return container->notifier(usersProvider); }

    // Changes a user's role in the local table, as a pull of the server's change would.
    static void setStoredRole(const QString &id, UserRole role)
    {
        // Runs on the database connection and sets only the role column of rows whose id matches;
        // the signed-in copy kept by StorageService is not touched, so the two can disagree.
        job([=](sql::Connection &c) {
            update(c, UsersCompanion{.role = Value(role)}, col(&User::id).eq(id));
        });
    }

    // A housewife in the fixture's hotel with a plain-text password; the name is the same every
    // time, so tests tell these users apart by e-mail only.
    UserModel staff(const QString &email) const
    {
        return UserModel{.name = QStringLiteral("Nouvelle"),
                         .role = UserRole::housewife,
                         .email = email,
                         .password = QStringLiteral("secret"),
                         .isActive = true,
                         .hotelId = m_hotel};
    }

    // What became of an operation: "" when it succeeded, else the error's code.
    static std::string outcome(QCoro::Task<void> operation)
    {
        // Returns an empty string on success and the exception's what() otherwise, so the codes
        // compared below are the exceptions' messages; an exception not derived from
        // std::exception is not caught and fails the test.
        try {
            await(std::move(operation));
            return {};
        } catch (const std::exception &error) {
            return error.what();
        }
    }
};

} // namespace

// Runs every role through one signed-in actor and one reception target per case, then checks which
// rows remain.
TEST_F(UserProviderTest, onlyAdminsManagersAndOwnersManageUsersAndNobodyDeletesTheirOwnAccount)
{
    struct Case
    {
        UserRole role;
        bool manages;
    };
    // Three roles manage users and three do not; the expected codes below are derived from
    // `manages` alone, except for a manager making themselves an admin.
    const Case cases[] = {{UserRole::admin, true},        {UserRole::manager, true},
                          {UserRole::owner, true},        {UserRole::reception, false},
                          {UserRole::housekeeper, false}, {UserRole::investor, false}};
    const std::string refused = "USER_MANAGEMENT_NOT_ALLOWED";
    // With no one signed in, an insert is refused with the same code a non-managing role gets.
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser, staff(QStringLiteral("nobody@hotel.test")))),
              refused)
        << "nobody signed in";
    // Numbers each case's addresses so no e-mail repeats across iterations: the third case uses
    // actor3, target3 and new3.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.role));
        const QString email = QStringLiteral("actor%1@hotel.test").arg(++n);
        // The returned id is the one used below to update and delete this row.
        const QString actor = user(email, c.role, m_hotel);
        const QString target =
            user(QStringLiteral("target%1@hotel.test").arg(n), UserRole::reception, m_hotel);
        signIn(email);
        // An empty string means success, matching what outcome() returns.
        const std::string allowed = c.manages ? "" : refused;

        EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser,
                               staff(QStringLiteral("new%1@hotel.test").arg(n)))),
                  allowed);
        EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                               UserModel{.id = target, .role = UserRole::manager})),
                  allowed);
        // Making oneself an admin is for those who give any role.
        EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                               UserModel{.id = actor, .role = UserRole::admin, .hotelId = m_hotel})),
                  c.role == UserRole::manager ? refused : allowed);
        // The target was just promoted to manager above; deleting it succeeds for the managing
        // roles, which leaves the row gone for the check further down.
        EXPECT_EQ(outcome(call(users(), &UsersNotifier::deleteUser, target)), allowed);
        // Everyone keeps their own profile; nobody deletes their own account.
        EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                               UserModel{.id = actor, .name = QStringLiteral("Moi"), .hotelId = m_hotel})),
                  "");
        // A managing role reaches the own-account rule, but the others are refused by the
        // permission check first, so they get the management code instead.
        EXPECT_EQ(outcome(call(users(), &UsersNotifier::deleteUser, actor)),
                  c.manages ? "CANNOT_DELETE_OWN_ACCOUNT" : refused);
        // The actor's row survives every case, and the target's survives only where the role
        // cannot manage users.
        EXPECT_TRUE(await(UserDao::getUserById(actor)).has_value());
        EXPECT_EQ(await(UserDao::getUserById(target)).has_value(), !c.manages);
        // Signs out so the next case's signIn starts with no signed-in user.
        await(container->notifier(authUserProvider)->logout());
    }
}

// A manager gives only the roles the team screens offer, and leaves the admins' and owners'
// accounts alone; an admin gives any role.
TEST_F(UserProviderTest, aManagerMakesNoAdminOrOwnerAndLeavesTheirAccountsAlone)
{
    const std::string refused = "USER_MANAGEMENT_NOT_ALLOWED";
    const QString owner = user(QStringLiteral("owner@hotel.test"), UserRole::owner, m_hotel);
    const QString staffer = user(QStringLiteral("staff@hotel.test"), UserRole::reception, m_hotel);
    // The manager's account comes from the fixture; the owner and the receptionist are created in
    // the same hotel.
    signIn(QStringLiteral("manager@hotel.test"));

    UserModel newAdmin = staff(QStringLiteral("admin2@hotel.test"));
    newAdmin.role = UserRole::admin;
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser, newAdmin)), refused);
    // Each of these roles is refused as a promotion for a receptionist when a manager gives it.
    for (const UserRole role : {UserRole::admin, UserRole::owner, UserRole::investor}) {
        SCOPED_TRACE(int(role));
        EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser, UserModel{.id = staffer, .role = role})),
                  refused);
    }
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                           UserModel{.id = owner, .role = UserRole::reception})),
              refused);
    // Even a name-only change to an owner's account is refused to a manager.
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                           UserModel{.id = owner, .name = QStringLiteral("Autre")})),
              refused);
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::deleteUser, owner)), refused);
    // The refused operations left both rows with their original roles.
    EXPECT_EQ(await(UserDao::getUserById(owner))->role, UserRole::owner);
    EXPECT_EQ(await(UserDao::getUserById(staffer))->role, UserRole::reception);
    // What the team screens offer still goes.
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                           UserModel{.id = staffer, .role = UserRole::housekeeper})),
              "");

    await(container->notifier(authUserProvider)->logout());
    user(QStringLiteral("admin@hotel.test"), UserRole::admin, m_hotel);
    signIn(QStringLiteral("admin@hotel.test"));
    // The same profile the manager could not insert goes through for an admin; its e-mail is still
    // free because the earlier insert failed.
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser, newAdmin)), "");
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser, UserModel{.id = owner, .role = UserRole::manager})),
              "");
}

// The signed-in copy says one role, the live local row another (changed by a pull, or the stored
// copy edited by hand): the row decides.
TEST_F(UserProviderTest, theActingRoleIsTheLiveLocalRowsNotTheSignedInCopys)
{
    // The signed-in copy says reception, but the row now says manager, so the insert succeeds.
    signIn(QStringLiteral("reception@hotel.test"));
    setStoredRole(m_reception, UserRole::manager);
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser, staff(QStringLiteral("a@hotel.test")))), "");

    await(container->notifier(authUserProvider)->logout());
    signIn(QStringLiteral("manager@hotel.test"));
    // The reverse case: a manager's copy with a reception row is refused.
    setStoredRole(m_manager, UserRole::reception);
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser, staff(QStringLiteral("b@hotel.test")))),
              "USER_MANAGEMENT_NOT_ALLOWED");
}

TEST_F(UserProviderTest, atStartUpTheSignedInUsersRoleAndHotelComeFromTheLiveLocalRow)
{
    signIn(QStringLiteral("reception@hotel.test"));
    // The stored copy edited by hand; its token binds only the id and the e-mail, so it verifies.
    UserModel edited = *StorageService::getUser();
    edited.role = UserRole::admin;
    edited.hotelId = m_otherHotel;
    // Reusing the existing token makes the hand-edited copy look like one saved at sign-in.
    const QString token = *await(StorageService::getUserToken());
    await(StorageService::saveUser(edited, token, false));

    container = std::make_unique<state::Container>(); // the next start
    const std::optional<UserModel> restarted = await(container->future(authUserProvider));
    ASSERT_TRUE(restarted.has_value());
    // The id is kept from the stored copy, while the role and hotel are restored from the local
    // row.
    EXPECT_EQ(restarted->id, m_reception);
    EXPECT_EQ(restarted->role, UserRole::reception);
    EXPECT_EQ(restarted->hotelId, m_hotel);
}

// A receptionist signed in online whose row has not reached the local users table edits the
// signed-in copy in the preferences to "admin": they are not shown as one, manage nobody, change
// no account, and nothing of theirs is pushed.
TEST_F(UserProviderTest, aHandEditedAdminCopyWithoutALocalRowGrantsNothingAndPushesNothing)
{
    const QString id = QStringLiteral("u-online");
    const QString email = QStringLiteral("online@hotel.test");
    // This user exists only on the server, so the online sign-in leaves no local row.
    server.addUser(serverUserRecord(id, email, m_hotel), password());
    connectivity.setOnline(true);
    signIn(email);
    // A precondition, not a result: without a local row there is no role to act with.
    ASSERT_FALSE(await(UserDao::getUserById(id)).has_value());
    UserModel edited = *StorageService::getUser();
    edited.role = UserRole::admin;
    await(StorageService::saveUser(edited, *await(StorageService::getUserToken()), false));

    container = std::make_unique<state::Container>(); // the next start
    const std::optional<UserModel> restarted = await(container->future(authUserProvider));
    ASSERT_TRUE(restarted.has_value());
    EXPECT_EQ(restarted->id, id);
    // Without a row, no role is given, rather than the edited admin.
    EXPECT_FALSE(restarted->role.has_value());

    const std::string refused = "USER_MANAGEMENT_NOT_ALLOWED";
    UserModel manager = staff(QStringLiteral("new.manager@hotel.test"));
    manager.role = UserRole::manager;
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::insertUser, manager)), refused);
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                           UserModel{.id = m_reception, .role = UserRole::manager})),
              refused);
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::deleteUser, m_reception)), refused);
    // Even the user's own update fails with USER_NOT_FOUND, since no local row exists to change.
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser,
                           UserModel{.id = id, .role = UserRole::admin, .hotelId = m_hotel})),
              "USER_NOT_FOUND");
    EXPECT_FALSE(await(UserDao::getUserByEmail(QStringLiteral("new.manager@hotel.test"))).has_value());
    EXPECT_EQ(await(UserDao::getUserById(m_reception))->role, UserRole::reception);

    // Nothing refused above left a change to push, so neither endpoint receives a request.
    await(SyncService::pushChanges());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("users/createSync")).isEmpty());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("activities/createSync")).isEmpty());
}

TEST_F(UserProviderTest, changingOnesOwnEmailKeepsOneSignedInNowAndAtTheNextStart)
{
    signIn(QStringLiteral("reception@hotel.test"));
    UserModel me = *StorageService::getUser();
    me.email = QStringLiteral("awa.new@hotel.test");
    me.name = QStringLiteral("Awa");
    // Called directly rather than through outcome(), so any exception fails the test.
    await(users()->updateUser(me));

    // Waits until the provider shows the new name before reading the e-mail, so the check does not
    // see an older value.
    const auto now =
        dataWhen(authUserProvider, [](const auto &u) { return u && u->name == QStringLiteral("Awa"); });
    EXPECT_EQ(now->email, QStringLiteral("awa.new@hotel.test"));
    // The remembered profile follows the change as well.
    EXPECT_EQ(StorageService::getSavedUsers().front().email, QStringLiteral("awa.new@hotel.test"));
    container = std::make_unique<state::Container>();
    const std::optional<UserModel> restarted = await(container->future(authUserProvider));
    ASSERT_TRUE(restarted.has_value());
    EXPECT_EQ(restarted->email, QStringLiteral("awa.new@hotel.test"));

    // Another user's e-mail is refused and the remembered copies stay as they were.
    me.email = QStringLiteral("manager@hotel.test");
    // The manager's address belongs to another row, so the update is refused.
    EXPECT_EQ(outcome(call(users(), &UsersNotifier::updateUser, me)), "USER_EMAIL_TAKEN");
    EXPECT_EQ(StorageService::getUser()->email, QStringLiteral("awa.new@hotel.test"));
}

// Keeps the providers alive with keep() so their values follow the operations below.
TEST_F(UserProviderTest, staffOfARoleAndRememberedProfilesFollowTheOperations)
{
    signIn(QStringLiteral("manager@hotel.test"));
    keep(hotelProvider);
    keep(filteredUsers(UserRole::housewife));
    keep(savedUsersProvider);
    EXPECT_TRUE(settled(filteredUsers(UserRole::housewife)).value().isEmpty());
    // The single remembered profile is the manager's, which unsaveUser removes at the end.
    EXPECT_EQ(container->read(savedUsersProvider).size(), 1);

    await(users()->insertUser(staff(QStringLiteral("cleaner@hotel.test"))));
    const QList<UserModel> cleaners =
        dataWhen(filteredUsers(UserRole::housewife), [](const auto &l) { return !l.isEmpty(); });
    ASSERT_EQ(cleaners.size(), 1);
    // The prefix is that of a bcrypt hash with cost 10, so the plain "secret" from staff() is not
    // stored.
    EXPECT_TRUE(cleaners.front().password->startsWith(QStringLiteral("$2a$10$"))) << "stored as its hash";

    await(users()->unsaveUser(m_manager));
    EXPECT_TRUE(container->read(savedUsersProvider).isEmpty());
}
