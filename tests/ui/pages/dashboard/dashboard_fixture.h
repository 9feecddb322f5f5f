#pragma once

// The dashboard's cards over a real database: the data of the providers' tests (one hotel, its
// group, a room type, a payment method, the clock on Wednesday 1 July 2026 at 09:00), the manager
// signed in through the application's own state container, as the screens use it.

#include "state/providers/app_container.h"
#include "state/providers/providers_fixture.h"
#include "state/providers/task_provider.h"
#include "state/theme.h"
#include "base/l10n/app_localizations.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace quelmo::test {

class DashboardTest : public ProvidersTest
{
protected:
    void SetUp() override
    {
        ProvidersTest::SetUp();
        const AppTheme &theme = CustomTheme::lightTheme();
        qApp->setPalette(theme.palette);
        qApp->setFont(theme.font);
        qApp->setStyleSheet(theme.styleSheet);
        AppLocalizations::setCurrent(english);
        await(appContainer()
                  .notifier(authUserProvider)
                  ->login(QStringLiteral("manager@hotel.test"), password()));
        m_hotelWatch = appContainer().listen(hotelProvider, [](const auto &, const auto &) {});
        ASSERT_TRUE(spinUntil([] { return appContainer().read(currentHotelIdProvider).has_value(); }));
    }

    void TearDown() override
    {
        widget.reset();
        drainEvents();
        m_hotelWatch = {};
        scope.reset();
        drainEvents();
        AppLocalizations::setCurrent(english);
        ProvidersTest::TearDown();
    }

    // Shows `w` (owned by the fixture) at the size of a dashboard card.
    template<class W>
    W *show(W *w, QSize size = QSize(500, 320))
    {
        widget.reset(w);
        w->resize(size);
        w->show();
        drainEvents();
        return w;
    }

    // Runs until `done` holds, failing the test if it never does.
    template<class F>
    static void settle(F done)
    {
        ASSERT_TRUE(spinUntil(done));
    }

    void createTask(const TaskModel &task)
    {
        await(call(appContainer().notifier(taskListProvider(std::nullopt)), &TaskNotifier::createTask, task));
    }

    const AppLocalizations &english = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &french = lookupAppLocalizations(QStringLiteral("fr"));
    std::unique_ptr<AppContainerScope> scope = std::make_unique<AppContainerScope>();
    std::unique_ptr<QWidget> widget;

private:
    Subscription m_hotelWatch;
};

} // namespace quelmo::test
