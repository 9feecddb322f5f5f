#pragma once

#include "ui/sync_control.h"

#include <QWidget>

namespace quelmo {

namespace widgets {
class NavigationShell;
}

class CustomHeader;

// The outer shell: on the pale blue page background, the header across the full width and,
// below it, the outer shell's routed content (the main screens, or the reservation form pushed
// over them) with 60 px left and right and 20 px above and below. It keeps no state.
class AppPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppPage)

public:
    explicit AppPage(widgets::NavigationShell &shell, SyncControl sync = appSyncControl(),
                     QWidget *parent = nullptr);

    CustomHeader *header() const { return m_header; }

private:
    CustomHeader *m_header;
};

} // namespace quelmo
