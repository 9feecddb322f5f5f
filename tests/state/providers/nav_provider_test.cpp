/*
 * Tests that the side-menu and settings-menu paths start empty, go back to their start values on
 * each sign-in and on any change of the signed-in user's id, and keep what the user chose when the
 * same user's state is only rebuilt. The fixture puts two users with one shared password on the
 * test server. Each test watches the paths, moves them away and checks them after a sign-in, a
 * sign-out or a rebuild. A last test checks that the one-time online answer is kept per container
 * while the online stream follows every change.
 */
#include "state/providers/nav_provider.h"

#include "state/providers/auth_provider.h"
#include "state/providers/connectivity_provider.h"
#include "state/services/auth_service.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

const QString password = QStringLiteral("pw-1");

class NavPathTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        server.addUser(serverUserRecord(QStringLiteral("u1"), QStringLiteral("awa@hotel.test")), password);
        server.addUser(serverUserRecord(QStringLiteral("u2"), QStringLiteral("bineta@hotel.test")), password);
    }
    void TearDown() override
    {
        // The container goes first, so its providers are gone before the fixture's services are
        // torn down; this is why it is held by a unique_ptr.
        container.reset();
        AppFixture::TearDown();
    }

    void login(const char *email)
    {
        // The await runs the sign-in to its end, so the paths read next already show its effect.
        await(container->notifier(authUserProvider)->login(QString::fromLatin1(email), password));
    }

    // The two paths as the side menu and the settings menu see them (both watched, as they are).
    std::pair<std::optional<QString>, std::optional<QString>> paths() const
    {
        return {container->read(navPathProvider), container->read(settingsNavPathProvider)};
    }

    void moveAway()
    {
        // Both paths are set away from their start values, so a reset is visible as a return to
        // atStart.
        container->set(navPathProvider, QStringLiteral("/planning"));
        container->set(settingsNavPathProvider, QStringLiteral("/inventory"));
    }

    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    const std::pair<std::optional<QString>, std::optional<QString>> atStart{QStringLiteral("/home"),
                                                                            QStringLiteral("/hotel_info")};
    const std::pair<std::optional<QString>, std::optional<QString>> movedAway{QStringLiteral("/planning"),
                                                                              QStringLiteral("/inventory")};
};

TEST_F(NavPathTest, thePathsResetOnASignInAndOnAnotherUserNotOnANewValueOfTheSameUser)
{
    // No-op listeners keep both providers observed for the whole test, as the screens watch them.
    const Subscription menu = container->listen(navPathProvider, [](const auto &, const auto &) {});
    const Subscription settings =
        container->listen(settingsNavPathProvider, [](const auto &, const auto &) {});
    // Before any sign-in neither path has a value.
    EXPECT_EQ(paths(), std::make_pair(std::optional<QString>(), std::optional<QString>()));

    login("awa@hotel.test");
    EXPECT_EQ(paths(), atStart);

    // The same user's state built again (a saved profile or picture does this): no reset.
    moveAway();
    // Rebuilding the auth state for the same user must leave the moved paths as they are.
    container->invalidate(authUserProvider);
    await(container->future(authUserProvider));
    EXPECT_EQ(paths(), movedAway);

    // Signing in again, as the same user after a sign-out or as another one: back to the start.
    await(container->notifier(authUserProvider)->logout());
    // A sign-out alone resets nothing; only the next sign-in does.
    EXPECT_EQ(paths(), movedAway);
    login("awa@hotel.test");
    EXPECT_EQ(paths(), atStart);
    moveAway();
    login("bineta@hotel.test");
    EXPECT_EQ(paths(), atStart);
}

TEST_F(NavPathTest, theUsersIdChangingResetsThePaths)
{
    login("awa@hotel.test");
    const Subscription menu = container->listen(navPathProvider, [](const auto &, const auto &) {});
    moveAway();
    // The id starts as the first user's, so the rebuild below is a real change of id.
    EXPECT_EQ(container->read(authUserIdProvider), QStringLiteral("u1"));

    // Another user stored and the state rebuilt (no sign-in through the notifier).
    await(StorageService::saveUser(
        UserModel{.id = QStringLiteral("u2"), .email = QStringLiteral("bineta@hotel.test")},
        await(AuthService::signLocalToken(
            UserModel{.id = QStringLiteral("u2"), .email = QStringLiteral("bineta@hotel.test")})),
        false));
    // The rebuilt auth state reads the user just stored, so the id changes without any sign-in.
    container->invalidate(authUserProvider);
    await(container->future(authUserProvider));
    EXPECT_EQ(container->read(authUserIdProvider), QStringLiteral("u2"));
    EXPECT_EQ(container->read(navPathProvider), QStringLiteral("/home"));
}

TEST(ConnectivityProviders, theOneTimeAnswerIsKeptWhileTheStreamFollowsEveryChange)
{
    // Connectivity starts offline, and the override makes the providers read this manual source.
    net::ManualConnectivity connectivity(false);
    ScopedConnectivityOverride override(connectivity);
    state::Container container;

    EXPECT_FALSE(await(container.future(isOnlineProvider)));
    QList<bool> seen;
    // Only values that are present are recorded, so a loading state adds nothing to `seen`.
    const Subscription follow = container.listen(isOnlineStreamProvider, [&](const auto &, const auto &next) {
        if (next.hasValue())
            seen.append(next.value());
    });
    // The fallback true makes the check fail if the stream has no value yet.
    EXPECT_EQ(container.read(isOnlineStreamProvider).valueOr(true), false); // the current state at once

    connectivity.setOnline(true);
    connectivity.setOnline(false);
    connectivity.setOnline(true);
    EXPECT_EQ(seen, (QList<bool>{true, false, true}));
    // Still false although now online: the first answer is kept for this container's lifetime.
    EXPECT_FALSE(await(container.future(isOnlineProvider)));

    // A new process (container) asks again.
    state::Container next;
    // A fresh container asks again and gets the current state, online.
    EXPECT_TRUE(await(next.future(isOnlineProvider)));
}

} // namespace
