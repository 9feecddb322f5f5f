#include "bootstrap.h"

#include "data/database/app_database.h"
#include "data/database/database_file.h"
#include "data/local_storage/storage_service.h"
#include "base/log_service.h"
#include "ui/common/startup_notices.h"
#include "ui/quelmo_app.h"
#include "state/providers/app_container.h"
#include "state/app_router.h"
#include "state/config.h"
#include "state/http.h"
#include "base/l10n/app_localizations.h"
#include "base/l10n/qt_translations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/instance/single_instance.h"
#include "platform/state/state.h"
#include "base/local_file_error.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quelmo {
namespace {

QCoro::Task<void> loadConfiguration()
{
    Config::load();
    co_return;
}

// The window's frame (title bar and borders) where a window manager has drawn one; none before
// the window is shown, nor without a window manager.
QMargins frameOf(const QWidget &window)
{
    const QRect inside = window.geometry();
    const QRect frame = window.frameGeometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

QCoro::Task<void> initializeWindow(QPointer<QMainWindow> window)
{
    // The window is the binding's; making sure its native window exists is all there is to do
    // before sizing it.
    if (window)
        window->winId();
    // Sent in this order, not awaited: the first screen may be drawn before the window has its
    // final size. A failure reaches the guard.
    QMetaObject::invokeMethod(
        window.data(), [window] { guarded([&] { window->setMinimumSize(Application::minimumWindowSize); }); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        window.data(), [window] { guarded([&] { Application::placeWindow(*window); }); }, Qt::QueuedConnection);
    co_return;
}

void printLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void printStartupFailure(std::exception_ptr failure)
{
    QString cause;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        cause = QString::fromUtf8(error.what());
    } catch (...) {
        cause = QStringLiteral("an unknown error");
    }
    printLine(QStringLiteral("QUELMO cannot start: ") + cause);
}

// The database was damaged and replaced at this start: standard error, the log, and a dialog.
void reportDamagedDatabase(QMainWindow *window)
{
    const std::optional<DamagedDatabaseNotice> notice = db().takeDamagedNotice();
    if (!notice)
        return;
    // As the dialog says it: a count, a lower bound when part of the file could not be read, or
    // nothing known.
    QString lost = QStringLiteral("unknown");
    if (notice->unsentRows)
        lost = (notice->everyTableCounted ? QString() : QStringLiteral("at least ")) +
               QString::number(*notice->unsentRows);
    const QString line =
        QStringLiteral("QUELMO: the local database was damaged (%1); it was kept aside as %2 and a "
                       "new one created; unsent rows lost with it: %3")
            .arg(notice->cause, notice->keptAs, lost);
    printLine(line);
    try {
        printError(line);
    } catch (...) {
    }
    if (window)
        showDamagedDatabaseNotice(window, *notice);
}

QCoro::Task<void> startAndRecord(QMainWindow *window, state::Container *container, bool *failed,
                                 QString toLog)
{
    try {
        co_await startApplication(*window, *container);
    } catch (const LocalFileError &) {
        *failed = true; // the window says why; closing it ends the program with a failure status
    }
    if (!toLog.isEmpty()) {
        try {
            printError(toLog);
        } catch (...) {
        }
    }
}

} // namespace

std::vector<StartupStep> Application::steps(QMainWindow &window)
{
    QPointer<QMainWindow> target(&window);
    return {
        {QStringLiteral(".env"), [] { return loadConfiguration(); }},
        {QStringLiteral("http"), [] { return Http::init(); }},
        {QStringLiteral("storage"), [] { return StorageService::init(); }},
        {QStringLiteral("log"), [] { return LogService::init(); }},
        {QStringLiteral("database"), [] { return openLocalDatabase(); }},
        {QStringLiteral("window"), [target] { return initializeWindow(target); }},
    };
}

QCoro::Task<void> Application::initialize(QMainWindow &window)
{
    co_await initialize(steps(window));
}

QCoro::Task<void> Application::initialize(std::vector<StartupStep> steps)
{
    for (const StartupStep &step : steps)
        co_await step.run();
}

QSize Application::initialWindowSize(const QScreen *screen, QMargins frame)
{
    if (!screen)
        return windowSize;
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    return windowSize.boundedTo(room).expandedTo(minimumWindowSize);
}

void Application::placeWindow(QMainWindow &window)
{
    window.setMinimumSize(minimumWindowSize);
    const QMargins frame = frameOf(window);
    window.resize(initialWindowSize(window.screen(), frame));
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    // The frame's top left is what move() places. A frame taller than the work area keeps its
    // title bar inside it; one wider (the minimum width with side borders on a 1366 px screen)
    // stays centred, its borders equally past both edges.
    const QRect area = screen->availableGeometry();
    const QSize outer = window.size().grownBy(frame);
    const QPoint centred(area.left() + (area.width() - outer.width()) / 2,
                         std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
    window.move(centred);
}

QCoro::Task<void> startApplication(QMainWindow &window, state::Container &container)
{
    co_await startApplication(window, container, Application::steps(window));
}

QCoro::Task<void> startApplication(QMainWindow &window, state::Container &container,
                                   std::vector<StartupStep> steps)
{
    QPointer<QMainWindow> target(&window);
    // Each step says what it does in the window until the first screen replaces the message.
    QPointer<QLabel> progress = showStartupProgress(window);
    for (StartupStep &step : steps) {
        step.run = [progress, name = step.name, run = std::move(step.run)] {
            if (progress)
                progress->setText(startupProgressText(AppLocalizations::of(), name));
            return run();
        };
    }
    try {
        co_await Application::initialize(std::move(steps));
    } catch (const LocalFileError &error) {
        printStartupFailure(std::current_exception());
        if (target) {
            // The window step has not run: the window takes its size and place here (a window
            // shown by another caller may still be small), or it would cut the message short.
            Application::placeWindow(*target);
            showStartupProblem(*target, error);
        }
        throw;
    } catch (...) {
        printStartupFailure(std::current_exception());
        delete progress; // the window stays empty: standard error says why
        throw;
    }
    const QString first = co_await firstLocation(container);
    if (target)
        new QuelmoApp(*target, createAppRouter(first));
    reportDamagedDatabase(target);
}

int runApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quelmo"));
    QApplication::setOrganizationName(QStringLiteral("Quelmo"));
    // Chosen now, so that what start-up itself says is in the user's language too.
    AppLocalizations::setCurrent(resolveAppLocalizations(QLocale::system().uiLanguages()));
    const AppLocalizations &loc = AppLocalizations::of();
    // Qt's own dialogs (the picture chooser) in the same language.
    if (!useQtTranslations(loc))
        printLine(QStringLiteral("QUELMO: Qt's translations for \"%1\" are not installed in %2; its own dialogs "
                                 "stay in English")
                      .arg(loc.localeName(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));

    // Before any file is opened: a second start of the same user never opens them.
    instance::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                      QStringLiteral("quelmo"));
    switch (instance.acquire()) {
    case instance::SingleInstance::Outcome::alreadyRunning:
        printLine(alreadyRunningText(loc));
        return 0;
    case instance::SingleInstance::Outcome::noAnswer:
        printLine(notAnsweringText(loc, instance.lockFilePath()));
        QMessageBox::information(nullptr, QStringLiteral("QUELMO"),
                                 notAnsweringText(loc, instance.lockFilePath()));
        return 1;
    case instance::SingleInstance::Outcome::first:
    case instance::SingleInstance::Outcome::unavailable: // the data folder: start-up says what is wrong
        break;
    }

    AppContainerScope container;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QUELMO"));
    QObject::connect(&instance, &instance::SingleInstance::activationRequested, &window,
                     [&window] { bringForward(window); });
    // Its size and place before it shows: what the start-up says in it (a large file brought up
    // to date takes a while) shows whole, in the middle of the screen. The window step places it
    // again once the window manager has given it its frame.
    Application::placeWindow(window);
    window.show();
    bool failed = false;
    // This copy runs on, but a later start cannot bring it forward: said now, and in the log once
    // the log is open.
    QString unreachable;
    if (!instance.serverProblem().isEmpty()) {
        unreachable =
            QStringLiteral("QUELMO: a later start cannot reach this copy: ") + instance.serverProblem();
        printLine(unreachable);
    }
    fireAndForget(startAndRecord(&window, &container.container(), &failed, unreachable));
    const int status = app.exec();
    return failed ? 1 : status;
}

} // namespace quelmo
