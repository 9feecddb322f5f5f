#pragma once

#include <QCoro/QCoroTask>
#include <QMargins>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QApplication;
class QMainWindow;
class QScreen;

namespace quelmo {

namespace state {
class Container;
}

// One step of the start-up, named for traces and tests.
struct StartupStep
{
    QString name;
    std::function<QCoro::Task<void>()> run;
};

class Application final
{
public:
    Application() = delete;

    // The size the main window opens at, in logical pixels, where the screen's work area holds
    // it; less where it does not, down to its minimum.
    static constexpr QSize windowSize{1366, 768};
    // The main window's minimum size: what is left of a 1366 x 768 screen once a task bar or
    // panel and the window's title bar took their share, every screen still usable there.
    static constexpr QSize minimumWindowSize{1366, 680};
    // The size the window opens at on `screen` (windowSize within its work area, less the
    // window's frame, and never below the minimum).
    static QSize initialWindowSize(const QScreen *screen, QMargins frame);
    // Gives the main window its minimum and its size on the screen it stands on
    // (initialWindowSize, less the frame the window manager drew, if any) and centres it, frame
    // included, in that screen's work area (the screen less its task bars and panels).
    static void placeWindow(QMainWindow &window);

    // What must be done before the first screen, in this order:
    //   ".env"    Config::load(): the configuration file;
    //   "http"    Http::init(): the HTTP client (Config::baseUrl() is read here);
    //   "storage" StorageService::init(): the preferences store;
    //   "log"     LogService::init(): the log folder and file;
    //   "database" openLocalDatabase(): the database file, checked (a damaged one set aside),
    //             its schema created or brought up to date;
    //   "window"  the main window, then two requests that are not awaited: its minimum size
    //             (minimumWindowSize) and then its size and place (placeWindow), now that its
    //             frame is known.
    static std::vector<StartupStep> steps(QMainWindow &window);

    // Runs the steps one after the other, each awaited before the next begins; the first failure
    // ends the start-up and is rethrown.
    static QCoro::Task<void> initialize(QMainWindow &window);
    static QCoro::Task<void> initialize(std::vector<StartupStep> steps);
};

// The start-up after the binding: Application::initialize, then the root view QuelmoApp in
// `container`, on the first screen that firstLocation() gives, and then, when the database was
// found damaged and replaced, a dialog that says so. When a step fails, QuelmoApp is never
// started, so no screen shows and nothing is logged (the log may not exist yet); the cause is
// printed on standard error as "QUELMO cannot start: <cause>" and the failure is rethrown, to
// reach the top-level guard. When it is one of the application's own files or folders
// (LocalFileError), the window says which and why, in the user's language.
QCoro::Task<void> startApplication(QMainWindow &window, state::Container &container);
QCoro::Task<void> startApplication(QMainWindow &window, state::Container &container,
                                   std::vector<StartupStep> steps);

// The program. A second start of the same user (the lock in the per-user data folder is held)
// asks the running one to come forward and ends at once, having opened none of the files.
// Otherwise: shows the main window, runs startApplication under the top-level guard, and runs
// the event loop until the window closes; the status is 1 when a file or folder of its own kept
// it from starting. The application's one state container lives as long.
int runApplication(QApplication &app);

} // namespace quelmo
