#include "bootstrap.h"

#include "app/data/database/app_database.h"
#include "app/data/local_storage/storage_service.h"
#include "app/data/services/log_service.h"
#include "app/presentation/desktop/common/toasts.h"
#include "app/presentation/desktop/pages/auth/login_page.h"
#include "app/presentation/desktop/quelmo_app.h"
#include "app/providers/app_container.h"
#include "core/app_connectivity.h"
#include "core/app_router.h"
#include "core/config.h"
#include "core/http.h"
#include "platform/net/connectivity.h"
#include "platform/state/state.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/widgets/router_host.h"

#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

bool storageIsOpen()
{
    try {
        StorageService::getSavedUsers();
        return true;
    } catch (const StorageNotInitializedError &) {
        return false;
    }
}

QCoro::Task<void> tracedRun(QString name, std::function<QCoro::Task<void>()> inner, QStringList *trace,
                            QString logFile)
{
    trace->append(QStringLiteral("%1 [config %2, http %3, storage %4, log %5]")
                      .arg(name)
                      .arg(Config::value(QStringLiteral("BASE_URL")) ? 1 : 0)
                      .arg(Http::isInitialized() ? 1 : 0)
                      .arg(storageIsOpen() ? 1 : 0)
                      .arg(QFile::exists(logFile) ? 1 : 0));
    co_await inner();
}

// A machine of its own for each start: configuration, preferences, database, log folder and
// secure store in a fresh folder, connectivity by hand.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv(Config::fileOverrideVariable, envFile().toLocal8Bit());
        LogService::setDocumentsFolderOverride(dir.filePath(QStringLiteral("Documents")));
        StorageService::setSecureStoreForTesting(std::make_shared<storage::MemorySecureStore>());
        AppDatabase::resetForTesting(dir.path());
        writeEnv("BASE_URL=http://127.0.0.1:9/api/\n");
    }

    void TearDown() override
    {
        resetAppRouterForTesting();
        Http::resetForTesting();
        StorageService::resetForTesting();
        Config::resetForTesting();
        LogService::setDocumentsFolderOverride(QString());
        qunsetenv(Config::fileOverrideVariable);
        qunsetenv("XDG_CONFIG_HOME");
        drainEvents();
    }

    QString envFile() const { return dir.filePath(QStringLiteral(".env")); }
    QString logFile() const { return dir.filePath(QStringLiteral("Documents/Quelmo/logs.txt")); }

    void writeEnv(const QByteArray &content)
    {
        QFile file(envFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    TempDir dir;
    net::ManualConnectivity connectivity{true};
    ScopedConnectivityOverride connectivityOverride{connectivity};
};

TEST_F(StartupTest, theStepsRunInTheirFixedOrderEachAfterThePreviousOne)
{
    QMainWindow window;
    std::vector<StartupStep> steps = Application::steps(window);
    QStringList trace;
    for (StartupStep &step : steps)
        step.run = [name = step.name, inner = step.run, &trace, log = logFile()] {
            return tracedRun(name, inner, &trace, log);
        };

    await(Application::initialize(std::move(steps)));
    EXPECT_EQ(trace, (QStringList{
                         QStringLiteral(".env [config 0, http 0, storage 0, log 0]"),
                         QStringLiteral("http [config 1, http 0, storage 0, log 0]"),
                         QStringLiteral("storage [config 1, http 1, storage 0, log 0]"),
                         QStringLiteral("log [config 1, http 1, storage 1, log 0]"),
                         QStringLiteral("window [config 1, http 1, storage 1, log 1]"),
                     }));

    // The window's size was asked for, not awaited: it takes it on the next turns of the loop.
    EXPECT_NE(window.minimumSize(), Application::windowSize);
    drainEvents();
    EXPECT_EQ(window.minimumSize(), Application::windowSize);
    EXPECT_EQ(window.size(), Application::windowSize);
}

TEST_F(StartupTest, aCompleteStartShowsTheRootViewOnItsFirstScreen)
{
    // As the program does: the screens reach the state through appContainer().
    AppContainerScope scope;
    QMainWindow window;
    window.show();
    await(startApplication(window, scope.container()));

    auto *root = qobject_cast<QuelmoApp *>(window.centralWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QUELMO"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Lato"));
    EXPECT_NE(toastOverlay(), nullptr);
    EXPECT_NE(qobject_cast<LoginPage *>(root->routerHost()->currentPage()), nullptr);
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
}

TEST_F(StartupTest, aFailedStartShowsNoScreenWritesNoLogAndSaysWhyOnStandardError)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> env; // nullopt: no file
        const char *cause;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "does not exist"},
        {"empty", QByteArray("# nothing here\n"), "is empty"},
        {"no BASE_URL", QByteArray("SERVER=http://127.0.0.1/\n"), "\"BASE_URL\" is missing"},
    };
    for (const Case &c : cases) {
        QFile::remove(envFile());
        if (c.env)
            writeEnv(*c.env);
        state::Container container;
        QMainWindow window;

        testing::internal::CaptureStderr();
        EXPECT_ANY_THROW(await(startApplication(window, container))) << c.name;
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_NE(errors.find("QUELMO cannot start: "), std::string::npos) << c.name << ": " << errors;
        EXPECT_NE(errors.find(c.cause), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(window.centralWidget(), nullptr) << c.name;
        EXPECT_FALSE(Http::isInitialized()) << c.name;
        EXPECT_FALSE(storageIsOpen()) << c.name;
        EXPECT_FALSE(QFile::exists(logFile())) << c.name;
        Config::resetForTesting();
    }
}

TEST(StartupProgram, withoutItsConfigurationTheProgramSaysWhyAndLogsNothing)
{
    TempDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(Config::fileOverrideVariable),
                       home.filePath(QStringLiteral("none.env")));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUELMO_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray errors;
    const bool said = spinUntil(
        [&] {
            program.waitForReadyRead(50);
            errors += program.readAllStandardError();
            return errors.contains("QUELMO cannot start: ");
        },
        std::chrono::seconds(60));
    // The window stays (empty) until the user closes it: the program is still running.
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();

    EXPECT_TRUE(said) << errors.toStdString();
    EXPECT_TRUE(errors.contains("none.env")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/Quelmo"))));
}

} // namespace
