/*
 * Tests the housekeeping board over the fixture's database: its figures and grid follow rooms
 * written behind its back, the grid's layout at 1366 and wide widths, its order by room number and
 * kept scroll position, the filter bar, the assign toggle and the routed page. Each test stores
 * rooms and staff, calls showBoard, then waits with spinUntil or settle, since the board reads
 * asynchronously and only shows changes after events run. Steps run in order against one board, so
 * later expectations depend on earlier actions.
 */
#include "ui/common/elided_label.h"
#include "ui/common/stats_card.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/progress_card.h"
#include "house_keeper_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

using Board = test::HouseKeepingTest;

TEST_F(Board, theFiguresFollowTheStoredRooms)
{
    showBoard();
    EXPECT_EQ(m_page->progressCard()->percentText(), QStringLiteral("0 %"));
    EXPECT_EQ(m_page->progressCard()->barValue(), 0.0);
    EXPECT_EQ(m_page->progressCard()->readyText(), QStringLiteral("0/0 Rooms ready"));
    EXPECT_TRUE(m_page->cards().isEmpty());
    EXPECT_EQ(m_page->dirtyTile()->valueText(), QStringLiteral("00"));
    EXPECT_EQ(m_page->staffTile()->valueText(), QStringLiteral("03"));

    // Rooms written behind the board's back (a synchronisation pull) show up in every figure.
    struct Step
    {
        QList<HKStatus> added;
        QString percent, ready, dirty, toInspect;
    };
    // Steps add to the rooms already stored. Example, third step: 1+1+1 clean of 3+1+3 = 7 gives
    // 3/7 = 42.86, shown as "43 %".
    const Step steps[] = {
        {{HKStatus::clean, HKStatus::dirty, HKStatus::toInspect},
         u"33 %"_s,
         u"1/3 Rooms ready"_s,
         u"01"_s,
         u"01"_s},
        {{HKStatus::clean}, u"50 %"_s, u"2/4 Rooms ready"_s, u"01"_s, u"01"_s},
        {{HKStatus::clean, HKStatus::dirty, HKStatus::dirty},
         u"43 %"_s,
         u"3/7 Rooms ready"_s,
         u"03"_s,
         u"01"_s},
        {{HKStatus::dirty, HKStatus::dirty}, u"33 %"_s, u"3/9 Rooms ready"_s, u"05"_s, u"01"_s},
    };
    // Room numbers count up from 101, so number - 100 is the total stored so far.
    int number = 100;
    for (const Step &step : steps) {
        for (HKStatus status : step.added)
            room(QString::number(++number), 1, status);
        // Waiting on the ready text first, then settle, makes sure the read that brought this
        // step's rooms has ended before the other figures are checked.
        ASSERT_TRUE(test::spinUntil([&] { return m_page->progressCard()->readyText() == step.ready; }))
            << step.ready.toStdString() << " / " << m_page->progressCard()->readyText().toStdString();
        settle();
        EXPECT_EQ(m_page->progressCard()->percentText(), step.percent);
        EXPECT_EQ(m_page->dirtyTile()->valueText(), step.dirty);
        EXPECT_EQ(m_page->inspectTile()->valueText(), step.toInspect);
        EXPECT_EQ(m_page->cards().size(), number - 100);
    }
    // 3 clean of the 9 rooms stored after the last step.
    EXPECT_NEAR(m_page->progressCard()->barValue(), 3.0 / 9.0, 0.001);
    EXPECT_EQ(m_page->staffTile()->valueText(), QStringLiteral("03"));
}

// In a 1366 px window the board has about 1030 px beside the side menu: the grid then puts fewer
// cards on a line so that each reads its whole number, occupancy, status and status choice, in
// French (the longest labels) as in English; a wide board keeps six a line.
TEST_F(Board, theCardsKeepTheirWholeNumbersAndStatusesAt1366)
{
    // French is chosen because its labels are the longest.
    AppLocalizations::setCurrent(french);
    const HKStatus statuses[] = {HKStatus::cleaning,    HKStatus::doNotDisturb, HKStatus::toInspect,
                                 HKStatus::maintenance, HKStatus::dirty,        HKStatus::clean};
    int number = 1400;
    for (HKStatus status : statuses)
        room(QStringLiteral("B-") + QString::number(++number), 1, status);
    showBoard();
    window->resize(1030, 768);
    settle();
    ASSERT_EQ(m_page->cards().size(), 6);
    for (const CustomRoomCard &card : m_page->cards()) {
        SCOPED_TRACE(card.numberText().toStdString());
        EXPECT_EQ(card.cutTexts(), QStringList());
        // Every status choice reads whole in the status dropdown.
        for (HKStatus status : enumValues<HKStatus>()) {
            RoomModel room = card.room();
            room.hkStatus = status;
            // A throwaway card with the same rect and font, showing each status, checks that no
            // status text would be cut.
            EXPECT_EQ(CustomRoomCard(room, card.rect(), m_page->font()).cutTexts(), QStringList());
        }
    }
    const int top = m_page->cards().first().rect().y();
    // With six cards, a last card on another line means fewer than six fit on a line.
    EXPECT_NE(m_page->cards().last().rect().y(), top); // not six on the first line

    window->resize(1900, 1000);
    settle();
    // At 1900 px all six share the first card's line.
    EXPECT_EQ(m_page->cards().last().rect().y(), m_page->cards().first().rect().y());
}

TEST_F(Board, percentagesRoundToTheNearestWholeNumber)
{
    // No rooms gives 0 rather than a division by zero.
    EXPECT_EQ(ProgressCard::percent(0, 0), 0.0);
    // 3/7 is 42.86, so it rounds up to 43; 2/3 is 66.67, so it gives 67.
    EXPECT_EQ(qRound(ProgressCard::percent(3, 7)), 43);
    EXPECT_EQ(qRound(ProgressCard::percent(1, 3)), 33);
    EXPECT_EQ(qRound(ProgressCard::percent(2, 3)), 67);
    EXPECT_EQ(ProgressCard::percent(4, 4), 100.0);
    ProgressCard card;
    card.setCounts(4, 4);
    EXPECT_EQ(card.percentText(), QStringLiteral("100 %"));
    EXPECT_EQ(card.barValue(), 1.0);
}

TEST_F(Board, theFrenchBoardReadsInFrench)
{
    AppLocalizations::setCurrent(french);
    room(QStringLiteral("101"), 1, HKStatus::clean);
    room(QStringLiteral("102"), 1, HKStatus::dirty);
    showBoard();
    EXPECT_EQ(m_page->progressCard()->readyText(), QStringLiteral("1/2 Chambres prêtes"));
    EXPECT_EQ(m_page->dirtyTile()->data().title, QStringLiteral("Chambres sales"));
    EXPECT_EQ(m_page->stateBox()->itemText(0), QStringLiteral("Tout"));
    EXPECT_EQ(m_page->stateBox()->itemText(3), QStringLiteral("À inspecter"));
    EXPECT_EQ(m_page->occupancyBox()->itemText(2), QStringLiteral("Occupé"));
    EXPECT_EQ(m_page->assignToggle()->text(), QStringLiteral("Assigner"));
    m_page->toggleAssignMode();
    EXPECT_EQ(m_page->assignToggle()->text(), QStringLiteral("Mode assignation"));
}

TEST_F(Board, theFilterBarNarrowsTheGrid)
{
    room(QStringLiteral("101"), 1, HKStatus::dirty);
    room(QStringLiteral("102"), 1, HKStatus::clean, OccupancyStatus::occupied);
    room(QStringLiteral("201"), 2, HKStatus::dirty, OccupancyStatus::occupied);
    room(QStringLiteral("202"), 2, HKStatus::toInspect);
    showBoard();
    const QStringList all{u"101"_s, u"102"_s, u"201"_s, u"202"_s};
    EXPECT_EQ(shownNumbers(), all);
    // No state is chosen at first, so the box shows no text.
    EXPECT_EQ(m_page->stateBox()->currentIndex(), -1);
    EXPECT_TRUE(m_page->stateBox()->displayedText().isEmpty());

    QLineEdit *floor = m_page->floorField();
    const auto submit = [&](const QString &text) {
        floor->setText(text);
        QTest::keyClick(floor, Qt::Key_Return);
    };
    struct Step
    {
        const char *what;
        std::function<void()> act;
        QStringList shown;
    };
    const std::vector<Step> steps = {
        {"state dirty", [&] { choose(m_page->stateBox(), 1 + int(HKStatus::dirty)); }, {u"101"_s, u"201"_s}},
        {"and occupied",
         [&] { choose(m_page->occupancyBox(), 1 + int(OccupancyStatus::occupied)); },
         {u"201"_s}},
        {"state All", [&] { choose(m_page->stateBox(), 0); }, {u"102"_s, u"201"_s}},
        {"status All", [&] { choose(m_page->occupancyBox(), 0); }, all},
        {"floor 2", [&] { submit(u"2"_s); }, {u"201"_s, u"202"_s}},
        {"typing without Enter", [&] { floor->setText(u"1"_s); }, {u"201"_s, u"202"_s}},
        {"letters", [&] { submit(u"deux"_s); }, all},
        {"floor 1", [&] { submit(u"1"_s); }, {u"101"_s, u"102"_s}},
        {"nothing", [&] { submit(QString()); }, all},
    };
    for (const Step &step : steps) {
        step.act();
        settle();
        EXPECT_EQ(shownNumbers(), step.shown) << step.what;
    }
    // Every filter is back to its default, yet the state box now shows "All" because it was
    // chosen, unlike its empty start.
    EXPECT_EQ(m_page->filter(), RoomFilter());
    EXPECT_EQ(m_page->stateBox()->displayedText(), QStringLiteral("All"));
}

TEST_F(Board, theAssignToggleGivesEveryCardItsCleanerDropdownAndTakesItBack)
{
    room(QStringLiteral("101"), 1, HKStatus::dirty);
    room(QStringLiteral("102"), 1, HKStatus::clean);
    showBoard();
    const auto cleanerBoxes = [&] {
        int shown = 0;
        for (const CustomRoomCard &card : m_page->cards())
            shown += !card.actionRect(CustomRoomCard::cleanerAction).isEmpty() && card.isAssignMode();
        return shown;
    };
    EXPECT_EQ(cleanerBoxes(), 0);
    EXPECT_EQ(m_page->assignToggle()->text(), QStringLiteral("Assign"));
    QTest::mouseClick(m_page->assignToggle(), Qt::LeftButton);
    EXPECT_TRUE(m_page->isAssignMode());
    EXPECT_EQ(m_page->assignToggle()->text(), QStringLiteral("Assign mode"));
    EXPECT_EQ(cleanerBoxes(), 2);

    // Cards built while the mode is on (the list reloads) have it too.
    room(QStringLiteral("103"), 1, HKStatus::clean);
    ASSERT_TRUE(test::spinUntil([&] { return m_page->cards().size() == 3; }));
    settle();
    EXPECT_EQ(cleanerBoxes(), 3);

    QTest::mouseClick(m_page->assignToggle(), Qt::LeftButton);
    EXPECT_FALSE(m_page->isAssignMode());
    EXPECT_EQ(m_page->assignToggle()->text(), QStringLiteral("Assign"));
    EXPECT_EQ(cleanerBoxes(), 0);
}

// The rooms show in the order of their numbers (2 before 10 before 101, whatever order they were
// stored in) and keep their places when their statuses change; the board keeps its scroll
// position through a change and through the choice of a cleaner.
TEST_F(Board, theRoomsShowInNumberOrderAndStayInPlaceAsTheyChange)
{
    for (const char *number : {"101", "10", "2", "B-1", "20", "1", "100"})
        room(QString::fromLatin1(number), 1, HKStatus::dirty);
    // Sixty rooms, 300 to 359, on floor 3, make the grid tall enough to scroll.
    for (int i = 0; i < 60; ++i)
        room(QStringLiteral("3%1").arg(i, 2, 10, QLatin1Char('0')), 3, HKStatus::clean);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    QStringList expected{u"1"_s, u"2"_s, u"10"_s, u"20"_s, u"100"_s, u"101"_s};
    for (int i = 0; i < 60; ++i)
        expected.append(QStringLiteral("3%1").arg(i, 2, 10, QLatin1Char('0')));
    // A number that is not numeric, B-1, comes after all numeric ones.
    expected.append(u"B-1"_s);
    EXPECT_EQ(shownNumbers(), expected);

    QScrollBar *scroll = m_page->grid()->view()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    // Scrolling room 345 into view gives a scroll position above zero to check against.
    ASSERT_TRUE(test::showRow(m_page->grid()->view(), rowOf(u"345"_s)));
    const int position = scroll->value();
    ASSERT_GT(position, 0);
    // The status menu lists statuses in enum order, so the index is the enum value.
    pick(u"345"_s, CustomRoomCard::statusAction, int(HKStatus::dirty));
    ASSERT_TRUE(waitForToast(u"Update successful"_s));
    ASSERT_TRUE(test::spinUntil([&] { return card(u"345"_s)->status() == HKStatus::dirty; }));
    EXPECT_EQ(shownNumbers(), expected);
    EXPECT_EQ(scroll->value(), position);

    m_page->toggleAssignMode();
    // Picks the first cleaner in the list, Fatou, which adds a task.
    pick(u"345"_s, CustomRoomCard::cleanerAction, 0);
    ASSERT_TRUE(waitForToast(u"Task added"_s));
    settle();
    EXPECT_EQ(scroll->value(), position);
    EXPECT_EQ(shownNumbers(), expected);
}

// However many rooms, the board holds one painted view and no widget per card.
TEST_F(Board, theGridIsOnePaintedViewWhateverTheRooms)
{
    for (int i = 0; i < 40; ++i)
        room(QString::number(100 + i), 1, HKStatus::dirty);
    showBoard();
    ASSERT_EQ(m_page->cards().size(), 40);
    // Child widgets are counted at 40 cards; an equal count at 80 shows that cards are painted,
    // not built as widgets.
    const qsizetype widgets = m_page->grid()->findChildren<QWidget *>().size();
    for (int i = 40; i < 80; ++i)
        room(QString::number(100 + i), 1, HKStatus::dirty);
    ASSERT_TRUE(test::spinUntil([&] { return m_page->cards().size() == 80; }));
    EXPECT_EQ(m_page->grid()->findChildren<QWidget *>().size(), widgets);
}

TEST_F(Board, theRoutedBoardStartsAfreshWithTheEmptyFilter)
{
    room(QStringLiteral("101"), 1, HKStatus::dirty);
    // Opens the board through the router at "/house_keeper" instead of showBoard, so it starts
    // with default state.
    start(QStringLiteral("/house_keeper"));
    auto *page = this->page<HouseKeeperPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->filter(), RoomFilter());
    EXPECT_FALSE(page->isAssignMode());
    ASSERT_TRUE(test::spinUntil([&] { return page->cards().size() == 1; }));
}

} // namespace
