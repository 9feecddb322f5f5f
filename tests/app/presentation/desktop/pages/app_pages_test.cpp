#include "app/presentation/desktop/pages/app_pages.h"

#include "app/presentation/desktop/pages/placeholder_page.h"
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
    QStringList shells;
    for (const QWidget *w = page; w; w = w->parentWidget())
        if (w->objectName().startsWith(QStringLiteral("placeholder-shell:")))
            shells.append(w->objectName().mid(18));
    return shells;
}

TEST(AppPages, everyPathShowsItsPageInsideItsShells)
{
    routing::Router router(appRoutes(), QStringLiteral("/login"));
    widgets::RouterHost host(router, appPageFactories());
    host.resize(1366, 768);
    host.show();

    const QStringList body{AppShells::body, AppShells::app};
    const QStringList settings{AppShells::settings, AppShells::body, AppShells::app};
    for (const QString &path : appPagePaths()) {
        ASSERT_TRUE(router.go(path)) << path.toStdString();
        test::drainEvents();
        const auto *page = qobject_cast<const PlaceholderPage *>(host.currentPage());
        ASSERT_NE(page, nullptr) << path.toStdString();
        EXPECT_EQ(page->path(), path);
        EXPECT_TRUE(page->isVisible()) << path.toStdString();

        QStringList expected;
        if (path == QStringLiteral("/reservation_form"))
            expected = {AppShells::app};
        else if (path.startsWith(QStringLiteral("/login")))
            expected = {};
        else if (appPagePaths().indexOf(path) >= appPagePaths().indexOf(QStringLiteral("/hotel_info")))
            expected = settings;
        else
            expected = body;
        EXPECT_EQ(shellsAround(page), expected) << path.toStdString();
    }
}

} // namespace
