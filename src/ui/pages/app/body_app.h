#pragma once

#include <QWidget>

namespace quelmo {

namespace widgets {
class NavigationShell;
}

class SideMenu;

// The inner shell: the side menu, 15 px, and the current branch of the inner shell filling the
// rest of the width, the full height. Each branch keeps its own pages while another shows.
class BodyApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BodyApp)

public:
    explicit BodyApp(widgets::NavigationShell &shell, QWidget *parent = nullptr);

    SideMenu *sideMenu() const { return m_menu; }

private:
    SideMenu *m_menu;
};

} // namespace quelmo
