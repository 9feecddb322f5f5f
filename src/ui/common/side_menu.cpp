/*
 * Builds the inner shell's side menu: a scrolled column of menu entries with a collapsible Finance
 * group between House keeper and Settings. A tapped entry only writes its path into
 * navPathProvider. The constructor watches that provider: it marks the current path's entry active
 * through showCurrentPath and switches the navigation shell to the branch at that path's position
 * in branchPaths. Every entry must go through buildMenuItem, which records it in m_entries; both
 * the active look and entry() search that list. setFinanceOpen reads the chevron label and the
 * entries widget, so buildFinanceGroup creates both before it calls it.
 */
#include "ui/common/side_menu.h"

#include "ui/common/asset_images.h"
#include "ui/common/elided_label.h"
#include "ui/common/menu_entry.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/tappable_widget.h"
#include "ui/common/window_size.h"
#include "state/providers/app_container.h"
#include "state/providers/nav_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/router_host.h"
#include "platform/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Each icon name gives two files in this folder: "home" gives home.png for the normal look and
// home_active.png for the active one.
const QString iconFolder = QStringLiteral("assets/images/sidebar_icons");

// The Finance group's header: a tappable row that opens and closes the group; it has no active
// look of its own.
class GroupHeader final : public TappableWidget
{
public:
    using TappableWidget::TappableWidget;

protected:
    // Paints only the tap feedback, clipped to a rectangle with 10 px rounded corners; nothing
    // marks the header as active.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        paintFeedback(painter, shape);
    }
};

} // namespace

const QStringList &SideMenu::branchPaths()
{
    // The order must match the shell's branches, because indexOf gives the branch index: "/home"
    // is 0, "/cash_and_treasury" is 5 and "/settings" is 7.
    static const QStringList s_paths{QStringLiteral("/home"),           QStringLiteral("/planning"),
                                     QStringLiteral("/reception"),      QStringLiteral("/clients"),
                                     QStringLiteral("/house_keeper"),   QStringLiteral("/cash_and_treasury"),
                                     QStringLiteral("/general_ledger"), QStringLiteral("/settings")};
    return s_paths;
}

SideMenu::SideMenu(widgets::NavigationShell &shell, QWidget *parent)
    : DecoratedBox(parent)
    , m_shell(shell)
{
    const AppLocalizations &loc = AppLocalizations::of();
    setObjectName(QStringLiteral("sideMenu"));
    setFill(UIData::colors().white);
    setRadius(15);
    setPadding(QMargins(10, 10, 10, 10));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Keeps the menu at 15% of the window's width: a 1280 px window gives a 192 px menu.
    followWindowSize(this, [this](QSize window) { setFixedWidth(qRound(window.width() * 0.15)); });

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Puts a 10 px gap after each top-level item; the Finance group at 630 is added without this
    // helper because it lays out its own gaps.
    const auto add = [column](QWidget *item) {
        column->addWidget(item);
        column->addSpacing(10);
    };
    add(buildMenuItem(QStringLiteral("Home"), QStringLiteral("/home"), QStringLiteral("home")));
    add(buildMenuItem(QStringLiteral("Planning"), QStringLiteral("/planning"), QStringLiteral("planning")));
    add(buildMenuItem(loc.pick(u"Réception", u"Reception"), QStringLiteral("/reception"),
                      QStringLiteral("reception")));
    add(buildMenuItem(loc.pick(u"Clients", u"Customers"), QStringLiteral("/clients"),
                      QStringLiteral("clients")));
    add(buildMenuItem(loc.pick(u"Gouvernante", u"House keeper"), QStringLiteral("/house_keeper"),
                      QStringLiteral("house_keeper")));
    column->addWidget(buildFinanceGroup());
    add(buildMenuItem(loc.pick(u"Paramètres", u"Settings"), QStringLiteral("/settings"),
                      QStringLiteral("settings")));
    // The stretch keeps the entries packed at the top when the column is taller than they need.
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainScrollArea(list, this));

    const state::Container &container = appContainer();
    // A null path clears the active look and leaves the branch as it was; a path missing from
    // branchPaths gives index -1 and switches nothing.
    container.watch(navPathProvider, this, [this](const std::optional<QString> &path) {
        showCurrentPath(m_entries, path);
        if (!path)
            return;
        const int index = branchPaths().indexOf(*path);
        if (index >= 0)
            m_shell.goBranch(index);
    });
    // The path already set before the menu exists gets its active look here, without a branch
    // switch.
    showCurrentPath(m_entries, container.read(navPathProvider));
}

MenuEntry *SideMenu::buildMenuItem(const QString &label, const QString &path, const QString &icon)
{
    MenuEntryOptions options{.label = label, .path = path, .padding = QMargins(20, 10, 20, 10)};
    // The Finance entries are built without an icon name, so they get no icon.
    if (!icon.isEmpty()) {
        options.icon = iconFolder + u'/' + icon + QStringLiteral(".png");
        options.activeIcon = iconFolder + u'/' + icon + QStringLiteral("_active.png");
    }
    auto *entry = new MenuEntry(std::move(options));
    entry->setObjectName(QStringLiteral("menuEntry:") + path);
    // A tap only writes the provider, so a tap and a path written elsewhere take the same route
    // through the watcher to the branch switch.
    connect(entry, &TappableWidget::tapped, this,
            [path] { appContainer().set(navPathProvider, std::optional<QString>(path)); });
    m_entries.append(entry);
    return entry;
}

QWidget *SideMenu::buildFinanceGroup()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *group = new QWidget;
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new GroupHeader(group);
    header->setObjectName(QStringLiteral("financeHeader"));
    header->setTappable(true);
    auto *headerRow = new QHBoxLayout(header);
    // One more pixel than the padding: the entries around it have a 1 px border.
    headerRow->setContentsMargins(21, 11, 21, 11);
    headerRow->setSpacing(10);
    auto *icon = new QLabel(header);
    icon->setFixedWidth(20);
    // Renders the icon at the label's device pixel ratio, so it stays sharp on high-density
    // screens.
    icon->setPixmap(widgets::renderSvg(assetImage(iconFolder + QStringLiteral("/finance.png")), QSize(20, 0),
                                       {}, icon->devicePixelRatioF()));
    headerRow->addWidget(icon);
    headerRow->addWidget(new ElidedLabel(QStringLiteral("Finance"), header), 1);
    m_financeChevron = new QLabel(header);
    headerRow->addWidget(m_financeChevron);
    column->addWidget(header);
    column->addSpacing(10);
    m_financeHeader = header;

    m_financeEntries = new QWidget(group);
    auto *entries = new QVBoxLayout(m_financeEntries);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(10);
    entries->addWidget(buildMenuItem(loc.pick(u"Caisse et trésorerie", u"Cash and treasury"),
                                     QStringLiteral("/cash_and_treasury")));
    entries->addWidget(
        buildMenuItem(loc.pick(u"Grand livre", u"General ledger"), QStringLiteral("/general_ledger")));
    entries->addSpacing(10);
    column->addWidget(m_financeEntries);

    // The header's tap toggles the group; the group's open state is read from whether the entries
    // widget is hidden.
    connect(header, &TappableWidget::tapped, this, [this] { setFinanceOpen(!isFinanceOpen()); });
    // Starting closed also sets the chevron's first pixmap, which the label would otherwise lack.
    setFinanceOpen(false);
    return group;
}

bool SideMenu::isFinanceOpen() const
{
    // isHidden reports only this widget's own hidden flag, so the open state stays right while the
    // menu or its window is not shown; isVisible would then read false.
    return !m_financeEntries->isHidden();
}

void SideMenu::setFinanceOpen(bool open)
{
    // Hiding the entries widget also hides the 10 px gap at its end, while the header keeps its
    // own gap below it.
    m_financeEntries->setHidden(!open);
    const QString chevron = open ? QStringLiteral(":/assets/images/icons/chevron_down.svg")
                                 : QStringLiteral(":/assets/images/icons/chevron_right.svg");
    m_financeChevron->setPixmap(widgets::renderSvg(chevron, QSize(16, 16), UIData::colors().grey,
                                                   m_financeChevron->devicePixelRatioF()));
}

MenuEntry *SideMenu::entry(const QString &path) const
{
    return menuEntryOf(m_entries, path);
}

} // namespace quelmo
