/*
 * Drives the app router through every path in appPagePaths, with a RouterHost showing each page.
 * For each path it checks that the page shown has the expected class and sits inside the expected
 * frames. shellsAround walks a page's parent chain and collects the object names of the known
 * frames, so the expected lists read innermost first. The host lives in its own block and is
 * destroyed before events are drained. resetAppRouterForTesting runs last, after the router
 * created inside the AppContainerScope.
 */
#include "app/presentation/desktop/pages/app_pages.h"

#include "app/presentation/desktop/pages/auth/login_page.h"
#include "app/presentation/desktop/pages/auth/login_profile_page.h"
#include "app/presentation/desktop/pages/placeholder_page.h"
#include "app/presentation/desktop/pages/reservation_form/reservation_form.h"
#include "app/providers/app_container.h"
#include "core/app_router.h"
#include "platform/routing/router.h"
#include "platform/widgets/router_host.h"

#include "support/async_test.h"

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// The shells around a page, innermost first, by the object names of their frames.
QStringList shellsAround(const QWidget *page)
{
    // Only these three object names count as shells; other ancestors are skipped, so a page inside
    // none of them yields an empty list.
    static const QStringList frames{QStringLiteral("settingsPage"), QStringLiteral("bodyApp"),
                                    QStringLiteral("appPage")};
    QStringList shells;
    // Climbs from the page itself to the top-level widget, whose parentWidget() is null.
    for (const QWidget *w = page; w; w = w->parentWidget())
        if (frames.contains(w->objectName()))
            shells.append(w->objectName());
    return shells;
}

TEST(AppPages, everyPathShowsItsPageInsideItsShells)
{
    AppContainerScope scope;
    routing::Router &router = createAppRouter(QStringLiteral("/login"));
    {
        widgets::RouterHost host(router, appPageFactories());
        host.resize(1366, 768);
        host.show();

        const QStringList body{QStringLiteral("bodyApp"), QStringLiteral("appPage")};
        const QStringList settings{QStringLiteral("settingsPage"), QStringLiteral("bodyApp"),
                                   QStringLiteral("appPage")};
        for (const QString &path : appPagePaths()) {
            // The path is streamed into each failure message so a failing route names itself.
            ASSERT_TRUE(router.go(path)) << path.toStdString();
            // Lets the host react to the route change before currentPage is read.
            test::drainEvents();
            QWidget *page = host.currentPage();
            ASSERT_NE(page, nullptr) << path.toStdString();
            EXPECT_TRUE(page->isVisible()) << path.toStdString();
            QStringList expected;
            // The two login paths keep an empty expected list: they must sit inside no shell.
            if (path == QStringLiteral("/login")) {
                EXPECT_NE(qobject_cast<LoginPage *>(page), nullptr);
            } else if (path == QStringLiteral("/login_profile")) {
                EXPECT_NE(qobject_cast<LoginProfilePage *>(page), nullptr);
            } else if (path == QStringLiteral("/reservation_form")) {
                EXPECT_NE(qobject_cast<ReservationForm *>(page), nullptr);
                expected = {QStringLiteral("appPage")};
            } else {
                // Every other path must be a PlaceholderPage that reports its own path. From
                // "/hotel_info" onward in appPagePaths it sits in the settings frame; before that
                // it sits in the body and app frames only.
                const auto *placeholder = qobject_cast<const PlaceholderPage *>(page);
                ASSERT_NE(placeholder, nullptr) << path.toStdString();
                EXPECT_EQ(placeholder->path(), path);
                if (path == QStringLiteral("/reservation_form"))
                    expected = {QStringLiteral("appPage")};
                else if (appPagePaths().indexOf(path) >=
                         appPagePaths().indexOf(QStringLiteral("/hotel_info")))
                    expected = settings;
                else
                    expected = body;
            }
            EXPECT_EQ(shellsAround(page), expected) << path.toStdString();
        }
    }
    // Runs after the host is gone so deferred deletions finish before the router is reset.
    test::drainEvents();
    resetAppRouterForTesting();
}

} // namespace
