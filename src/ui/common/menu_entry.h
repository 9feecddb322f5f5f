#pragma once

#include "ui/common/decorated_box.h"

#include <QList>
#include <QMargins>
#include <QString>

#include <optional>

class QLabel;

namespace quelmo {

class ElidedLabel;

struct MenuEntryOptions
{
    QString label{};
    std::optional<QString> path{}; // an entry without a path is never active
    QString icon{};                // image names under assets/images ("sidebar_icons/home.png")
    QString activeIcon{};          // the icon shows only when the entry has a path and both icons
    QMargins padding{};
    std::optional<int> textSize{}; // px; the inherited size when absent
};

// One entry of the side menu and of the settings menu: a tappable box with rounded corners (radius
// 10) around a row of the icon (20 px wide, then 10 px) and the label, on one line with an
// ellipsis. Active, it has the pale blue fill, a 1 px blue border, a blue label and the active
// icon; inactive, no fill, no border, the default text colour and the plain icon.
class MenuEntry final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuEntry)

public:
    explicit MenuEntry(MenuEntryOptions options, QWidget *parent = nullptr);

    const std::optional<QString> &path() const { return m_options.path; }
    QString label() const { return m_options.label; }
    bool isActive() const { return m_active; }
    // Active exactly when the entry has a path equal to `currentPath`.
    void setCurrentPath(const std::optional<QString> &currentPath);
    // The resource of the icon shown, or empty when the entry shows none.
    QString shownIcon() const { return m_shownIcon; }
    ElidedLabel *labelWidget() const { return m_label; }

private:
    void applyLook();

    MenuEntryOptions m_options;
    QLabel *m_icon = nullptr;
    ElidedLabel *m_label;
    QString m_shownIcon;
    bool m_active = false;
};

// The entry of `path` among a menu's entries, or null.
MenuEntry *menuEntryOf(const QList<MenuEntry *> &entries, const QString &path);
// Gives every entry of a menu its look for the current path.
void showCurrentPath(const QList<MenuEntry *> &entries, const std::optional<QString> &currentPath);

} // namespace quelmo
