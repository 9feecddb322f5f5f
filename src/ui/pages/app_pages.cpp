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
    factories.pages.insert(QStringLiteral("/login"), [] { return new LoginPage; });
    factories.pages.insert(QStringLiteral("/login_profile"), [] { return new LoginProfilePage; });
    factories.pages.insert(QStringLiteral("/my_profile"), [] { return new MyProfilePage; });
    factories.pages.insert(QStringLiteral("/team_members"), [] { return new TeamMemberPage; });
    factories.pages.insert(QStringLiteral("/hotel_info"), [] { return new HotelInfoPage; });
    factories.pages.insert(QStringLiteral("/house_keeper"), [] { return new HouseKeeperPage; });
    factories.pages.insert(QStringLiteral("/home"), [] {
        return new DashboardPage({.openTaskForm = [](QWidget *parent) { showTaskForm(parent); }});
    });
    factories.pages.insert(QStringLiteral("/planning"), [] {
        // The dialog reads the stored reservation again, with its payments and extras.
        return new PlanningPage([](QWidget *parent, const ReservationModel &reservation) {
            if (reservation.id)
                showReservationModal(parent, *reservation.id);
        });
    });
    factories.pages.insert(QStringLiteral("/cash_and_treasury"), [] { return new CashAndTreasuryPage; });
    factories.pages.insert(QStringLiteral("/general_ledger"), [] { return new GeneralLedgerPage; });
    factories.pages.insert(QStringLiteral("/clients"), [] { return new ClientsPage; });
    factories.pages.insert(QStringLiteral("/reception"), [] { return new ReceptionPage; });
    factories.pages.insert(QStringLiteral("/reservation_form"), [] { return new ReservationForm; });
    // "/inventory" hands its page a fresh page-local selection each time it builds: the page owns it.
    factories.pages.insert(QStringLiteral("/inventory"), [] { return new InventoryPage; });
    factories.pages.insert(QStringLiteral("/audit_and_logs"), [] { return new AuditAndLogsPage; });

    factories.shells.insert(AppShells::app,
                            [](widgets::NavigationShell &shell) { return new AppPage(shell); });
    factories.shells.insert(AppShells::body,
                            [](widgets::NavigationShell &shell) { return new BodyApp(shell); });
    factories.shells.insert(AppShells::settings, [](widgets::NavigationShell &shell) {
        return new SettingsPage(shell.content());
    });
    return factories;
}

} // namespace quelmo
