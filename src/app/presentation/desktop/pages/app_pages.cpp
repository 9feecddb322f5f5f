#include "app/presentation/desktop/pages/app_pages.h"

#include "app/presentation/desktop/pages/placeholder_page.h"
#include "core/app_router.h"

namespace quelmo {

widgets::RouterHost::Factories appPageFactories()
{
    widgets::RouterHost::Factories factories;
    for (const QString &path : appPagePaths())
        factories.pages.insert(path, [path] { return new PlaceholderPage(path); });
    // "/inventory" hands its page a fresh page-local selection each time it builds: the page owns it.

    factories.shells.insert(AppShells::app, [](widgets::NavigationShell &shell) {
        return placeholderShell(shell, QStringLiteral("AppPage"));
    });
    factories.shells.insert(AppShells::body, [](widgets::NavigationShell &shell) {
        return placeholderShell(shell, QStringLiteral("BodyApp"));
    });
    factories.shells.insert(AppShells::settings, [](widgets::NavigationShell &shell) {
        return placeholderShell(shell, QStringLiteral("SettingsPage"));
    });
    return factories;
}

} // namespace quelmo
