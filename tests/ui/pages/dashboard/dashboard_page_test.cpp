#include "ui/common/dashboard_card.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/dashboard/occupancy_rate_card.h"
#include "ui/pages/dashboard/reservation_cards.h"
#include "ui/pages/dashboard/room_availability_card.h"
#include "ui/pages/dashboard/summary_card.h"
#include "ui/pages/reception/reservation_list.h"
#include "state/app_router.h"
#include "platform/day_clock.h"
#include "dashboard_fixture.h"
#include "support/counting_style.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QtCharts/QChartView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace quelmo::test {
namespace {

class DashboardPageTest : public DashboardTest
{
protected:
    void TearDown() override
    {
        widget.reset();
        drainEvents();
        resetAppRouterForTesting();
        DashboardTest::TearDown();
    }
};

TEST_F(DashboardPageTest, TheReservationListGetsThePagesOwnFilterWithOnlyALimitOfTen)
{
    const ReservationFilterProvider *given = nullptr;
    DashboardOptions options;
    options.reservationList = [&given](const ReservationFilterProvider &provider) {
        given = &provider;
        return new QWidget;
    };
    auto *page = show(new DashboardPage(std::move(options)), QSize(1200, 700));
    ASSERT_EQ(given, &page->filterProvider());
    const ReservationFilter filter = appContainer().read(page->filterProvider());
    EXPECT_EQ(filter, ReservationFilter{.limit = 10});

    // The list replaces the value; the page keeps it while it lives. A new page starts afresh.
    appContainer().set(page->filterProvider(), filter.copyWith({.ref = QStringLiteral("R-1")}));
    drainEvents();
    EXPECT_EQ(appContainer().read(page->filterProvider()).ref, QStringLiteral("R-1"));
    auto *next = show(new DashboardPage, QSize(1200, 700));
    EXPECT_EQ(appContainer().read(next->filterProvider()), ReservationFilter{.limit = 10});
    // Given none, the page shows the reception's list over its own filter.
    EXPECT_NE(next->reservationListSlot()->findChild<ReservationList *>(), nullptr);
}

TEST_F(DashboardPageTest, TheRoundButtonOpensTheReservationForm)
{
    createAppRouter(QStringLiteral("/home"));
    auto *page = show(new DashboardPage, QSize(1200, 700));
    ASSERT_TRUE(page->addButton()->isVisible());
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    settle([] { return appRouter().location() == QStringLiteral("/reservation_form"); });
}

TEST_F(DashboardPageTest, AfterMidnightTheCardsFollowTheNewDay)
{
    const QString guest = client(QStringLiteral("CNI-1"));
    stay(room(QStringLiteral("101")), guest, at(7, 2, 12), at(7, 4, 12));
    DayClock::instance().check(); // the day of this test's clock
    auto *page = show(new DashboardPage, QSize(1200, 700));
    const auto arrivals = [page] { return page->summaryCard()->tiles().at(1)->valueText(); };
    settle([&] { return arrivals() == u"00"_qs && page->arrivalsCard()->emptyText()->isVisible(); });

    clock.set(at(7, 2, 0).addSecs(1));
    DayClock::instance().check();
    settle([&] { return arrivals() == u"01"_qs && page->arrivalsCard()->rowTexts().size() == 1; });
    EXPECT_EQ(page->summaryCard()->dateText(), u"Thursday, 02 July 2026"_qs);
}

// Each figure of the page is read once, and only as far as it shows: the room figures (the
// summary's free rooms, the occupancy chart's scale, the availability card) are counts of one
// shared query, no list of rooms is read for them; today's arrivals and departures are counted on
// the day's lists, which read no payment or booked extra (only the list of the latest stays shows
// those).
TEST_F(DashboardPageTest, TheOpeningReadsEachFigureOnceAndNoMoreThanItShows)
{
    stay(room(QStringLiteral("101")), client(QStringLiteral("CNI-1")), at(6, 30, 12), at(7, 3, 12));
    stay(room(QStringLiteral("102")), client(QStringLiteral("CNI-2")), at(7, 1, 12), at(7, 4, 12));
    auto traced = std::make_shared<std::pair<std::mutex, QStringList>>();
    job([traced](sql::Connection &c) {
        c.setTrace([traced](const QString &statement) {
            const std::lock_guard lock(traced->first);
            traced->second.append(statement);
        });
    });
    auto *page = show(new DashboardPage, QSize(1200, 700));
    settle([page] {
        const QList<DashboardCard *> tiles = page->summaryCard()->tiles();
        return tiles.at(1)->valueText() == u"01"_qs && tiles.at(3)->valueText() == u"00"_qs &&
               page->roomAvailabilityCard()->totalText() == u"2"_qs &&
               page->occupancyRateCard()->top() == 2 && page->arrivalsCard()->rowTexts().size() == 1;
    });
    job([](sql::Connection &c) { c.setTrace({}); });
    const std::lock_guard lock(traced->first);
    const std::pair<const char *, int> cases[] = {
        {R"(SELECT "rooms"."id" AS)", 0},
        {R"(SELECT COUNT(*) FROM "reservations")", 0},
        {R"(SELECT "ids"."key", "payments"."id")", 1},
        {R"(SELECT "ids"."key", "extras"."id")", 1},
    };
    for (const auto &[start, times] : cases) {
        const QString prefix = QString::fromLatin1(start);
        EXPECT_EQ(std::count_if(traced->second.cbegin(), traced->second.cend(),
                                [&](const QString &statement) { return statement.startsWith(prefix); }),
                  times)
            << start;
    }
}

// The widths each watched widget was told of, one per resize.
class ResizesSeen final : public QObject
{
public:
    std::map<QObject *, QList<int>> widths;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            widths[watched].append(static_cast<QResizeEvent *>(event)->size().width());
        return false;
    }
};

TEST_F(DashboardPageTest, TheOpeningLaysEachChartOutOnceAtItsShownWidth)
{
    // A window too low for the left column: its scroll bar shows, and the charts beside one
    // another take their width beside it from their first layout, not the whole width first.
    auto *page = new DashboardPage;
    ResizesSeen seen;
    const QList<QChartView *> charts = page->findChildren<QChartView *>();
    ASSERT_EQ(charts.size(), 2);
    for (QChartView *chart : charts)
        chart->installEventFilter(&seen);
    show(page, QSize(1200, 700));
    settle([page] { return page->roomAvailabilityCard()->totalText() == u"0"_qs; });
    drainEvents();
    for (QChartView *chart : charts) {
        EXPECT_EQ(seen.widths[chart], QList<int>{chart->width()});
        chart->removeEventFilter(&seen);
    }
}

TEST_F(DashboardPageTest, TheOpeningStylesEachWidgetOnce)
{
    // Under the application's style sheet, as the page is built under the stack that shows it:
    // no part is styled once as it is made and again, with all it holds, as it is placed.
    const QString plain = qApp->style()->name();
    auto *style = new CountingStyle; // the application's until the end of the test
    QApplication::setStyle(style);
    qApp->setStyleSheet(CustomTheme::lightTheme().styleSheet);
    auto *stack = new QWidget;
    auto *page = new DashboardPage({}, stack);
    show(stack, QSize(1200, 700));
    settle([page] { return page->roomAvailabilityCard()->totalText() == u"0"_qs; });
    drainEvents();
    QStringList twice;
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        // A scroll area styles its bars as it is made, to measure them: a view that sets its own
        // sheet after (a list's, a chart's) has its bars, never shown, styled again.
        if (style->polished.value(widget) > 1 && !qobject_cast<const QScrollBar *>(widget))
            twice.append(QStringLiteral("%1 %2 under %3")
                             .arg(QString::fromLatin1(widget->metaObject()->className()),
                                  widget->objectName(),
                                  QString::fromLatin1(widget->parentWidget()->metaObject()->className())));
    }
    EXPECT_EQ(twice.join(QStringLiteral("; ")).toStdString(), std::string());
    widget.reset();
    QApplication::setStyle(plain);
    qApp->setStyleSheet(CustomTheme::lightTheme().styleSheet);
}

} // namespace
} // namespace quelmo::test
