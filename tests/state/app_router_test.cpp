/*
 * Checks the app's route table and the choice of the first screen. initialLocation maps two flags,
 * a signed-in user and remembered profiles, to a path. appRoutes is loaded into a Router to check
 * that each page path resolves inside the expected shells and side-menu branch. FirstLocationTest
 * stores users and tokens through the storage and auth services, so that firstLocation, run in a
 * fresh Container, reads real storage and, for the dashboard, also fills in the current hotel id.
 */
#include "state/app_router.h"

#include "state/services/auth_service.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

TEST(AppRoutes, theFirstScreenFollowsTheSignedInUserThenTheRememberedProfiles)
{
    struct Case
    {
        bool signedIn;
        bool remembered;
        const char *expected;
    };
    // A signed-in user wins over remembered profiles; without one, remembered profiles lead to the
    // profile sign-in and no profile leads to the plain sign-in.
    const Case cases[] = {{true, true, "/home"},
                          {true, false, "/home"},
                          {false, true, "/login_profile"},
                          {false, false, "/login"}};
    for (const Case &c : cases)
        EXPECT_EQ(initialLocation(c.signedIn, c.remembered), QString::fromLatin1(c.expected))
            << c.signedIn << c.remembered;
}

TEST(AppRoutes, everyPathSitsInItsShellAndBranch)
{
    struct Case
    {
        const char *path;
        int bodyBranch;  // -1: outside the side-menu shell
        bool inSettings; // inside the settings shell
        bool inAppShell; // under the header
    };
    const Case cases[] = {
        {"/login", -1, false, false},           {"/login_profile", -1, false, false},
        {"/reservation_form", -1, false, true}, {"/home", 0, false, true},
        {"/planning", 1, false, true},          {"/reception", 2, false, true},
        {"/clients", 3, false, true},           {"/house_keeper", 4, false, true},
        {"/cash_and_treasury", 5, false, true}, {"/general_ledger", 6, false, true},
        {"/hotel_info", 7, true, true},         {"/my_profile", 7, true, true},
        {"/inventory", 7, true, true},          {"/team_members", 7, true, true},
        {"/audit_and_logs", 7, true, true},
    };
    QStringList expectedPaths;
    for (const Case &c : cases)
        expectedPaths.append(QString::fromLatin1(c.path));
    // The case table also fixes the order in which appPagePaths must list the pages, so a page
    // added to the routes needs a row here in the same place.
    EXPECT_EQ(appPagePaths(), expectedPaths);

    for (const Case &c : cases) {
        // A new Router per path, starting at /login, so each go begins from the same state.
        routing::Router router(appRoutes(), QStringLiteral("/login"));
        ASSERT_TRUE(router.go(QString::fromLatin1(c.path))) << c.path;
        EXPECT_EQ(router.location(), QString::fromLatin1(c.path));
        const routing::Entry *app = router.shell(AppShells::app);
        EXPECT_EQ(app != nullptr, c.inAppShell) << c.path;
        const routing::Entry *body = router.shell(AppShells::body);
        // Pages outside the side menu skip the branch check, and their body shell is not checked
        // either way.
        if (c.bodyBranch >= 0) {
            ASSERT_NE(body, nullptr) << c.path;
            EXPECT_EQ(body->currentBranch, c.bodyBranch) << c.path;
        }
        if (c.inSettings) {
            EXPECT_NE(router.shell(AppShells::settings), nullptr) << c.path;
        }
    }
}

TEST(AppRoutes, theSettingsBranchOpensOnTheHotelPage)
{
    routing::Router router(appRoutes(), QStringLiteral("/home"));
    // Branch 7 holds every settings page; going to it opens its first page, /hotel_info.
    ASSERT_TRUE(router.goBranch(AppShells::body, 7));
    EXPECT_EQ(router.location(), QStringLiteral("/hotel_info"));
}

class FirstLocationTest : public AppFixture
{
protected:
    QString first()
    {
        // A fresh Container on each call, so nothing computed by an earlier call is reused.
        state::Container container;
        return await(firstLocation(container));
    }

    UserModel user(const QString &id, const QString &email)
    {
        return UserModel{
            .id = id, .name = QStringLiteral("Awa"), .email = email, .hotelId = QStringLiteral("h1")};
    }
};

TEST_F(FirstLocationTest, onlyAnAcceptedStoredUserOpensTheDashboard)
{
    // With nothing stored, the first screen is the plain sign-in.
    EXPECT_EQ(first(), QStringLiteral("/login"));

    // A user stored with a token that verifies (signed in online: no local row).
    const UserModel awa = user(QStringLiteral("u1"), QStringLiteral("awa@hotel.test"));
    await(StorageService::saveUser(awa, await(AuthService::signLocalToken(awa)), true));
    EXPECT_EQ(first(), QStringLiteral("/home"));

    // The same stored user with a token that does not verify is no signed-in user.
    await(secure->write(QStringLiteral("user_token_key"), QStringLiteral("a.b.c")));
    EXPECT_EQ(first(), QStringLiteral("/login_profile"));

    // After a sign-out only the remembered profile is left.
    await(StorageService::clearStorage());
    EXPECT_EQ(first(), QStringLiteral("/login_profile"));
}

TEST_F(FirstLocationTest, theDashboardOpensWithTheUsersHotelKnown)
{
    seedHotel({.hotelId = QStringLiteral("h1")});
    const UserModel awa = user(QStringLiteral("u1"), QStringLiteral("awa@hotel.test"));
    await(StorageService::saveUser(awa, await(AuthService::signLocalToken(awa)), true));
    state::Container container;
    ASSERT_EQ(await(firstLocation(container)), QStringLiteral("/home"));
    // The container passed in holds h1 afterwards, so screens opened from it know the hotel
    // without reading it again.
    EXPECT_EQ(container.read(currentHotelIdProvider), std::optional(QStringLiteral("h1")));
}

} // namespace
