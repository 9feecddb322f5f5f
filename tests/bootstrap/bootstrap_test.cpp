/*
 * Tests the application's start-up: the order of its steps, the root view it ends on, the progress
 * and problem messages shown in the window, a damaged database being set aside, and the
 * single-instance rule of the built program. StartupTest gives each test a fresh folder holding
 * the .env file, config home, documents folder and database, plus an in-memory secure store and
 * connectivity set by hand; TearDown undoes the globals it and the start-up set.
 * Application::steps returns the steps, which tests wrap before initialize or startApplication
 * runs them, so they can watch the state between steps. The last tests run the real executable as
 * child processes with a home of their own.
 */
#include "bootstrap.h"

#include "data/database/app_database.h"
#include "data/database/database_file.h"
#include "data/local_storage/storage_service.h"
#include "base/log_service.h"
#include "ui/common/startup_notices.h"
#include "ui/common/toasts.h"
#include "ui/pages/auth/login_page.h"
#include "ui/quelmo_app.h"
#include "state/providers/app_container.h"
#include "state/app_connectivity.h"
#include "state/app_router.h"
#include "state/config.h"
#include "state/http.h"
#include "platform/net/connectivity.h"
#include "platform/state/state.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/storage/preferences_store.h"
#include "platform/widgets/router_host.h"

#include "support/async_test.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"
#include "base/l10n/app_localizations.h"
#include "base/local_file_error.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace quelmo;
using namespace quelmo::test;

namespace {

// Storage counts as open when reading saved users does not throw StorageNotInitializedError; any
// other exception passes through to the test.
bool storageIsOpen()
{
    try {
        StorageService::getSavedUsers();
        return true;
    } catch (const StorageNotInitializedError &) {
        return false;
    }
}

// Records which of config, HTTP, storage and the log file are already in place before a step runs,
// then awaits the real step. The name, step and log path are taken by value so they live as long
// as the coroutine.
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
    // Every global the start-up reads is pointed into the test folder before anything runs. A .env
    // with a BASE_URL is written last, so tests that need it missing or broken delete or rewrite
    // it.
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
        // Resets the router, HTTP, storage and config, clears the overrides, then drains pending
        // events so deferred work from this test runs before the next one begins.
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
        // The file is truncated, so each call replaces the whole content, and it closes when it
        // leaves scope.
        QFile file(envFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Members are built in order and destroyed in reverse, so the override is gone before the
    // connectivity it refers to.
    TempDir dir;
    net::ManualConnectivity connectivity{true};
    ScopedConnectivityOverride connectivityOverride{connectivity};
};

TEST_F(StartupTest, theStepsRunInTheirFixedOrderEachAfterThePreviousOne)
{
    QMainWindow window;
    std::vector<StartupStep> steps = Application::steps(window);
    QStringList trace;
    // Each step's run is wrapped so the trace shows what it found. The .env step finds nothing,
    // http finds config, storage finds HTTP, log finds storage, and only database and window find
    // the log file, so each step runs after the one it needs.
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
                         QStringLiteral("database [config 1, http 1, storage 1, log 1]"),
                         QStringLiteral("window [config 1, http 1, storage 1, log 1]"),
                     }));

    // The window's size was asked for, not awaited: it takes it on the next turns of the loop.
    EXPECT_NE(window.minimumSize(), Application::minimumWindowSize);
    // Pending events are processed so the requested minimum size takes effect.
    drainEvents();
    EXPECT_EQ(window.minimumSize(), Application::minimumWindowSize);
    // The frame margins are the differences between frame and client geometry, which
    // initialWindowSize takes together with the screen.
    const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                         window.geometry().top() - window.frameGeometry().top(),
                         window.frameGeometry().right() - window.geometry().right(),
                         window.frameGeometry().bottom() - window.geometry().bottom());
    EXPECT_EQ(window.size(), Application::initialWindowSize(window.screen(), frame));
    // The minimum leaves room on a 1366 x 768 screen for a task bar and a title bar.
    EXPECT_LE(Application::minimumWindowSize.height(), 700);
    EXPECT_LE(Application::minimumWindowSize.width(), 1366);
}

TEST_F(StartupTest, aCompleteStartShowsTheRootViewOnItsFirstScreen)
{
    // As the program does: the screens reach the state through appContainer().
    AppContainerScope scope;
    QMainWindow window;
    window.show();
    await(startApplication(window, scope.container()));

    // The central widget must be the root view, with the login page current and the router at
    // /login.
    auto *root = qobject_cast<QuelmoApp *>(window.centralWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QUELMO"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Lato"));
    EXPECT_NE(toastOverlay(), nullptr);
    EXPECT_NE(qobject_cast<LoginPage *>(root->routerHost()->currentPage()), nullptr);
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
}

// The window says what the start-up does while the database opens (which, for a large file that
// is brought up to date, takes seconds): it is never an empty rectangle until the first screen.
TEST_F(StartupTest, whileTheDatabaseOpensTheWindowSaysSoUntilTheFirstScreen)
{
    AppContainerScope scope;
    QMainWindow window;
    window.show();
    std::vector<StartupStep> steps = Application::steps(window);
    QString shown;
    for (StartupStep &step : steps) {
        // Only the database step is wrapped. It drains events so the window shows what earlier
        // steps put there, then reads the visible label before the database opens.
        if (step.name == QLatin1String("database"))
            step.run = [&window, &shown, inner = step.run] {
                drainEvents();
                const auto *message = qobject_cast<QLabel *>(window.centralWidget());
                if (message && message->isVisible())
                    shown = message->objectName() + QStringLiteral(": ") + message->text();
                return inner();
            };
    }
    await(startApplication(window, scope.container(), std::move(steps)));
    const QString expected = startupProgressText(AppLocalizations::of(), QStringLiteral("database"));
    EXPECT_EQ(shown, QStringLiteral("startupProgress: ") + expected);
    // The database text must differ from the generic one in both languages, so the match above
    // proves the specific text was shown.
    for (const char *language : {"en", "fr"})
        EXPECT_NE(startupProgressText(lookupAppLocalizations(QString::fromLatin1(language)),
                                      QStringLiteral("database")),
                  startupProgressText(lookupAppLocalizations(QString::fromLatin1(language)), QString()));
    EXPECT_NE(qobject_cast<QuelmoApp *>(window.centralWidget()), nullptr);
}

// Each case breaks the .env file a different way. The start must throw and print the cause after
// the fixed prefix on standard error, leaving no central widget, no HTTP, no storage and no log
// file, so nothing after the first step ran.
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
        // Config is reset inside the loop because all cases share one fixture with no SetUp
        // between them.
        Config::resetForTesting();
    }
}

TEST_F(StartupTest, aFileOrFolderThatCannotServeIsNamedInTheWindowAndTheStartEnds)
{
    struct Case
    {
        const char *name;
        std::function<QString()> block; // gives the path the window must name
        const char *what;               // the item, as the window names it in English
    };
    // A file where a folder must be: it cannot be made, whoever runs the test.
    const auto blocker = [this](const QString &name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    // Kept outside the cases so the read-only state lasts until the start-up has run; it is
    // replaced only by a later emplace or when the test ends.
    std::optional<test::ScopedUnwritable> readOnly;
    const Case cases[] = {
        {"log folder",
         [&] {
             LogService::setDocumentsFolderOverride(blocker(QStringLiteral("no-documents")));
             return dir.filePath(QStringLiteral("no-documents/Quelmo"));
         },
         "The log folder cannot be created"},
        {"preferences folder",
         [&] {
             qputenv("XDG_CONFIG_HOME", blocker(QStringLiteral("no-config")).toLocal8Bit());
             return dir.filePath(QStringLiteral("no-config/Quelmo"));
         },
         "The preferences folder cannot be created"},
        {"data folder",
         [&] {
             const QString data = blocker(QStringLiteral("no-data")) + QStringLiteral("/Quelmo");
             AppDatabase::resetForTesting(data);
             return data;
         },
         "The data folder cannot be created"},
        {"preferences file",
         [&] {
             // The preferences file is written in the folder the start-up will use, then made
             // read-only; if that fails, the case returns an empty path.
             const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                      .filePath(storage::PreferencesStore::defaultFileName);
             EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
             QFile written(file);
             EXPECT_TRUE(written.open(QIODevice::WriteOnly));
             written.write("[General]\n");
             written.close();
             readOnly.emplace(file);
             return readOnly->ok() ? file : QString();
         },
         "The preferences file is read-only"},
    };
    // English is set so the message can be matched against the English phrases in the cases.
    AppLocalizations::setCurrent(lookupAppLocalizations(QStringLiteral("en")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp and TearDown run again for every case, so each block starts from fresh overrides
        // and the previous block is undone.
        SetUp();
        const QString path = c.block();
        if (path.isEmpty()) { // this machine cannot make a file read-only for this process
            TearDown();
            continue;
        }
        state::Container container;
        QMainWindow window;
        window.show(); // as the program shows it, before the start-up

        testing::internal::CaptureStderr();
        // Unlike a broken .env, a local file problem throws LocalFileError and leaves a problem
        // page that names the item and its path.
        EXPECT_THROW(await(startApplication(window, container)), LocalFileError);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("QUELMO cannot start: "), std::string::npos) << errors;

        ASSERT_NE(window.centralWidget(), nullptr);
        EXPECT_EQ(window.centralWidget()->objectName(), QStringLiteral("startupProblem"));
        const auto *message = window.findChild<QLabel *>(QStringLiteral("startupProblemMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains(QString::fromLatin1(c.what))) << message->text().toStdString();
        EXPECT_TRUE(message->text().contains(path)) << message->text().toStdString();
        EXPECT_EQ(qobject_cast<QuelmoApp *>(window.centralWidget()), nullptr);
        // The window has the application's size, so the whole message shows, its path included.
        drainEvents();
        EXPECT_GE(window.width(), Application::minimumWindowSize.width());
        EXPECT_GE(window.height(), Application::minimumWindowSize.height());
        // The label is at least as tall as its wrapped text needs at its width, so no line of the
        // message is cut off.
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        TearDown();
    }
}

TEST_F(StartupTest, aDamagedDatabaseIsSetAsideAndTheUserIsToldOverTheFirstScreen)
{
    // The first case overwrites the database file with bytes that are no database. The second
    // leaves a readable file with two amenity rows but no tasks table, so at least those two rows
    // are counted as lost.
    const struct
    {
        const char *name;
        std::function<void()> damage;
        const char *lost; // as standard error gives the unsent rows lost with it
    } cases[] = {
        {"no database at all",
         [this] {
             QFile file(dir.filePath(AppDatabase::fileName()));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(16384, '\x33'));
         },
         "unsent rows lost with it: unknown"},
        {"a table gone, two rows of another not sent",
         [this] {
             // The rows are inserted and the table dropped through the database itself, which is
             // then reset again before the start-up opens the file.
             await(AppDatabase::resetForTesting(dir.path()).run([](sql::Connection &c) {
                 c.execute(QStringLiteral("INSERT INTO amenities (id, label) VALUES ('a1', 'Wi-Fi'), "
                                          "('a2', 'Pool')"));
                 c.executeOnce(QStringLiteral("DROP TABLE tasks"));
             }));
             AppDatabase::resetForTesting(dir.path());
         },
         "unsent rows lost with it: at least 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.damage();
        // The damaged bytes are read before the start-up so the kept copy can be compared with
        // them.
        const QByteArray damaged = [this] {
            QFile file(dir.filePath(AppDatabase::fileName()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        AppContainerScope scope;
        QMainWindow window;
        window.show();
        testing::internal::CaptureStderr();
        await(startApplication(window, scope.container()));
        const std::string errors = testing::internal::GetCapturedStderr();

        ASSERT_NE(qobject_cast<QuelmoApp *>(window.centralWidget()), nullptr); // the application starts
        // Exactly one file matching the damaged pattern must be kept, and it must begin with the
        // damaged bytes.
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("quelmo_db.damaged-*.sqlite")});
        ASSERT_EQ(kept.size(), 1);
        QFile keptFile(dir.filePath(kept.first()));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll().left(damaged.size()), damaged);

        const auto *notice = window.findChild<QMessageBox *>();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->text().contains(kept.first())) << notice->text().toStdString();
        EXPECT_NE(errors.find("kept aside as"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.lost), std::string::npos) << errors;
        EXPECT_TRUE(QFile(logFile()).size() > 0);
        TearDown();
        // Kept files are removed so the next case counts from zero.
        for (const QString &name : kept)
            QFile::remove(dir.filePath(name));
    }
}

TEST_F(StartupTest, aLaterStartBringsTheWindowForwardWithAToast)
{
    AppContainerScope scope;
    QMainWindow window;
    window.show();
    await(startApplication(window, scope.container()));
    // bringForward on a started, minimised window must restore it and add exactly one toast.
    window.showMinimized();
    bringForward(window);
    EXPECT_FALSE(window.isMinimized());
    ASSERT_NE(toastOverlay(), nullptr);
    EXPECT_EQ(toastOverlay()->toasts().size(), 1);
}

// The program run as the user would run it, in a fresh profile of its own.
QProcessEnvironment programEnvironment(const TempDir &home)
{
    // Home, config and data folders point into the temporary folder, and the offscreen platform
    // needs no display. The config file override names a file never created, so the program stops
    // at its first step.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(Config::fileOverrideVariable),
                       home.filePath(QStringLiteral("none.env")));
    return environment;
}

// Starts the program and waits until it has said `said` on standard error.
bool startUntil(QProcess &program, const QProcessEnvironment &environment, const QByteArray &said,
                QByteArray *errors)
{
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUELMO_EXECUTABLE), {});
    if (!program.waitForStarted())
        return false;
    // Standard error is polled in 50 ms reads for up to 60 seconds, stopping early if the program
    // ends. The final check makes a program that ended without the text count as a failure.
    return spinUntil(
               [&] {
                   program.waitForReadyRead(50);
                   *errors += program.readAllStandardError();
                   return errors->contains(said) || program.state() == QProcess::NotRunning;
               },
               std::chrono::seconds(60)) &&
           errors->contains(said);
}

// Once the first program has failed to find its configuration, it stays running and holds the
// lock. A second program with the same home must say it is already open and exit normally with
// code 0. After the first is killed, a third must run its steps instead of being refused.
TEST(StartupProgram, aSecondStartOfTheSameUserEndsAtOnceAndOneLeftByAKilledProgramIsTakenOver)
{
    TempDir home;
    const QProcessEnvironment environment = programEnvironment(home);
    QProcess running;
    QByteArray runningErrors;
    // Without its configuration it shows an empty window and stays: it holds the lock by then.
    ASSERT_TRUE(startUntil(running, environment, "QUELMO cannot start: ", &runningErrors))
        << runningErrors.toStdString();

    QProcess second;
    QByteArray secondErrors;
    EXPECT_TRUE(startUntil(second, environment, "already open", &secondErrors)) << secondErrors.toStdString();
    EXPECT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(secondErrors.contains("cannot start")) << secondErrors.toStdString(); // it ran no step
    EXPECT_EQ(running.state(), QProcess::Running);

    running.kill(); // as a crash would end it: its lock file stays behind
    running.waitForFinished();
    QProcess after;
    QByteArray afterErrors;
    EXPECT_TRUE(startUntil(after, environment, "QUELMO cannot start: ", &afterErrors))
        << afterErrors.toStdString();
    // The lock left behind by the killed program must not stop the third start.
    EXPECT_FALSE(afterErrors.contains("already open"));
    after.kill();
    after.waitForFinished();
}

TEST(StartupProgram, withoutItsConfigurationTheProgramSaysWhyAndLogsNothing)
{
    TempDir home;
    const QProcessEnvironment environment = programEnvironment(home);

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
    // The missing file must be named on standard error, and the Documents folder under the home
    // must stay absent, so no log was written.
    EXPECT_TRUE(errors.contains("none.env")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/Quelmo"))));
}

} // namespace
