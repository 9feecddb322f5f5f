/*
 * Puts the side menu and the shell's content side by side in one row without outer margins.
 */
#include "ui/pages/app/body_app.h"

#include "ui/common/side_menu.h"
#include "platform/widgets/router_host.h"

#include <QHBoxLayout>

namespace quelmo {

BodyApp::BodyApp(widgets::NavigationShell &shell, QWidget *parent)
    : QWidget(parent)
    , m_menu(new SideMenu(shell, this))
{
    setObjectName(QStringLiteral("bodyApp"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    row->addWidget(m_menu);
    // Stretch 1 leaves the menu at its own width.
    row->addWidget(shell.content(), 1);
}

} // namespace quelmo
