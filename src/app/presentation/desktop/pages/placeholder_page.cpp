#include "app/presentation/desktop/pages/placeholder_page.h"

#include "platform/widgets/router_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelmo {

PlaceholderPage::PlaceholderPage(const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("placeholder:") + path);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(path, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

QWidget *placeholderShell(widgets::NavigationShell &shell, const QString &name)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("placeholder-shell:") + shell.shellId());
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(name, frame));
    // Stretch 1 gives the shell's content every pixel the name label does not use.
    layout->addWidget(shell.content(), 1);
    return frame;
}

} // namespace quelmo
