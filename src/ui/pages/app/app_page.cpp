/*
 * Stacks the header over the routed content in one column, with no outer margins or spacing, and
 * paints the page background through the palette's Window role.
 */
#include "ui/pages/app/app_page.h"

#include "ui/common/custom_header.h"
#include "base/ui_data.h"
#include "platform/widgets/router_host.h"

#include <QVBoxLayout>

namespace quelmo {

AppPage::AppPage(widgets::NavigationShell &shell, SyncControl sync, QWidget *parent)
    : QWidget(parent)
    , m_header(new CustomHeader(std::move(sync), this))
{
    setObjectName(QStringLiteral("appPage"));
    // Without autoFillBackground, the Window colour set below would not fill the widget.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UIData::colors().background);
    setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(60, 20, 60, 20);
    content->addWidget(shell.content());
    // Stretch 1 gives the content all the extra height, so the header keeps its own.
    column->addLayout(content, 1);
}

} // namespace quelmo
