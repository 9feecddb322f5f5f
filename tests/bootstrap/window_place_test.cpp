// Where the main window opens on the desktops of the hotels, 1366 x 768 and 1920 x 1080: run twice,
// on a test platform whose windows have a frame (as under a window manager) and on one whose
// windows have none (no window manager).

#include "bootstrap.h"

#include "ui/common/startup_notices.h"
#include "base/l10n/app_localizations.h"

#include "support/async_test.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quelmo;

namespace {

std::string describe(const QRect &rect)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// Centred within 1 px, and wholly inside where it is no larger: the minimum width with side
// borders is wider than a 1366 px screen.
void expectCentredIn(const QRect &frame, const QRect &area, int slack = 1)
{
    if (slack <= 1 && frame.width() <= area.width() && frame.height() <= area.height()) {
        EXPECT_TRUE(area.contains(frame)) << describe(frame) << " on " << describe(area);
    }
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), slack) << describe(frame) << " on " << describe(area);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), slack) << describe(frame) << " on " << describe(area);
}

// The window opens centred in the screen's work area, frame included: already when it first
// shows (the start-up's message in it, whole), and again once the window step has sized it.
TEST(WindowPlacement, theMainWindowOpensCentredInTheWorkAreaOfEitherDesktop)
{
    const QSize desktops[] = {{1366, 768}, {1920, 1080}};
    for (const QSize desktop : desktops) {
        SCOPED_TRACE(testing::Message() << desktop.width() << "x" << desktop.height());
        QScreen *screen = nullptr;
        for (QScreen *candidate : QGuiApplication::screens())
            if (candidate->geometry().size() == desktop)
                screen = candidate;
        ASSERT_NE(screen, nullptr) << "the platform has no screen of that size (run through ctest)";
        const QRect area = screen->availableGeometry();

        QMainWindow window;
        window.move(screen->geometry().topLeft());
        window.setScreen(screen);
        Application::placeWindow(window);
        QLabel *progress = showStartupProgress(window);
        progress->setText(startupProgressText(AppLocalizations::of(), QStringLiteral("database")));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        test::drainEvents();
        ASSERT_EQ(window.screen(), screen);
        // The frame is not known before the window first shows: centred within its width, and
        // placed again by the window step below.
        const QRect frame = window.frameGeometry();
        const QRect inside = window.geometry();
        expectCentredIn(inside, area, 1 + std::max(inside.left() - frame.left(), inside.top() - frame.top()));
        EXPECT_GE(progress->height(), progress->heightForWidth(progress->width())) << "its lines cut";

        for (const StartupStep &step : Application::steps(window))
            if (step.name == QLatin1String("window"))
                test::await(step.run());
        test::drainEvents();
        EXPECT_EQ(window.screen(), screen);
        EXPECT_GE(window.width(), Application::minimumWindowSize.width());
        expectCentredIn(window.frameGeometry(), area);
    }
}

} // namespace
