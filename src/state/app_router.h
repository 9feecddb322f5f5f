#pragma once

#include "platform/routing/router.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace quelmo {

namespace state {
class Container;
}

// The ids of the three shells of the route table, as the screens' page factories name them.
struct AppShells
{
    // Outer shell: the header above the routed content; one branch holding "/reservation_form"
    // and the inner shell.
    static inline const QString app = QStringLiteral("app");
    // Inner shell: the side menu beside the routed content; eight branches, in the side menu's
    // order: "/home", "/planning", "/reception", "/clients", "/house_keeper",
    // "/cash_and_treasury", "/general_ledger", and the settings branch.
    static inline const QString body = QStringLiteral("body");
    // Settings shell (the eighth branch): the settings menu beside "/hotel_info", "/my_profile",
    // "/inventory", "/team_members" and "/audit_and_logs"; opens on "/hotel_info".
    static inline const QString settings = QStringLiteral("settings");
};

// The route table: "/login", "/login_profile", then the outer shell. Every path is exact; there
// are no redirects or guards, so any path opens whatever the sign-in state.
std::vector<routing::Route> appRoutes();

// Every page path of the table, top level first, then in the order of the shells' branches.
QStringList appPagePaths();

// The first screen: "/home" with a signed-in user, else "/login_profile" when profiles are
// remembered on this machine, else "/login".
QString initialLocation(bool hasSignedInUser, bool hasSavedUsers);

// The first screen of this start: the signed-in user is authUserProvider's (the stored user only
// once its local token and the local database have accepted it, so a rejected one is not signed
// in); the remembered profiles are StorageService's (unreadable ones count as none, and the
// reason is logged). Waits for authUserProvider to settle; never throws.
QCoro::Task<QString> firstLocation(const state::Container &container);

// The application's router, made once by createAppRouter() at start-up (QuelmoApp's first build)
// and kept until the application object goes. appRouter() throws std::logic_error before that.
// Screens navigate with it: appRouter().go(u"/home"_s).
routing::Router &createAppRouter(const QString &initialLocation);
routing::Router &appRouter();
// Destroys the application's router (tests that start the application more than once).
void resetAppRouterForTesting();

} // namespace quelmo
