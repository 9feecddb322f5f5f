/*
 * Fills the router's factory table: every path maps to a function that creates its page, every
 * shell key to one that builds the shell from its NavigationShell.
 */
#include "app/presentation/desktop/pages/app_pages.h"

#include "app/presentation/desktop/pages/app/app_page.h"
#include "app/presentation/desktop/pages/app/body_app.h"
#include "app/presentation/desktop/pages/auth/login_page.h"
#include "app/presentation/desktop/pages/auth/login_profile_page.h"
#include "app/presentation/desktop/pages/placeholder_page.h"
#include "app/presentation/desktop/pages/reservation_form/reservation_form.h"
#include "app/presentation/desktop/pages/settings/settings_page.h"
#include "core/app_router.h"

namespace quelmo {

widgets::RouterHost::Factories appPageFactories()
{
    widgets::RouterHost::Factories factories;
    // path is captured by value, so each placeholder keeps its own path after the loop.
    for (const QString &path : appPagePaths())
        factories.pages.insert(path, [path] { return new PlaceholderPage(path); });
    factories.pages.insert(QStringLiteral("/login"), [] { return new LoginPage; });
    factories.pages.insert(QStringLiteral("/login_profile"), [] { return new LoginProfilePage; });
    factories.pages.insert(QStringLiteral("/reservation_form"), [] { return new ReservationForm; });
    // "/inventory" hands its page a fresh page-local selection each time it builds: the page owns it.

    factories.shells.insert(AppShells::app,
                            [](widgets::NavigationShell &shell) { return new AppPage(shell); });
    factories.shells.insert(AppShells::body,
                            [](widgets::NavigationShell &shell) { return new BodyApp(shell); });
    factories.shells.insert(AppShells::settings, [](widgets::NavigationShell &shell) {
        // Unlike the app and body shells, the settings page is built on the shell's content widget
        // rather than on the shell.
        return new SettingsPage(shell.content());
    });
    return factories;
}

} // namespace quelmo
