#include "bootstrap.h"

#include <QApplication>
#include <QMainWindow>

namespace quelmo {

int runApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quelmo"));
    QApplication::setOrganizationName(QStringLiteral("Quelmo"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QUELMO"));
    window.setMinimumSize(1366, 768);
    window.resize(1366, 768);
    window.show();
    return app.exec();
}

} // namespace quelmo
