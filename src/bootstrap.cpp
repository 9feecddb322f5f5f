#include "bootstrap.h"

#include "app/data/local_storage/storage_service.h"
#include "app/data/services/log_service.h"
#include "app/presentation/desktop/quelmo_app.h"
#include "app/providers/app_container.h"
#include "core/app_router.h"
#include "core/config.h"
#include "core/http.h"
#include "platform/async/fire_and_forget.h"
#include "platform/state/state.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <cstdio>
#include <exception>

namespace quelmo {
namespace {

QCoro::Task<void> loadConfiguration()
{
    Config::load();
    co_return;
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
        window.data(), [window] { guarded([&] { window->setMinimumSize(Application::windowSize); }); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        window.data(), [window] { guarded([&] { window->resize(Application::windowSize); }); },
        Qt::QueuedConnection);
    co_return;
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
    std::fprintf(stderr, "QUELMO cannot start: %s\n", cause.toLocal8Bit().constData());
    std::fflush(stderr);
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

QCoro::Task<void> startApplication(QMainWindow &window, state::Container &container)
{
    co_await startApplication(window, container, Application::steps(window));
}

QCoro::Task<void> startApplication(QMainWindow &window, state::Container &container,
                                   std::vector<StartupStep> steps)
{
    QPointer<QMainWindow> target(&window);
    try {
        co_await Application::initialize(std::move(steps));
    } catch (...) {
        printStartupFailure(std::current_exception());
        throw;
    }
    const QString first = co_await firstLocation(container);
    if (target)
        new QuelmoApp(*target, createAppRouter(first));
}

int runApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quelmo"));
    QApplication::setOrganizationName(QStringLiteral("Quelmo"));

    AppContainerScope container;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QUELMO"));
    window.show();
    fireAndForget(startApplication(window, container.container()));
    return app.exec();
}

} // namespace quelmo
