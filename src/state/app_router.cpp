/*
 * Builds the route table as nested shells and pages, flattens it into page paths, picks the first
 * screen from the sign-in state and the remembered profiles, and keeps one router made from that
 * table. appRoutes() feeds both the router and appPagePaths(), so a path added there shows up in
 * both. createAppRouter() must run before appRouter(). The router sits in a file-level pointer
 * that a post routine clears when the application object goes.
 */
#include "state/app_router.h"

#include "data/local_storage/storage_service.h"
#include "base/log_service.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"
#include "platform/state/state.h"

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

namespace quelmo {
namespace {

using routing::Branch;
using routing::Route;

std::unique_ptr<routing::Router> s_router;

// A branch of one page with an empty second member, unlike the settings branch, which names
// "/hotel_info" there.
Branch pageBranch(const QString &path)
{
    return Branch{{Route::page(path)}, {}};
}

// Depth first: a page adds its own path, and a shell adds its branches' paths in order. The full
// table yields 15 paths: "/login", "/login_profile", "/reservation_form", the seven body pages,
// then the five settings pages.
void collectPaths(const std::vector<Route> &routes, QStringList &out)
{
    for (const Route &route : routes) {
        if (!route.isShell()) {
            out.append(route.path());
            continue;
        }
        for (const Branch &branch : route.branches())
            collectPaths(branch.routes, out);
    }
}

} // namespace

std::vector<routing::Route> appRoutes()
{
    // Built before the inner shell because it is moved into it as the eighth branch.
    Branch settings{
        {Route::shell(
            AppShells::settings,
            {Branch{{Route::page(QStringLiteral("/hotel_info")), Route::page(QStringLiteral("/my_profile")),
                     Route::page(QStringLiteral("/inventory")), Route::page(QStringLiteral("/team_members")),
                     Route::page(QStringLiteral("/audit_and_logs"))},
                    {}}})},
        QStringLiteral("/hotel_info")};
    Route body = Route::shell(
        AppShells::body,
        {pageBranch(QStringLiteral("/home")), pageBranch(QStringLiteral("/planning")),
         pageBranch(QStringLiteral("/reception")), pageBranch(QStringLiteral("/clients")),
         pageBranch(QStringLiteral("/house_keeper")), pageBranch(QStringLiteral("/cash_and_treasury")),
         pageBranch(QStringLiteral("/general_ledger")), std::move(settings)});
    std::vector<Route> routes;
    routes.push_back(Route::page(QStringLiteral("/login")));
    routes.push_back(Route::page(QStringLiteral("/login_profile")));
    // The outer shell's only branch holds "/reservation_form" beside the inner shell, so that form
    // opens under the header but outside the side menu.
    routes.push_back(Route::shell(
        AppShells::app, {Branch{{Route::page(QStringLiteral("/reservation_form")), std::move(body)}, {}}}));
    return routes;
}

QStringList appPagePaths()
{
    QStringList paths;
    collectPaths(appRoutes(), paths);
    return paths;
}

QString initialLocation(bool hasSignedInUser, bool hasSavedUsers)
{
    if (hasSignedInUser)
        return QStringLiteral("/home");
    if (hasSavedUsers)
        return QStringLiteral("/login_profile");
    return QStringLiteral("/login");
}

QCoro::Task<QString> firstLocation(const state::Container &container)
{
    bool signedIn = false;
    // Any failure of the provider counts as signed out, not as an error.
    try {
        const std::optional<UserModel> user = co_await container.future(authUserProvider);
        signedIn = user.has_value();
    } catch (...) {
        // A signed-in state that cannot be established is no signed-in user.
    }
    if (signedIn) {
        // The dashboard that opens then finds the user's hotel known, as after a sign-in.
        try {
            // The result is discarded, and its failure is ignored: only `signedIn` decides the
            // location.
            co_await container.future(hotelProvider);
        } catch (...) {
        }
    }
    bool remembered = false;
    try {
        // A read that throws leaves `remembered` false, so start-up falls back to "/login".
        remembered = !StorageService::getSavedUsers().isEmpty();
    } catch (const std::exception &error) {
        // The log call has its own guard so that logging cannot throw out of the coroutine.
        try {
            printError(QStringLiteral("The remembered profiles cannot be read: %1")
                           .arg(QString::fromUtf8(error.what())));
        } catch (...) {
        }
    }
    co_return initialLocation(signedIn, remembered);
}

routing::Router &createAppRouter(const QString &initialLocation)
{
    // Later calls return the existing router and ignore their argument.
    if (!s_router) {
        s_router = std::make_unique<routing::Router>(appRoutes(), initialLocation);
        qAddPostRoutine(resetAppRouterForTesting);
    }
    return *s_router;
}

routing::Router &appRouter()
{
    if (!s_router)
        throw std::logic_error("the application's router does not exist yet: start-up makes it");
    return *s_router;
}

void resetAppRouterForTesting()
{
    s_router.reset();
}

} // namespace quelmo
