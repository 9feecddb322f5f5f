/*
 * Builds the router's table of factories. Each route path maps to a function that creates its page
 * under the parent it is handed. Each AppShells key maps to a function that wraps a
 * NavigationShell's content in its frame. Pages that open forms or dialogs receive that opening as
 * callbacks written here. No page or shell is built until its factory is called.
 */
#include "ui/pages/app_pages.h"

#include "ui/pages/app/app_page.h"
#include "ui/pages/app/body_app.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/auth/login_profile_page.h"
#include "ui/pages/my_profile/my_profile_page.h"
#include "ui/pages/hotel_info/hotel_info_page.h"
#include "ui/pages/inventory/inventory_page.h"
#include "ui/pages/journal/audit_and_logs_page.h"
#include "ui/pages/house_keeper/house_keeper_page.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/finance/cash_and_treasury_page.h"
#include "ui/pages/finance/general_ledger_page.h"
#include "ui/pages/clients/clients_page.h"
#include "ui/pages/front_desk/reception_page.h"
#include "ui/pages/planning/planning_page.h"
#include "ui/pages/reception/reservation_dialog.h"
#include "ui/pages/tasks/task_form.h"
#include "ui/pages/reservation_form/reservation_form.h"
#include "ui/pages/settings/settings_page.h"
#include "ui/pages/team/team_member_page.h"
#include "state/app_router.h"

namespace quelmo {

widgets::RouterHost::Factories appPageFactories()
{
    widgets::RouterHost::Factories factories;
    // Each lambda returns a new page, parented to the widget it is given, on every call; the key
    // is the page's route path.
    factories.pages.insert(QStringLiteral("/login"), [](QWidget *parent) { return new LoginPage(parent); });
    factories.pages.insert(QStringLiteral("/login_profile"),
                           [](QWidget *parent) { return new LoginProfilePage(parent); });
    factories.pages.insert(QStringLiteral("/my_profile"),
                           [](QWidget *parent) { return new MyProfilePage(parent); });
    factories.pages.insert(QStringLiteral("/team_members"),
                           [](QWidget *parent) { return new TeamMemberPage(parent); });
    factories.pages.insert(QStringLiteral("/hotel_info"),
                           [](QWidget *parent) { return new HotelInfoPage(parent); });
    factories.pages.insert(QStringLiteral("/house_keeper"),
                           [](QWidget *parent) { return new HouseKeeperPage(parent); });
    factories.pages.insert(QStringLiteral("/home"), [](QWidget *parent) {
        // The dashboard chooses the widget the task form opens over; this callback only forwards
        // it.
        return new DashboardPage({.openTaskForm = [](QWidget *over) { showTaskForm(over); }}, parent);
    });
    factories.pages.insert(QStringLiteral("/planning"), [](QWidget *parent) {
        // The dialog reads the stored reservation again, with its payments and extras.
        return new PlanningPage(
            [](QWidget *over, const ReservationModel &reservation) {
                // A reservation without an id opens nothing, and only its id reaches the dialog.
                if (reservation.id)
                    showReservationModal(over, *reservation.id);
            },
            parent);
    });
    factories.pages.insert(QStringLiteral("/cash_and_treasury"),
                           [](QWidget *parent) { return new CashAndTreasuryPage(parent); });
    factories.pages.insert(QStringLiteral("/general_ledger"),
                           [](QWidget *parent) { return new GeneralLedgerPage(parent); });
    factories.pages.insert(QStringLiteral("/clients"),
                           [](QWidget *parent) { return new ClientsPage(parent); });
    factories.pages.insert(QStringLiteral("/reception"),
                           [](QWidget *parent) { return new ReceptionPage(parent); });
    factories.pages.insert(QStringLiteral("/reservation_form"),
                           [](QWidget *parent) { return new ReservationForm(parent); });
    // "/inventory" hands its page a fresh page-local selection each time it builds: the page owns it.
    factories.pages.insert(QStringLiteral("/inventory"),
                           [](QWidget *parent) { return new InventoryPage(parent); });
    factories.pages.insert(QStringLiteral("/audit_and_logs"),
                           [](QWidget *parent) { return new AuditAndLogsPage(parent); });

    // The outer shell also takes the application's sync control for its header.
    factories.shells.insert(AppShells::app, [](widgets::NavigationShell &shell, QWidget *parent) {
        return new AppPage(shell, appSyncControl(), parent);
    });
    factories.shells.insert(AppShells::body, [](widgets::NavigationShell &shell, QWidget *parent) {
        return new BodyApp(shell, parent);
    });
    factories.shells.insert(AppShells::settings, [](widgets::NavigationShell &shell, QWidget *parent) {
        // Settings is handed only the shell's content widget, while the other two shells receive
        // the shell itself.
        return new SettingsPage(shell.content(), parent);
    });
    return factories;
}

} // namespace quelmo
