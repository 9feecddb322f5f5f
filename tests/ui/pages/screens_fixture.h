#pragma once

// The application's screens over the test stand-ins of AppFixture (a database, preferences and
// an in-memory secure store in a fresh folder, the HTTP client on the loopback server, connectivity
// set by hand), in a root state container of their own, under the application's theme, with the
// toast overlay and the log in the test folder. start(path) shows the routed application at path
// in a window of windowSize (1366 x 768 unless a test sets another); the router is the
// application's own (appRouter()).

#include "base/log_service.h"
#include "ui/common/toasts.h"
#include "ui/pages/app_pages.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/app_router.h"
#include "state/theme.h"
#include "base/l10n/app_localizations.h"
#include "base/ui_data.h"
#include "platform/widgets/focus_ring.h"
#include "platform/widgets/router_host.h"
#include "platform/widgets/spinner.h"
#include "platform/widgets/toast_overlay.h"
#include "support/app_fixture.h"
#include "support/async_test.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace quelmo::test {

// Whether every list of `dialog` has arrived: no spinner shows in a field's place. A form reads some
// of its lists after it shows, and a field shows its list when it comes, later on a busy machine.
inline bool listsArrived(const QWidget *dialog)
{
    const QList<widgets::Spinner *> spinners = dialog->findChildren<widgets::Spinner *>();
    return std::none_of(spinners.begin(), spinners.end(),
                        [dialog](const QWidget *spinner) { return spinner->isVisibleTo(dialog); });
}

class ScreensTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        const AppTheme &theme = CustomTheme::lightTheme();
        qApp->setPalette(theme.palette);
        qApp->setFont(theme.font);
        qApp->setStyleSheet(theme.styleSheet);
        widgets::installFocusRing(UIData::colors().navy);
        AppLocalizations::setCurrent(english);
        LogService::setDocumentsFolderOverride(dir.path());
        await(LogService::init());
        server.addUser(serverUserRecord(awaId, awaEmail), password);
    }

    void TearDown() override
    {
        host.reset();
        window.reset();
        drainEvents();
        resetAppRouterForTesting();
        scope.reset();
        drainEvents();
        LogService::setDocumentsFolderOverride(QString());
        AppLocalizations::setCurrent(english);
        AppFixture::TearDown();
    }

    // Shows the application at `path`, in the active localisations.
    void start(const QString &path)
    {
        // A second start replaces the first window; the host is one of its children, so it
        // goes first or the window's destruction would leave `host` dangling.
        host.reset();
        window.reset();
        window = std::make_unique<QWidget>();
        placeWindow(*window);
        routing::Router &router = createAppRouter(path);
        host = std::make_unique<widgets::RouterHost>(router, appPageFactories(), window.get());
        host->resize(window->size());
        installToastOverlay(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        drainEvents();
    }

    // Gives the window its size (windowSize) and, when a screen can hold it (the screen-size tests
    // run on screens of the desktops' sizes), puts it at the top left of the smallest such screen.
    void placeWindow(QWidget &shown) const
    {
        shown.resize(windowSize);
        QScreen *fitting = nullptr;
        for (QScreen *screen : QGuiApplication::screens()) {
            const QSize room = screen->availableGeometry().size();
            if (room.width() >= windowSize.width() && room.height() >= windowSize.height() &&
                (!fitting || room.width() * room.height() <
                                 fitting->availableGeometry().width() * fitting->availableGeometry().height()))
                fitting = screen;
        }
        if (fitting) {
            shown.setScreen(fitting);
            shown.move(fitting->availableGeometry().topLeft());
        }
    }

    template<class W>
    W *page() const
    {
        return qobject_cast<W *>(host->currentPage());
    }

    // The widget of that type, wherever it is in the window; null when there is none.
    template<class W>
    W *find(const QString &name = {}) const
    {
        return window->findChild<W *>(name);
    }

    void signIn(bool remember = true)
    {
        const LoginOptions options{.rememberUser = remember};
        await(appContainer().notifier(authUserProvider)->login(awaEmail, password, options));
    }

    QStringList toastMessages() const
    {
        QStringList messages;
        if (auto *overlay = toastOverlay())
            for (const widgets::Toast *toast : overlay->toasts())
                messages.append(toast->message());
        return messages;
    }

    QString logText() const
    {
        QFile log(LogService::instance().filePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    const AppLocalizations &english = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &french = lookupAppLocalizations(QStringLiteral("fr"));
    const QString awaId = QStringLiteral("u-awa");
    const QString awaEmail = QStringLiteral("awa@hotel.test");
    const QString password = QStringLiteral("s3cret-pass");
    std::unique_ptr<AppContainerScope> scope = std::make_unique<AppContainerScope>();
    // The size of the window that start() shows.
    QSize windowSize{1366, 768};
    std::unique_ptr<QWidget> window;
    std::unique_ptr<widgets::RouterHost> host;
};

} // namespace quelmo::test
