/*
 * Creates the Qt application object and runs the app's startup with it.
 */
#include "bootstrap.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return quelmo::runApplication(app);
}
