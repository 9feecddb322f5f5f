#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quelmo {

class BusyButton;
class MenuEntry;

// The settings menu: its title, the five settings pages and the Logout button. The entry of
// settingsNavPathProvider's path shows the active look; a tapped entry writes its path there,
// and every change of that value to a path goes to that page. When first shown it goes to the
// value held then (after its first frame, since a page must not navigate while it is built).
// Logout signs out (its button is busy meanwhile and ignores presses) and then goes to the
// profile selection; a failed sign-out shows an error toast and stays.
class SettingsMenu final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsMenu)

public:
    explicit SettingsMenu(QWidget *parent = nullptr);

    QList<MenuEntry *> entries() const { return m_entries; }
    MenuEntry *entry(const QString &path) const;
    BusyButton *logoutButton() const { return m_logout; }

private:
    MenuEntry *buildMenuItem(const QString &icon, const QString &label, const QString &path);

    QList<MenuEntry *> m_entries;
    BusyButton *m_logout;
};

// The frame of the settings area: inside the white page panel, the settings menu, 15 px, and the
// page of the current settings route.
class SettingsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)

public:
    explicit SettingsPage(QWidget *child, QWidget *parent = nullptr);

    SettingsMenu *menu() const { return m_menu; }

private:
    SettingsMenu *m_menu;
};

} // namespace quelmo
