#include <gtest/gtest.h>

#ifdef QUELMO_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // GoogleTest takes its own flags first; the application must exist before any test runs.
    testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("QuelmoTests"));
    TestApplication::setOrganizationName(QStringLiteral("Quelmo"));
    return RUN_ALL_TESTS();
}
