/*
 * Drives a Router built from the sample route table through go, goBranch, push and pop. Each test
 * checks the location, each shell's stack paths and which branches have been built. The id of a
 * branch's first entry shows whether a page was kept or rebuilt between calls. Malformed tables
 * and unknown initial locations must throw from the constructor. At run time, unknown paths make
 * go return false and make push throw.
 */
#include "platform/routing/router.h"
#include "platform/routing/sample_routes.h"
#include "support/async_test.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelmo;
using quelmo::routing::Branch;
using quelmo::routing::Route;
using quelmo::routing::Router;

namespace {

using test::s;

// Returns the id of the first entry on the given branch of the named shell, or 0 when the shell is
// absent or that branch is unbuilt. The branch index is not range-checked, so it must exist in the
// shell.
std::uint64_t entryId(const Router &router, const char *shellId, int branch)
{
    const routing::Entry *shell = router.shell(s(shellId));
    return shell && shell->branches[branch].built() ? shell->branches[branch].entries.front()->id : 0;
}

TEST(Router, goesAcrossNestedShellsAndDropsTheShellsItLeaves)
{
    Router router(test::sampleRoutes(), s("/login"));
    QSignalSpy locations(&router, &Router::locationChanged);
    EXPECT_EQ(router.location(), s("/login"));
    EXPECT_EQ(router.stackPaths(), QStringList{s("/login")});

    ASSERT_TRUE(router.go(s("/home")));
    EXPECT_EQ(router.location(), s("/home"));
    // The app shell replaces the login page as the root stack's only entry, and it holds the body
    // shell, which opens on branch 0.
    EXPECT_EQ(router.stackPaths(), QStringList{s("app")});
    EXPECT_EQ(router.stackPaths(s("app")), QStringList{s("body")});
    EXPECT_EQ(router.shell(s("body"))->currentBranch, 0);
    // Branch 7 stays unbuilt until first visited.
    EXPECT_FALSE(router.shell(s("body"))->branches[7].built());

    ASSERT_TRUE(router.go(s("/audit_and_logs")));
    EXPECT_EQ(router.shell(s("body"))->currentBranch, 7);
    EXPECT_EQ(router.stackPaths(s("settings")), QStringList{s("/audit_and_logs")});
    const std::uint64_t home = entryId(router, "body", 0);

    // Going to a page outside the shells removes the app shell entirely.
    ASSERT_TRUE(router.go(s("/login_profile")));
    EXPECT_EQ(router.stackPaths(), QStringList{s("/login_profile")});
    EXPECT_EQ(router.shell(s("app")), nullptr);

    ASSERT_TRUE(router.go(s("/home")));
    EXPECT_NE(entryId(router, "body", 0), home) << "a new shell starts afresh";
    EXPECT_FALSE(router.shell(s("body"))->branches[7].built());
    // Four successful go() calls give four location changes; the constructor's initial location is
    // not counted.
    EXPECT_EQ(locations.count(), 4);
}

TEST(Router, branchesKeepTheirOwnStacksAndAreBuiltOnFirstVisit)
{
    Router router(test::sampleRoutes(), s("/home"));
    const std::uint64_t home = entryId(router, "body", 0);

    ASSERT_TRUE(router.goBranch(s("body"), 7));
    EXPECT_EQ(router.location(), s("/hotel_info")) << "the settings branch opens on its initial location";
    ASSERT_TRUE(router.go(s("/my_profile")));
    EXPECT_EQ(router.stackPaths(s("settings")), QStringList{s("/my_profile")})
        << "a plain shell has one stack";
    (void)router.push(s("/inventory"));
    EXPECT_EQ(router.stackPaths(s("settings")), (QStringList{s("/my_profile"), s("/inventory")}));

    ASSERT_TRUE(router.goBranch(s("body"), 1));
    EXPECT_EQ(router.location(), s("/planning"));
    ASSERT_TRUE(router.goBranch(s("body"), 0));
    EXPECT_EQ(router.location(), s("/home"));
    EXPECT_EQ(entryId(router, "body", 0), home) << "the home page was kept, not rebuilt";

    ASSERT_TRUE(router.goBranch(s("body"), 7));
    EXPECT_EQ(router.location(), s("/inventory")) << "the branch shows what it showed last";
    EXPECT_EQ(router.stackPaths(s("settings")), (QStringList{s("/my_profile"), s("/inventory")}));

    // go() to a branch's page replaces that branch's stack only.
    ASSERT_TRUE(router.go(s("/inventory")));
    EXPECT_EQ(router.stackPaths(s("settings")), QStringList{s("/inventory")});
    EXPECT_EQ(entryId(router, "body", 0), home);
    // An out-of-range branch index and an unknown shell name both return false.
    EXPECT_FALSE(router.goBranch(s("body"), 8));
    EXPECT_FALSE(router.goBranch(s("nowhere"), 0));
}

TEST(Router, pushReturnsThePoppedResult)
{
    Router router(test::sampleRoutes(), s("/home"));
    // The task completes only when the pushed page leaves the stack.
    QCoro::Task<std::optional<QVariant>> form = router.push(s("/reservation_form"));
    EXPECT_EQ(router.location(), s("/reservation_form"));
    // The form lands on the app shell's stack above body, not inside a branch.
    EXPECT_EQ(router.stackPaths(s("app")), (QStringList{s("body"), s("/reservation_form")}));
    EXPECT_TRUE(router.canPop());

    // The value given to pop becomes the push task's result.
    ASSERT_TRUE(router.pop(QVariant(42)));
    EXPECT_EQ(router.location(), s("/home"));
    const std::optional<QVariant> result = test::await(std::move(form));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toInt(), 42);

    // A page that leaves any other way completes its push with nothing.
    QCoro::Task<std::optional<QVariant>> closed = router.push(s("/reservation_form"));
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(test::await(std::move(closed)), std::nullopt);
    QCoro::Task<std::optional<QVariant>> replaced = router.push(s("/reservation_form"));
    // A go() that clears the app stack down to body also ends the pending push with nothing.
    ASSERT_TRUE(router.go(s("/planning")));
    EXPECT_EQ(router.stackPaths(s("app")), QStringList{s("body")});
    EXPECT_EQ(test::await(std::move(replaced)), std::nullopt);

    // With only body on the app stack, nothing is left to pop.
    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop());
}

TEST(Router, unknownPathsChangeNothing)
{
    Router router(test::sampleRoutes(), s("/home"));
    EXPECT_FALSE(router.go(s("/nowhere")));
    // push reports an unknown path by throwing through its task, where go returns false.
    EXPECT_THROW(test::await(router.push(s("/nowhere"))), std::invalid_argument);
    EXPECT_EQ(router.location(), s("/home"));
}

TEST(Router, malformedTablesAreRefused)
{
    const auto page = [](const char *path) { return Route::page(s(path)); };
    struct Case
    {
        const char *what;
        std::vector<Route> routes;
        const char *initial;
    };
    // Every row is a table the constructor must reject with invalid_argument; the last is a valid
    // table whose initial location is not in it.
    std::vector<Case> cases;
    cases.push_back({"a path twice", {page("/a"), page("/a")}, "/a"});
    cases.push_back({"a shell without branches", {page("/a"), Route::shell(s("x"), {})}, "/a"});
    cases.push_back({"an empty branch", {page("/a"), Route::shell(s("x"), {Branch{{}, {}}})}, "/a"});
    // A Branch's second member is its initial location, which must be one of that branch's own
    // pages.
    cases.push_back({"an initial location outside its branch",
                     {page("/a"), Route::shell(s("x"), {Branch{{page("/b")}, s("/a")}})},
                     "/a"});
    cases.push_back({"an unknown initial location", {page("/a")}, "/b"});
    for (Case &c : cases)
        EXPECT_THROW(Router(std::move(c.routes), s(c.initial)), std::invalid_argument) << c.what;
}

} // namespace
