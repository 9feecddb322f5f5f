/*
 * Walks the app router through every path of appPagePaths in turn. For each path it checks that
 * the router host shows a visible page of the expected class, found by its meta-object class name.
 * It also checks that the page sits inside the expected chain of shell frames, found by object
 * name while walking up the parents. The host lives in an inner block inside the container scope,
 * so the pages are destroyed and the events drained before the router is reset.
 */
#include "ui/pages/app_pages.h"

#include "state/providers/app_container.h"
#include "state/app_router.h"
#include "platform/routing/router.h"
#include "platform/widgets/router_host.h"

#include "support/async_test.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// The shells around a page, innermost first, by the object names of their frames.
QStringList shellsAround(const QWidget *page)
{
    // Only these three object names count as shells; any other ancestor is passed over, so layout
    // wrappers between them do not change the result.
    static const QStringList frames{QStringLiteral("settingsPage"), QStringLiteral("bodyApp"),
                                    QStringLiteral("appPage")};
    QStringList shells;
    // The walk goes from the page up to the top-level widget, so the list comes out innermost
    // first, e.g. settingsPage, bodyApp, appPage.
    for (const QWidget *w = page; w; w = w->parentWidget())
        if (frames.contains(w->objectName()))
            shells.append(w->objectName());
    return shells;
}

// The screen of each path.
const QHash<QString, QString> builtPages{
    {QStringLiteral("/login"), QStringLiteral("quelmo::LoginPage")},
    {QStringLiteral("/login_profile"), QStringLiteral("quelmo::LoginProfilePage")},
    {QStringLiteral("/reservation_form"), QStringLiteral("quelmo::ReservationForm")},
    {QStringLiteral("/home"), QStringLiteral("quelmo::DashboardPage")},
    {QStringLiteral("/planning"), QStringLiteral("quelmo::PlanningPage")},
    {QStringLiteral("/reception"), QStringLiteral("quelmo::ReceptionPage")},
    {QStringLiteral("/clients"), QStringLiteral("quelmo::ClientsPage")},
    {QStringLiteral("/house_keeper"), QStringLiteral("quelmo::HouseKeeperPage")},
    {QStringLiteral("/cash_and_treasury"), QStringLiteral("quelmo::CashAndTreasuryPage")},
    {QStringLiteral("/general_ledger"), QStringLiteral("quelmo::GeneralLedgerPage")},
    {QStringLiteral("/hotel_info"), QStringLiteral("quelmo::HotelInfoPage")},
    {QStringLiteral("/my_profile"), QStringLiteral("quelmo::MyProfilePage")},
    {QStringLiteral("/inventory"), QStringLiteral("quelmo::InventoryPage")},
    {QStringLiteral("/team_members"), QStringLiteral("quelmo::TeamMemberPage")},
    {QStringLiteral("/audit_and_logs"), QStringLiteral("quelmo::AuditAndLogsPage")},
};

TEST(AppPages, everyPathShowsItsPageInsideItsShells)
{
    AppContainerScope scope;
    // The router starts at /login, which is also the first screen checked if it leads
    // appPagePaths.
    routing::Router &router = createAppRouter(QStringLiteral("/login"));
    {
        // The host is scoped to this block so that its pages are gone before the events are
        // drained and the router is reset below.
        widgets::RouterHost host(router, appPageFactories());
        host.resize(1366, 768);
        host.show();

        const QStringList body{QStringLiteral("bodyApp"), QStringLiteral("appPage")};
        const QStringList settings{QStringLiteral("settingsPage"), QStringLiteral("bodyApp"),
                                   QStringLiteral("appPage")};
        for (const QString &path : appPagePaths()) {
            ASSERT_TRUE(router.go(path)) << path.toStdString();
            // Building the page after go() happens through the event loop, so the pending events
            // run before the current page is read.
            test::drainEvents();
            QWidget *page = host.currentPage();
            ASSERT_NE(page, nullptr) << path.toStdString();
            EXPECT_TRUE(page->isVisible()) << path.toStdString();
            // Every path of the route table shows its own screen.
            const QString built = builtPages.value(path);
            // value() gives an empty string for a path missing from the table, so a route added
            // without an entry fails here with its path named.
            ASSERT_FALSE(built.isEmpty()) << path.toStdString() << " has no screen";
            EXPECT_EQ(QString::fromLatin1(page->metaObject()->className()), built) << path.toStdString();
            QStringList expected;
            // Shells come from the path's position: the reservation form sits only in appPage, the
            // login screens in none, and every path from /hotel_info onward in appPagePaths is a
            // settings page. If /hotel_info moves in that list, the split moves with it.
            if (path == QStringLiteral("/reservation_form"))
                expected = {QStringLiteral("appPage")};
            else if (path == QStringLiteral("/login") || path == QStringLiteral("/login_profile"))
                expected = {};
            else if (appPagePaths().indexOf(path) >= appPagePaths().indexOf(QStringLiteral("/hotel_info")))
                expected = settings;
            else
                expected = body;
            EXPECT_EQ(shellsAround(page), expected) << path.toStdString();
        }
    }
    // Running the remaining events lets the deferred deletions of the host's widgets finish before
    // the router they observed is reset.
    test::drainEvents();
    resetAppRouterForTesting();
}

} // namespace
