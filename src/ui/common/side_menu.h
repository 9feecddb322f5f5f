#pragma once

#include "ui/common/decorated_box.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;

namespace quelmo {

namespace widgets {
class NavigationShell;
}

class MenuEntry;

// The side menu of the inner shell: Home, Planning, Reception, Customers, House keeper, the
// collapsible Finance group (Cash and treasury, General ledger; closed at first) and Settings.
// A tapped entry writes its path into navPathProvider; every change of that value to a path,
// from the menu or from elsewhere (the header's avatar writes "/settings"), switches the inner
// shell to that path's branch, and the entry of the current path shows the active look. Every
// signed-in user sees every entry.
class SideMenu final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SideMenu)

public:
    explicit SideMenu(widgets::NavigationShell &shell, QWidget *parent = nullptr);

    // The branch paths in the inner shell's order: a path's position is its branch index.
    static const QStringList &branchPaths();

    QList<MenuEntry *> entries() const { return m_entries; }
    MenuEntry *entry(const QString &path) const;
    bool isFinanceOpen() const;
    void setFinanceOpen(bool open);
    QWidget *financeHeader() const { return m_financeHeader; }

private:
    MenuEntry *buildMenuItem(const QString &label, const QString &path, const QString &icon = {});
    QWidget *buildFinanceGroup();

    widgets::NavigationShell &m_shell;
    QList<MenuEntry *> m_entries;
    QWidget *m_financeHeader = nullptr;
    QWidget *m_financeEntries = nullptr;
    QLabel *m_financeChevron = nullptr;
};

} // namespace quelmo
