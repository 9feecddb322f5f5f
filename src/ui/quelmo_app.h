#pragma once

#include <QWidget>

class QMainWindow;

namespace quelmo {

namespace routing {
class Router;
}
namespace widgets {
class RouterHost;
}

// The root view. Made once the start-up steps are done, it turns the main window into the routed
// application: the title "QUELMO", the light theme (palette, font, style sheet) on the whole
// QApplication, the French or English localisations chosen from the system's preferred languages
// (English when neither is preferred), the pages of `router` (appPageFactories()) as the central
// widget, and the toast overlay over everything. It keeps no state of its own; the router must
// outlive it.
class QuelmoApp final : public QWidget
{
    Q_OBJECT

public:
    QuelmoApp(QMainWindow &window, routing::Router &router);
    Q_DISABLE_COPY_MOVE(QuelmoApp)

    widgets::RouterHost *routerHost() const { return m_host; }

private:
    widgets::RouterHost *m_host;
};

} // namespace quelmo
