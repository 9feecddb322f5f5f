/*
 * Builds the settings menu and the frame that places it next to the current settings page. Each
 * menu entry is tied to a route path. A tap only writes that path to settingsNavPathProvider, and
 * the watch on that provider both marks the matching entry and routes to it. The Logout button
 * mirrors isLoggingProvider's busy state and starts the logout coroutine without waiting for it.
 * SettingsPage puts the menu and a given child widget side by side inside the main container.
 */
#include "ui/pages/settings/settings_page.h"

#include "ui/common/busy_button.h"
#include "ui/common/custom_main_container.h"
#include "ui/common/decorated_box.h"
#include "ui/common/menu_entry.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/common/window_size.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/nav_provider.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/svg_icon.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Icon files are built as "<folder>/<name>.png" and "<name>_active.png". For example, "user" gives
// ".../user.png" and ".../user_active.png".
const QString iconFolder = QStringLiteral("assets/images/settings_navbar_icons");

// Signs out, then leaves for the profile selection if the menu is still there.
QCoro::Task<void> logout(QPointer<SettingsMenu> menu)
{
    // The exception is kept and handled after the try block. On failure an error toast is shown
    // and no routing happens.
    std::exception_ptr failure;
    try {
        co_await appContainer().notifier(authUserProvider)->logout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        displayErrorToast(failure);
        co_return;
    }
    // The QPointer turns null if the menu was destroyed while the sign-out was awaited. Routing
    // then happens only while the menu still exists.
    if (menu)
        appRouter().go(QStringLiteral("/login_profile"));
}

} // namespace

SettingsMenu::SettingsMenu(QWidget *parent)
    : QWidget(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("settingsMenu"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The menu is 15 % of the window wide and follows its resizes. A 1366 px window gives 205 px.
    followWindowSize(this, [this](QSize window) { setFixedWidth(qRound(window.width() * 0.15)); });

    auto *box = new DecoratedBox(this);
    box->setFill(colors.white);
    box->setBorder(colors.lightGrey, 1);
    box->setRadius(10);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);

    // The content is created without a parent and handed to plainScrollArea below. A short window
    // can then scroll the menu instead of squeezing it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 15, 8, 15);
    column->setSpacing(0);

    auto *title = new QLabel(loc.pick(u"Paramètres", u"Settings"), content);
    setTextStyle(title, {.size = UIData::sizes().xLarge, .weight = QFont::Bold});
    column->addWidget(title);
    column->addSpacing(2);
    auto *subtitle = new QLabel(loc.pick(u"Configuration générale", u"General setting"), content);
    setTextStyle(subtitle, {.color = colors.grey});
    column->addWidget(subtitle);
    column->addSpacing(25);

    // Each entry is followed by 10 px. The call order below is both the menu's order and the order
    // of m_entries.
    const auto add = [this, column](const QString &icon, const QString &label, const QString &path) {
        column->addWidget(buildMenuItem(icon, label, path));
        column->addSpacing(10);
    };
    add(QStringLiteral("building"), loc.pick(u"Informations de l'Hôtel", u"Hotel info"),
        QStringLiteral("/hotel_info"));
    add(QStringLiteral("user"), loc.pick(u"Mon profil", u"My profile"), QStringLiteral("/my_profile"));
    add(QStringLiteral("inventory"), loc.pick(u"Inventaire", u"Inventory"), QStringLiteral("/inventory"));
    add(QStringLiteral("people"), loc.pick(u"Équipe & Permissions", u"Team & Permissions"),
        QStringLiteral("/team_members"));
    add(QStringLiteral("audit_and_logs"), loc.pick(u"Journal d'activités", u"Activity journal"),
        QStringLiteral("/audit_and_logs"));
    column->addStretch(1);

    m_logout = new BusyButton(loc.pick(u"Déconnexion", u"Logout"), content);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/logout.svg"), colors.danger));
    m_logout->setIconSize(QSize(18, 18));
    m_logout->setSpinnerColor(colors.danger);
    m_logout->setCursor(Qt::PointingHandCursor);
    m_logout->setStyleSheet(
        QStringLiteral("QPushButton#logoutButton { background-color: %1; color: %2;"
                       " border: 1px solid %2; border-radius: 10px; padding: 10px 10px;"
                       " font-size: 14px; }")
            .arg(UIData::css(UIData::withOpacity(colors.danger, 0.08)), UIData::css(colors.danger)));
    column->addWidget(m_logout);

    boxLayout->addWidget(plainScrollArea(content, box));

    const state::Container &container = appContainer();
    // The button's busy state follows isLoggingProvider. It is also set at once from the current
    // value, so it is right before any change arrives.
    container.watch(isLoggingProvider, this, [this](bool busy) { m_logout->setBusy(busy); });
    m_logout->setBusy(container.read(isLoggingProvider));
    connect(m_logout, &QPushButton::clicked, this,
            [this] { fireAndForget(logout(QPointer<SettingsMenu>(this))); });

    // Every value marks its entry. Only a non-null path also routes, so nullopt just updates which
    // entry looks active.
    container.watch(settingsNavPathProvider, this, [this](const std::optional<QString> &path) {
        showCurrentPath(m_entries, path);
        if (path)
            appRouter().go(*path);
    });
    // The active look is set now. Routing to the current path waits for the deferred call below.
    showCurrentPath(m_entries, container.read(settingsNavPathProvider));
    // After the first frame: the page that holds the menu is still being built now.
    QTimer::singleShot(0, this, [] {
        guarded([] {
            if (const std::optional<QString> path = appContainer().read(settingsNavPathProvider))
                appRouter().go(*path);
        });
    });
}

MenuEntry *SettingsMenu::buildMenuItem(const QString &icon, const QString &label, const QString &path)
{
    // The active icon is the same file name with "_active" added, shown by MenuEntry while the
    // entry is current.
    auto *entry = new MenuEntry({.label = label,
                                 .path = path,
                                 .icon = iconFolder + u'/' + icon + QStringLiteral(".png"),
                                 .activeIcon = iconFolder + u'/' + icon + QStringLiteral("_active.png"),
                                 .padding = QMargins(10, 10, 10, 10),
                                 // The longest labels ("Informations de l'Hôtel") fit at 1366 px.
                                 .textSize = 13});
    // The object name carries the path, e.g. "settingsEntry:/hotel_info".
    entry->setObjectName(QStringLiteral("settingsEntry:") + path);
    // A tap only writes the provider. Marking and routing both come from the watch in the
    // constructor, so taps and other writers of the path behave alike.
    connect(entry, &TappableWidget::tapped, this,
            [path] { appContainer().set(settingsNavPathProvider, std::optional<QString>(path)); });
    m_entries.append(entry);
    return entry;
}

MenuEntry *SettingsMenu::entry(const QString &path) const
{
    // Finds the entry whose path matches, through menuEntryOf over the same list the watch
    // updates.
    return menuEntryOf(m_entries, path);
}

// The menu is created without a parent and gets one when added to the panel's layout. The child
// gets stretch 1, so it takes all the width the fixed-width menu leaves.
SettingsPage::SettingsPage(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_menu(new SettingsMenu)
{
    setObjectName(QStringLiteral("settingsPage"));
    auto *panel = new CustomMainContainer(Qt::Horizontal);
    panel->box()->setSpacing(15);
    panel->box()->addWidget(m_menu);
    panel->box()->addWidget(child, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

} // namespace quelmo
