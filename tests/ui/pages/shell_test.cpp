/*
 * Drives the routed application, signed in as Awa and started at /home, by clicks on the side
 * menu, the settings menu and the header and by writes to navPathProvider, then checks which page
 * the router host shows, the router's location and which entries carry the active look. The
 * helpers of ShellTest carry every step: tap asserts the widget exists and is visible, clicks it
 * and drains events so the router and menus have reacted before the next check. shownPath and
 * activeEntries are the two readings each test compares against. The tests that change language
 * reset the host and then the router before start, so the pages are built again under the new
 * localisation.
 */
#include "ui/common/busy_button.h"
#include "ui/common/custom_header.h"
#include "ui/common/elided_label.h"
#include "ui/common/menu_entry.h"
#include "ui/common/side_menu.h"
#include "ui/common/user_avatar.h"
#include "ui/pages/app/app_page.h"
#include "ui/pages/app/body_app.h"
#include "ui/pages/auth/login_profile_page.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/my_profile/my_profile_page.h"
#include "ui/pages/settings/settings_page.h"
#include "state/providers/nav_provider.h"
#include "base/ui_data.h"
#include "screens_fixture.h"

using namespace quelmo;

namespace {

class ShellTest : public test::ScreensTest
{
protected:
    // The login is awaited before start(), so the pages built at /home are built with the user
    // already signed in.
    void SetUp() override
    {
        ScreensTest::SetUp();
        signIn();
        start(QStringLiteral("/home"));
    }

    SideMenu *menu() const { return find<SideMenu>(); }

    // An ASSERT here returns from this helper only, not from the test; the test goes on and its
    // later checks fail instead. The visibility check keeps a tap on a hidden entry, such as one
    // inside the closed Finance group, from passing unnoticed.
    void tap(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
        test::drainEvents();
    }

    // The path of the page shown.
    QString shownPath() const
    {
        // Empty while the host shows no page, so a location the router holds without a shown page
        // never reads as a shown path.
        return host->currentPage() ? appRouter().location() : QString();
    }

    // WindowText is the palette role the label is painted with, so this is the colour the reader
    // sees.
    static QColor labelColor(const MenuEntry *entry)
    {
        return entry->labelWidget()->palette().color(QPalette::WindowText);
    }

    // Which entries of the menu show the active look.
    static QStringList activeEntries(const QList<MenuEntry *> &entries)
    {
        // Paths come in the order of `entries`. Each active entry is also checked for the full
        // look (background fill, primary border, primary label), so an entry flagged active but
        // drawn plainly fails. `path()` is dereferenced unchecked, so every active entry must have
        // a path.
        QStringList active;
        for (const MenuEntry *entry : entries) {
            if (!entry->isActive())
                continue;
            EXPECT_EQ(entry->fill().color(), UIData::colors().background);
            EXPECT_EQ(entry->borderColor(), UIData::colors().primary);
            EXPECT_EQ(labelColor(entry), UIData::colors().primary) << entry->label().toStdString();
            active.append(*entry->path());
        }
        return active;
    }
};

// Switching away and back must return the very same page widget (pointer comparison), so each
// branch keeps its page instead of building it again.
TEST_F(ShellTest, theSideMenuSwitchesBranchesThatKeepTheirPages)
{
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(shownPath(), QStringLiteral("/home"));
    EXPECT_EQ(activeEntries(menu()->entries()), QStringList{QStringLiteral("/home")});
    QWidget *homePage = host->currentPage();

    tap(menu()->entry(QStringLiteral("/planning")));
    // The menu tap goes through navPathProvider, which then holds the new path.
    EXPECT_EQ(appContainer().read(navPathProvider), QStringLiteral("/planning"));
    EXPECT_EQ(shownPath(), QStringLiteral("/planning"));
    EXPECT_EQ(activeEntries(menu()->entries()), QStringList{QStringLiteral("/planning")});
    QWidget *planningPage = host->currentPage();

    tap(menu()->entry(QStringLiteral("/home")));
    EXPECT_EQ(host->currentPage(), homePage);
    tap(menu()->entry(QStringLiteral("/planning")));
    EXPECT_EQ(host->currentPage(), planningPage);
    // The entry of the screen already shown changes nothing.
    tap(menu()->entry(QStringLiteral("/planning")));
    EXPECT_EQ(host->currentPage(), planningPage);

    // The Finance group is closed at first; its entries switch to their branches when open.
    EXPECT_FALSE(menu()->isFinanceOpen());
    EXPECT_FALSE(menu()->entry(QStringLiteral("/general_ledger"))->isVisible());
    // Opening the group makes its entries visible, which tap() requires before it clicks.
    tap(menu()->financeHeader());
    tap(menu()->entry(QStringLiteral("/general_ledger")));
    EXPECT_EQ(shownPath(), QStringLiteral("/general_ledger"));
    EXPECT_EQ(activeEntries(menu()->entries()), QStringList{QStringLiteral("/general_ledger")});
    // Closing the group hides its entries but leaves the branch it opened on screen.
    tap(menu()->financeHeader());
    EXPECT_FALSE(menu()->entry(QStringLiteral("/general_ledger"))->isVisible());
    EXPECT_EQ(shownPath(), QStringLiteral("/general_ledger"));

    // The Finance entries have no icon; every other entry has its two.
    EXPECT_TRUE(menu()->entry(QStringLiteral("/cash_and_treasury"))->shownIcon().isEmpty());
    EXPECT_EQ(menu()->entry(QStringLiteral("/planning"))->shownIcon(),
              QStringLiteral(":/assets/images/sidebar_icons/planning.svg"));
}

TEST_F(ShellTest, aPathWrittenElsewhereSwitchesTheBranchAndNothingIsIgnored)
{
    // A path written straight to the provider switches the branch just as a menu tap would.
    appContainer().set(navPathProvider, QStringLiteral("/clients"));
    test::drainEvents();
    EXPECT_EQ(shownPath(), QStringLiteral("/clients"));
    // With no path in the provider the last branch stays shown and no entry shows active.
    appContainer().set(navPathProvider, std::nullopt);
    test::drainEvents();
    EXPECT_EQ(shownPath(), QStringLiteral("/clients"));
    EXPECT_TRUE(activeEntries(menu()->entries()).isEmpty());
}

TEST_F(ShellTest, theMenuReadsInFrench)
{
    // The host goes before the router is reset, so it never holds a router that is gone; start()
    // then builds both anew under French.
    host.reset();
    resetAppRouterForTesting();
    AppLocalizations::setCurrent(french);
    start(QStringLiteral("/home"));
    QStringList labels;
    for (const MenuEntry *entry : menu()->entries())
        labels.append(entry->label());
    // All eight entries are listed, the two Finance ones included though the group is closed, and
    // the first label stays "Home" in French.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Home"), QStringLiteral("Planning"),
                                   QStringLiteral("Réception"), QStringLiteral("Clients"),
                                   QStringLiteral("Gouvernante"), QStringLiteral("Caisse et trésorerie"),
                                   QStringLiteral("Grand livre"), QStringLiteral("Paramètres")}));
}

TEST_F(ShellTest, everyMenuLabelFitsItsEntryInBothLanguagesAt1366)
{
    // Starting at /hotel_info builds the settings menu as well; opening Finance lays out its
    // entries, so every label of both menus is measured at the default 1366-wide window.
    for (const AppLocalizations *loc : {&english, &french}) {
        host.reset();
        resetAppRouterForTesting();
        AppLocalizations::setCurrent(*loc);
        start(QStringLiteral("/hotel_info"));
        menu()->setFinanceOpen(true);
        test::drainEvents();
        QList<MenuEntry *> entries = menu()->entries() + find<SettingsMenu>()->entries();
        for (const MenuEntry *entry : entries)
            EXPECT_FALSE(entry->labelWidget()->isElided())
                << entry->label().toStdString() << " shows as "
                << entry->labelWidget()->displayedText().toStdString();
    }
}

TEST_F(ShellTest, theSettingsAreaOpensOnHotelInfoAndFollowsItsMenu)
{
    // The settings entry leads to /hotel_info, not to a /settings page, and marks its entry with
    // the active building icon.
    tap(menu()->entry(QStringLiteral("/settings")));
    auto *settings = find<SettingsMenu>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(shownPath(), QStringLiteral("/hotel_info"));
    EXPECT_EQ(activeEntries(settings->entries()), QStringList{QStringLiteral("/hotel_info")});
    EXPECT_EQ(settings->entry(QStringLiteral("/hotel_info"))->shownIcon(),
              QStringLiteral(":/assets/images/settings_navbar_icons/building_active.svg"));

    tap(settings->entry(QStringLiteral("/audit_and_logs")));
    EXPECT_EQ(shownPath(), QStringLiteral("/audit_and_logs"));
    EXPECT_EQ(activeEntries(settings->entries()), QStringList{QStringLiteral("/audit_and_logs")});
    // Inside the settings area the side menu keeps /settings active whichever settings page shows.
    EXPECT_EQ(activeEntries(menu()->entries()), QStringList{QStringLiteral("/settings")});
}

// The avatar opens /my_profile from the reception branch; both menus then mark the settings area,
// the side menu with /settings and the settings menu with /my_profile.
TEST_F(ShellTest, theHeadersAvatarOpensMyProfileFromAnotherBranch)
{
    tap(menu()->entry(QStringLiteral("/reception")));
    auto *header = find<CustomHeader>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->userName(), QStringLiteral("Awa Ndiaye"));
    EXPECT_EQ(header->userRole(), QStringLiteral("Reception"));
    tap(header->avatar());
    EXPECT_EQ(shownPath(), QStringLiteral("/my_profile"));
    EXPECT_EQ(activeEntries(menu()->entries()), QStringList{QStringLiteral("/settings")});
    EXPECT_EQ(activeEntries(find<SettingsMenu>()->entries()), QStringList{QStringLiteral("/my_profile")});
    // Again, while My profile shows: nothing changes.
    QWidget *profile = host->currentPage();
    tap(header->avatar());
    EXPECT_EQ(host->currentPage(), profile);
}

// The form is stacked over the app shell: the header stays, the side menu hides, and a second
// press leaves the stack at the body and one form, so one pop returns to /home.
TEST_F(ShellTest, newReservationOpensTheFormUnderTheHeaderWithoutTheSideMenu)
{
    tap(find<CustomHeader>()->newReservationButton());
    EXPECT_EQ(shownPath(), QStringLiteral("/reservation_form"));
    EXPECT_TRUE(find<CustomHeader>()->isVisible());
    EXPECT_FALSE(menu()->isVisible());
    // Pressed again over the form, it does not stack a second form.
    tap(find<CustomHeader>()->newReservationButton());
    EXPECT_EQ(appRouter().stackPaths(AppShells::app),
              (QStringList{QStringLiteral("body"), QStringLiteral("/reservation_form")}));
    EXPECT_TRUE(appRouter().pop());
    test::drainEvents();
    EXPECT_EQ(shownPath(), QStringLiteral("/home"));
}

// Logout finishes on its own time, hence the spin on the router's location. One profile tile is
// expected after SetUp signed in one user with rememberUser on, while the stored current user is
// cleared.
TEST_F(ShellTest, loggingOutLeadsToTheProfileSelection)
{
    tap(menu()->entry(QStringLiteral("/settings")));
    BusyButton *logout = find<SettingsMenu>()->logoutButton();
    EXPECT_EQ(logout->text(), QStringLiteral("Logout"));
    tap(logout);
    ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/login_profile"); }));
    test::drainEvents();
    auto *profiles = page<LoginProfilePage>();
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->tiles().size(), 1);
    EXPECT_FALSE(StorageService::getUser().has_value());
    // The shells are gone with their pages.
    EXPECT_EQ(find<AppPage>(), nullptr);
}

} // namespace
