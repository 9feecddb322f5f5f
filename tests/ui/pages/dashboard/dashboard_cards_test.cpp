/*
 * Tests the dashboard's cards (revenue and occupancy charts, room availability, arrivals and
 * departures, tasks and the summary banner) against a real database. Each test seeds rooms,
 * clients, stays, payments or tasks through the fixture, shows one card through show(), which
 * hands it to the fixture, then spins with settle until the card's figures have arrived, before
 * reading the card's accessors. The fixture's clock stands on Wednesday 1 July 2026 at 09:00, so
 * each at(month, day, hour) is placed around that day, and weeks run Monday 29 June to Sunday 5
 * July. The helpers seedToday and breakReads write to the database through job, and the tests call
 * them before showing a card.
 */
#include "data/database/column.h"
#include "ui/common/dashboard_card.h"
#include "ui/common/record_table.h"
#include "base/ui_data.h"
#include "ui/common/select_button.h"
#include "ui/pages/dashboard/dashboard_widgets.h"
#include "ui/pages/dashboard/occupancy_rate_card.h"
#include "ui/pages/dashboard/reservation_cards.h"
#include "ui/pages/dashboard/revenue_card.h"
#include "ui/pages/dashboard/room_availability_card.h"
#include "ui/pages/dashboard/summary_card.h"
#include "ui/pages/dashboard/tasks_card.h"
#include "dashboard_fixture.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>
#include <vector>

namespace quelmo::test {
namespace {

// Adds to DashboardTest the database helpers these tests share, and keeps the room and reservation
// ids that seedToday makes so that later checks can use them.
class DashboardCardsTest : public DashboardTest
{
protected:
    // Writes the occupancy status straight into the room's row on the job connection; seedToday's
    // room 101 is what the availability card then counts as "1 Occupied".
    void setRoomOccupied(const QString &roomId) const
    {
        job([roomId](sql::Connection &c) {
            return update(c, RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)},
                          col(&Room::id).eq(roomId));
        });
    }

    // Sets one reservation's payment status in the database; the departures row shows this status
    // as its badge.
    void setPaymentStatus(const QString &reservationId, PaymentStatus status) const
    {
        job([=](sql::Connection &c) {
            return update(c, ReservationsCompanion{.paymentStatus = Value(status)},
                          col(&Reservation::id).eq(reservationId));
        });
    }

    // Today is Wednesday 1 July. 101 is occupied by a stay over today, 102 has a guest arriving at
    // noon for three nights, 103's guest (partly paid) left this morning, 104 is free.
    void seedToday()
    {
        // The clients are made from identity numbers, and the rows later read "Client CNI-2" and
        // "Client CNI-3" for them.
        const QString awa = client(QStringLiteral("CNI-1"));
        const QString binta = client(QStringLiteral("CNI-2"));
        const QString chen = client(QStringLiteral("CNI-3"));
        m_occupied = room(QStringLiteral("101"));
        setRoomOccupied(m_occupied);
        // From 30 June 14:00 to 3 July 10:00 the stay neither starts nor ends today, so it is in
        // neither list and counts only as occupied.
        stay(m_occupied, awa, at(6, 30, 14), at(7, 3, 10));
        m_arriving = room(QStringLiteral("102"));
        // Kept in m_arrival so that the summary test can pay against it; 1 July 12:00 to 4 July
        // 12:00 gives the "3 Nights" badge.
        m_arrival = stay(m_arriving, binta, at(7, 1, 12), at(7, 4, 12));
        const QString leaving = room(QStringLiteral("103"));
        // Ends today at 10:00, so it is today's only departure, listed as "Expected departure:
        // 10:00".
        const QString departure = stay(leaving, chen, at(6, 28, 14), at(7, 1, 10));
        setPaymentStatus(departure, PaymentStatus::partial);
        // 104 has no stay, so with 103, whose guest has left, it makes the "2 Available" of the
        // availability card.
        room(QStringLiteral("104"));
    }

    // The two cards side by side, as the dashboard shows them.
    std::pair<ArrivalsCard *, DeparturesCard *> showStays()
    {
        // Both cards sit in one parent that show() hands to the fixture, so they are deleted with
        // it, or when the next show() replaces it, as in the loop over languages.
        auto *arrivals = new ArrivalsCard;
        auto *departures = new DeparturesCard;
        auto *both = new QWidget;
        auto *row = new QHBoxLayout(both);
        row->addWidget(arrivals);
        row->addWidget(departures);
        show(both, QSize(1000, 250));
        return {arrivals, departures};
    }

    // From now on the table cannot be read, as while the file is damaged: an empty table without
    // its columns takes its place.
    static void breakReads(const QString &table)
    {
        // The rows are kept aside under another name, and a new table holding only an id column
        // and one row takes the old name, so any query naming the table's real columns fails while
        // the table still exists.
        job([table](sql::Connection &c) {
            c.executeOnce(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1_unreadable\"").arg(table));
            c.executeOnce(QStringLiteral("CREATE TABLE \"%1\" (id TEXT)").arg(table));
            return c.executeOnce(QStringLiteral("INSERT INTO \"%1\" (id) VALUES ('x')").arg(table));
        });
    }

    // Filled by seedToday: room 101's id, room 102's id, and the id of the reservation arriving in
    // 102.
    QString m_occupied, m_arriving, m_arrival;
};

// The week runs Monday 29 June (index 0, 1200) to Sunday 5 July; 1 July is index 2 (300); the
// March payment lies outside the week. The top is 10% above the best day: 1.1 × 1200 = 1320.
TEST_F(DashboardCardsTest, RevenueCardDrawsTheWeekThenTheYearUpToTenPercentAboveTheBest)
{
    const QString booking =
        stay(room(QStringLiteral("101")), client(QStringLiteral("CNI-1")), at(6, 29), at(7, 2));
    payment(booking, 1200, at(6, 29, 10));
    payment(booking, 300, at(7, 1, 8));
    payment(booking, 450.5, at(3, 10, 9));
    auto *card = show(new RevenueCard);
    // The figures arrive later than the first paint, so the test waits for the scale to reach its
    // expected height.
    settle([&] { return card->top() > 1300; });
    EXPECT_EQ(card->points(), (QList<QPointF>{{0, 1200}, {1, 0}, {2, 300}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
    EXPECT_DOUBLE_EQ(card->top(), 1320.0);
    EXPECT_TRUE(card->viewSwitch()->weekButton()->isSelected());

    // In the year view March (index 2) holds 450.5, June 1200 and July 300; the best month is
    // still June, so the top stays 1320.
    QTest::mouseClick(card->viewSwitch()->monthButton(), Qt::LeftButton);
    settle([&] { return card->points().size() == 12; });
    EXPECT_TRUE(card->viewSwitch()->monthButton()->isSelected());
    EXPECT_FALSE(card->viewSwitch()->weekButton()->isSelected());
    const QList<QPointF> months = card->points();
    EXPECT_EQ(months.at(2), QPointF(2, 450.5));
    EXPECT_EQ(months.at(5), QPointF(5, 1200));
    EXPECT_EQ(months.at(6), QPointF(6, 300));
    EXPECT_EQ(months.at(0), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(card->top(), 1320.0);
    // The bottom labels are the twelve months, January first.
    EXPECT_EQ(card->bottomLabelsShown(), bottomLabels(ChartView::month));
}

// Each card follows exactly two figures for its shown view; the same count after setView shows
// that switching views replaces the watches instead of adding to them.
TEST_F(DashboardCardsTest, AChartFollowsOnlyTheShownViewsFigures)
{
    // Two figures a view: the revenue's series and best day, or the occupancy's rooms and rates.
    const std::function<ChartCard *()> cards[] = {[] { return new RevenueCard; },
                                                  [] { return new OccupancyRateCard(Qt::blue, Qt::white); }};
    // The card's own watches, not those of the widgets inside it.
    const auto followed = [](const ChartCard *card) {
        // Counts watch handles held by a non-widget child of the card itself, which leaves out any
        // watch kept by a widget inside the card.
        qsizetype count = 0;
        for (const QObject *handle : card->findChildren<state::WatchHandleBase *>())
            count += handle->parent()->parent() == card && !handle->parent()->isWidgetType();
        return count;
    };
    for (const auto &make : cards) {
        ChartCard *card = show(make());
        EXPECT_EQ(followed(card), 2);
        card->setView(ChartView::month);
        EXPECT_EQ(followed(card), 2);
    }
}

// With no payments the top is 0, yet the vertical axis still ends above zero, so the flat line is
// drawn on a scale instead of on an empty range.
TEST_F(DashboardCardsTest, WithoutTakingsTheRevenueLineLiesOnZeroUnderAScaleOfItsOwn)
{
    auto *card = show(new RevenueCard);
    settle([&] { return card->points().size() == 7; });
    EXPECT_DOUBLE_EQ(card->top(), 0.0);
    for (const QPointF &point : card->points())
        EXPECT_EQ(point.y(), 0.0);
    auto *y = qobject_cast<QCategoryAxis *>(card->chart()->axes(Qt::Vertical).front());
    EXPECT_GT(y->max(), 0.0);
}

// Twelve rooms and five stays. Days are counted at noon: on Tuesday the guests arrive at 14:00 (0
// occupied, 12 free), on Wednesday and Thursday five are in house (5 and 7), and on Friday they
// have left at 10:00.
TEST_F(DashboardCardsTest, OccupancyBarsShowStaysInHouseAgainstTheRooms)
{
    QList<QString> rooms;
    for (int i = 0; i < 12; ++i)
        rooms.append(room(QString::number(101 + i)));
    // Five guests from Tuesday 14:00 to Friday 10:00: in house at noon on Wednesday and Thursday.
    for (int i = 0; i < 5; ++i)
        stay(rooms.at(i), client(QStringLiteral("CNI-%1").arg(i)), at(6, 30, 14), at(7, 3, 10));
    auto *card = show(new OccupancyRateCard(Qt::blue, Qt::white));
    // All three conditions are waited for together, so the checks below read one settled state and
    // not a partly updated chart.
    settle([&] { return card->top() == 12 && card->bars().size() == 7 && card->bars().at(2).occupied == 5; });
    const QList<OccupancyBar> week = card->bars();
    EXPECT_EQ(week.at(1), (OccupancyBar{1, 0, 12}));
    EXPECT_EQ(week.at(2), (OccupancyBar{2, 5, 7}));
    EXPECT_EQ(week.at(3), (OccupancyBar{3, 5, 7}));
    // For a top of 12 the grid holds lines at 0 and 10.
    EXPECT_EQ(card->gridValues(), (QList<double>{0, 10}));

    QTest::mouseClick(card->viewSwitch()->monthButton(), Qt::LeftButton);
    settle([&] { return card->bars().size() == 12; });
    // The year view's top is 12 rooms × 30 days = 360. June has five guests one night each (5
    // occupied, 355 free); July has two nights each, 10 occupied out of 360.
    EXPECT_EQ(card->top(), 360);
    // June: one night each (30 June); July: two nights each, scaled to 30 days.
    EXPECT_EQ(card->bars().at(5), (OccupancyBar{5, 5, 355}));
    EXPECT_EQ(card->bars().at(6), (OccupancyBar{6, 10, 350}));
    EXPECT_EQ(card->gridValues(), (QList<double>{0, 100, 200, 300}));
}

// With no rooms the top is 0, yet the chart still draws seven empty bars and labels each day.
TEST_F(DashboardCardsTest, OccupancyWithoutRoomsDrawsSevenEmptyBarsOnAScale)
{
    auto *card = show(new OccupancyRateCard(Qt::blue, Qt::white));
    settle([&] { return card->bars().size() == 7; });
    EXPECT_EQ(card->top(), 0);
    for (const OccupancyBar &bar : card->bars())
        EXPECT_EQ(bar.occupied + bar.free, 0);
    // The seven days, Monday first, each name over its date.
    EXPECT_EQ(card->bottomLabelsShown(),
              (QStringList{u"Mon<br>29"_qs, u"Tue<br>30"_qs, u"Wed<br>1"_qs, u"Thu<br>2"_qs, u"Fri<br>3"_qs,
                           u"Sat<br>4"_qs, u"Sun<br>5"_qs}));
}

// At 260 pixels the twelve month labels do not fit, so every other one is blanked; all twelve
// strings stay distinct, which means the blank labels also differ from one another.
TEST_F(DashboardCardsTest, MonthLabelsThatDoNotFitSideBySideShowEveryOtherOne)
{
    auto *card = show(new OccupancyRateCard(Qt::blue, Qt::white), QSize(260, 320));
    card->setView(ChartView::month);
    // setView is called directly here, and drainEvents lets the axis be laid out at the card's
    // width before its labels are read.
    drainEvents();
    const QStringList shown = card->bottomLabelsShown();
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.at(0), u"Jan"_qs);
    EXPECT_EQ(shown.at(1).trimmed(), QString());
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), 12);
}

// seedToday gives 101 occupied, 102 reserved by today's arrival, and 103 and 104 available: four
// rooms in total.
TEST_F(DashboardCardsTest, RoomAvailabilitySplitsTodaysRoomsIntoOccupiedReservedAndAvailable)
{
    seedToday();
    auto *card = show(new RoomAvailabilityCard);
    settle([&] {
        return card->legendTexts() == QStringList{u"1 Occupied"_qs, u"1 Reserved"_qs, u"2 Available"_qs};
    });
    EXPECT_EQ(card->totalText(), u"4"_qs);
    EXPECT_EQ(card->bar()->values(), (QList<int>{1, 1, 2}));
}

// In French and with no rooms, every legend reads 0 and the bar's three stripes all have zero
// size.
TEST_F(DashboardCardsTest, RoomAvailabilityWithoutRoomsShowsZeroAndAnEmptyBar)
{
    AppLocalizations::setCurrent(french);
    auto *card = show(new RoomAvailabilityCard);
    settle([&] { return card->totalText() == u"0"_qs; });
    EXPECT_EQ(card->legendTexts(), (QStringList{u"0 Occupé"_qs, u"0 Réservé"_qs, u"0 Disponible"_qs}));
    EXPECT_EQ(card->bar()->stripes(), (QList<int>{0, 0, 0}));
}

// One arrival (102) and one departure (103); the departure row's fourth text is the translated
// partial payment badge, taken from seedToday's setPaymentStatus.
TEST_F(DashboardCardsTest, ArrivalsAndDeparturesListTodaysStaysWithTheirBadges)
{
    seedToday();
    auto [arrivals, departures] = showStays();
    settle([&] { return arrivals->rowTexts().size() == 1 && departures->rowTexts().size() == 1; });
    // Booked from today 12:00: the time alone, and three nights.
    EXPECT_EQ(arrivals->rowTexts().front(),
              (QStringList{u"Client CNI-2"_qs, u"Expected arrival: 12:00"_qs, u"N° 102"_qs, u"3 Nights"_qs}));
    EXPECT_EQ(departures->rowTexts().front(),
              (QStringList{u"Client CNI-3"_qs, u"Expected departure: 10:00"_qs, u"N° 103"_qs,
                           toTranslate(PaymentStatus::partial, english)}));
    EXPECT_FALSE(arrivals->emptyText()->isVisible());
}

// A busy day's arrivals are painted rows: the card holds as many widgets for forty stays as for
// one, every stay's texts are read from its row, and a row shows its guest's initials on the blue
// disc of the avatars.
// The widths a widget was painted at, one per paint.
class PaintWidths final : public QObject
{
public:
    // One entry per Paint event the watched widget received, holding its width at that moment.
    QList<int> widths;

protected:
    // The filter only records: returning false lets every paint go on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            widths.append(static_cast<QWidget *>(watched)->width());
        return false;
    }
};

// Eight arrivals do not fit in a card 250 pixels high, so the scroll bar shows; every recorded
// paint must have the viewport's final width, which means the rows were never painted at the full
// width before the bar took its room.
TEST_F(DashboardCardsTest, ADaysStaysThatDoNotFitArePaintedBesideTheirScrollBarFromTheFirstPaint)
{
    for (int i = 0; i < 8; ++i)
        stay(room(QString::number(200 + i)), client(QStringLiteral("CNI-A%1").arg(i)), at(7, 1, 12),
             at(7, 3, 12));
    auto *arrivals = new ArrivalsCard;
    PaintWidths painted;
    QWidget *port = arrivals->rowsView()->viewport();
    port->installEventFilter(&painted);
    show(arrivals, QSize(500, 250));
    settle([&] { return arrivals->rowTexts().size() == 8 && !painted.widths.isEmpty(); });
    // drainEvents catches any paint still queued after the rows arrive, before the filter is
    // removed.
    drainEvents();
    port->removeEventFilter(&painted);
    ASSERT_TRUE(arrivals->rowsView()->verticalScrollBar()->isVisible());
    EXPECT_EQ(QSet<int>(painted.widths.begin(), painted.widths.end()), QSet<int>{port->width()});
}

// Forty stays must need no more widgets than one does, since rows are painted; each still exposes
// its four texts.
TEST_F(DashboardCardsTest, ABusyDaysArrivalsArePaintedRowsNotAWidgetEach)
{
    const auto arrive = [this](int from, int to) {
        for (int i = from; i < to; ++i) {
            const QString number = QString::number(200 + i);
            stay(room(number), client(QStringLiteral("CNI-A%1").arg(i)), at(7, 1, 12), at(7, 3, 12));
        }
    };
    arrive(0, 1);
    auto [arrivals, departures] = showStays();
    settle([&] { return arrivals->rowTexts().size() == 1; });
    // The count of widgets for a single row is the baseline for the forty-row check below.
    const qsizetype widgetsForOne = arrivals->findChildren<QWidget *>().size();

    arrive(1, 40);
    settle([&] { return arrivals->rowTexts().size() == 40; });
    EXPECT_EQ(arrivals->findChildren<QWidget *>().size(), widgetsForOne);
    QStringList guests;
    for (const QStringList &texts : arrivals->rowTexts()) {
        ASSERT_EQ(texts.size(), 4) << texts.join(u", ").toStdString();
        // From 1 July 12:00 to 3 July 12:00 each stay has the "2 Nights" badge.
        EXPECT_EQ(texts.at(3), u"2 Nights"_qs);
        guests.append(texts.at(0));
    }
    EXPECT_EQ(QSet<QString>(guests.begin(), guests.end()).size(), 40);

    RecordView *rows = arrivals->rowsView();
    // The first cell of row 0 is the avatar; a point 6 pixels inside its left edge at mid-height
    // lies on the disc but clear of the initials.
    const QRect avatar = rows->rowGeometry(0).cells.value(0);
    ASSERT_FALSE(avatar.isEmpty());
    const QImage painted = rows->viewport()->grab().toImage();
    // Left of the disc's centre, clear of the initials.
    const QPoint inDisc(avatar.left() + 6, avatar.center().y());
    // The point is scaled by the image's device pixel ratio because the grab is taken in device
    // pixels while the row geometry is in logical pixels.
    EXPECT_EQ(painted.pixelColor(inDisc * painted.devicePixelRatio()).rgb(), UIData::colors().primary.rgb());
}

TEST_F(DashboardCardsTest, EmptyArrivalsAndDeparturesSayNothingIsScheduledInBothLanguages)
{
    struct Case
    {
        const AppLocalizations *loc;
        QString arrivals;
        QString departures;
    };
    const QList<Case> cases{
        {&english, u"No check-in scheduled today"_qs, u"No check-out scheduled today"_qs},
        {&french, u"Aucune arrivée prévue aujourd'hui"_qs, u"Aucun départ prévu aujourd'hui"_qs},
    };
    // Each case switches the language before building the cards, and the showStays call replaces
    // the previous pair through the fixture's show().
    for (const Case &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        auto [arrivals, departures] = showStays();
        settle([&] { return arrivals->emptyText()->isVisible() && departures->emptyText()->isVisible(); });
        EXPECT_EQ(arrivals->emptyText()->text(), c.arrivals);
        EXPECT_EQ(departures->emptyText()->text(), c.departures);
        EXPECT_TRUE(arrivals->rowTexts().isEmpty());
    }
}

// Six tasks to do, one being done and one done; only five rows appear, all with the to-do status.
// Task 0 is due today at 15:00 and the others on 2 July at 09:00.
TEST_F(DashboardCardsTest, TasksCardShowsTheFirstFiveTasksToDo)
{
    const QString roomId = room(QStringLiteral("101"));
    for (int i = 0; i < 6; ++i) {
        TaskModel task = newTask(roomId, TaskStatus::todo);
        task.label = QStringLiteral("Task %1").arg(i);
        task.dueDate = i == 0 ? at(7, 1, 15) : at(7, 2, 9);
        createTask(task);
    }
    createTask(newTask(roomId, TaskStatus::doing));
    createTask(newTask(roomId, TaskStatus::done));
    auto *card = show(new TasksCard, QSize(400, 600));
    settle([&] { return card->rowTexts().size() == 5; });
    for (const QStringList &texts : card->rowTexts()) {
        ASSERT_EQ(texts.size(), 4);
        EXPECT_TRUE(texts.at(0).startsWith(u"Task "_qs));
        EXPECT_EQ(texts.at(1), toTranslate(TaskStatus::todo, english));
        EXPECT_EQ(texts.at(2), u"reception"_qs);
    }
    // Due today: the time only; another day: the date and the time.
    QStringList dues;
    for (const QStringList &texts : card->rowTexts())
        dues.append(texts.at(3));
    EXPECT_TRUE(dues.contains(u"15:00"_qs)) << dues.join(u", ").toStdString();
    EXPECT_TRUE(dues.contains(u"02/07/2026 09:00"_qs)) << dues.join(u", ").toStdString();
}

// The card is given the function that opens the form; clicking the add button must call it with
// the card's window as the parent.
TEST_F(DashboardCardsTest, TasksCardAddButtonOpensTheTaskForm)
{
    QWidget *openedOver = nullptr;
    auto *card = show(new TasksCard([&](QWidget *parent) { openedOver = parent; }));
    QTest::mouseClick(card->addButton(), Qt::LeftButton);
    EXPECT_EQ(openedOver, card->window());
}

// Only the payments from 00:00 to 23:00 today count: 15 + 2.5 = 17.5. The ones at 30 June 23:59:59
// and 2 July 00:00 fall outside the day. The three counts are written with two digits.
TEST_F(DashboardCardsTest, SummaryCountsTodaysTakingsFromMidnightToMidnightAndTodaysStays)
{
    seedToday();
    payment(m_arrival, 15, at(7, 1, 0));
    payment(m_arrival, 2.5, at(7, 1, 23));
    payment(m_arrival, 1000, QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59)));
    payment(m_arrival, 1000, at(7, 2, 0));
    auto *card = show(new SummaryCard, QSize(900, 250));
    const auto values = [card] {
        QStringList texts;
        for (const DashboardCard *tile : card->tiles())
            texts.append(tile->valueText());
        return texts;
    };
    settle([&] { return values() == QStringList{u"17.5 FCFA"_qs, u"01"_qs, u"01"_qs, u"02"_qs}; });
    EXPECT_EQ(card->dateText(), u"Wednesday, 01 July 2026"_qs);
    // The first tile's flex is 28, and the fourth tile is the available rooms.
    EXPECT_EQ(card->cards().at(0).flex, 28);
    EXPECT_EQ(card->cards().at(3).title, u"Available rooms"_qs);
}

TEST_F(DashboardCardsTest, SummaryWritesTodaysDateInTheInterfaceLanguage)
{
    const std::pair<const AppLocalizations *, QString> cases[] = {
        {&english, u"Wednesday, 01 July 2026"_qs},
        {&french, u"mercredi, 01 juillet 2026"_qs},
    };
    // No settle is needed: the date is already written once show() has drained the events.
    for (const auto &[loc, expected] : cases) {
        AppLocalizations::setCurrent(*loc);
        auto *card = show(new SummaryCard, QSize(900, 250));
        EXPECT_EQ(card->dateText(), expected);
    }
}

// With no data, the counts read "00" and the takings "0 FCFA"; the takings are waited for
// separately from the counts.
TEST_F(DashboardCardsTest, SummaryReadsZeroAndNothingWithoutData)
{
    auto *card = show(new SummaryCard, QSize(900, 250));
    settle([&] {
        return card->tiles().at(1)->valueText() == u"00"_qs && card->tiles().at(3)->valueText() == u"00"_qs;
    });
    settle([&] { return card->tiles().at(0)->valueText() == u"0 FCFA"_qs; });
}

// While the figures cannot be read the banner's tiles show a dash, never 0 FCFA or 00, and a
// line under them says why; the room-availability card gives the failure's sentence its width and
// the lines it needs.
TEST_F(DashboardCardsTest, FiguresThatCannotBeReadShowTheFailureNotZeros)
{
    // The reservations are seeded before the tables are broken, so the failure comes from reading
    // rows, not from an empty database.
    seedToday();
    // The takings come from the sums kept per day.
    for (const char *table : {"payments", "reservations", "rooms", "takings_by_day"})
        breakReads(QString::fromLatin1(table));

    auto *summary = show(new SummaryCard, QSize(900, 250));
    const auto values = [summary] {
        QStringList texts;
        for (const DashboardCard *tile : summary->tiles())
            texts.append(tile->valueText());
        return texts;
    };
    // U+2014, the em dash that each tile shows in place of a figure.
    const QString dash(QChar(0x2014));
    settle([&] { return values() == QStringList(4, dash); });
    EXPECT_TRUE(summary->problemText().startsWith(u"Today's figures could not be read: "_qs))
        << qPrintable(summary->problemText());

    auto *card = show(new RoomAvailabilityCard, QSize(320, 320));
    // The total section's error state is waited for, then events are drained so the error label
    // has its final geometry.
    settle([&] { return card->totalSection()->shown() == WatchedSection::Shown::error; });
    drainEvents();
    auto *sentence = card->totalSection()->findChild<QLabel *>(u"sectionError"_qs);
    ASSERT_NE(sentence, nullptr);
    // The failure sentence must get at least three quarters of the card's width and enough height
    // for all its wrapped lines.
    EXPECT_GE(sentence->width(), card->width() * 3 / 4);
    EXPECT_GE(sentence->height(), sentence->heightForWidth(sentence->width()))
        << qPrintable(sentence->text());
}

// A chart filled while its page is built does not make the window paint the page ahead of the
// events already waiting (the figures the page asked for): the window paints once they are handled.
TEST_F(DashboardCardsTest, AChartFilledBeforeItShowsLetsTheWaitingEventsComeBeforeThePaint)
{
    // The window is shown and drained first, so the page added later is the only thing left to
    // paint.
    QWidget window;
    window.resize(500, 400);
    auto *column = new QVBoxLayout(&window);
    window.show();
    drainEvents();

    std::vector<const char *> seen;
    struct Recorder : QObject
    {
        std::vector<const char *> *seen;
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User) {
                seen->push_back("waiting event");
                return true;
            }
            return QObject::event(e);
        }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                seen->push_back("page painted");
            return false;
        }
    } recorder;
    recorder.seen = &seen;

    auto *page = new QWidget(&window);
    // The page is hidden while it is built, and the recorder watches its paints.
    page->hide();
    page->installEventFilter(&recorder);
    auto *pageColumn = new QVBoxLayout(page);
    auto *chart = new QChart;
    auto *series = new QLineSeries;
    chart->addSeries(series);
    pageColumn->addWidget(dashboardChartView(chart, page));
    // The points are appended after the chart view exists, so the chart is filled while the page
    // is still hidden.
    series->append({QPointF(0, 1), QPointF(1, 3), QPointF(2, 2)});
    column->addWidget(page);
    page->show();
    // Posted after show(), this event is already queued when any paint could be requested; the
    // first thing recorded must be it, with the page's paint coming later.
    QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
    drainEvents();
    ASSERT_FALSE(seen.empty());
    EXPECT_STREQ(seen.front(), "waiting event");
    EXPECT_NE(std::find(seen.cbegin(), seen.cend(), std::string_view("page painted")), seen.cend());
}

// A chart refreshed with figures that give the same scale keeps its axis as it is: removing and
// appending the same labels would have the chart lay its axes out again for nothing.
TEST_F(DashboardCardsTest, TheSameAxisLabelsSetAgainChangeNothing)
{
    QChart chart;
    QCategoryAxis *axis = valueLabelsAxis(&chart, Qt::AlignLeft);
    const QStringList labels{u"0"_qs, u"5"_qs, u"10"_qs};
    const QList<double> positions{0, 5, 10};
    // The same labels, positions and range (0 to 11) are set twice; the second call must emit no
    // categoriesChanged.
    setAxisLabels(axis, labels, positions, 0, 11);
    QSignalSpy changed(axis, &QCategoryAxis::categoriesChanged);
    setAxisLabels(axis, labels, positions, 0, 11);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(axis->categoriesLabels(), labels);

    // Another scale is drawn anew.
    setAxisLabels(axis, {u"0"_qs, u"10"_qs, u"20"_qs}, {0, 10, 20}, 0, 22);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{u"0"_qs, u"10"_qs, u"20"_qs}));
    EXPECT_EQ(axis->max(), 22);
}

} // namespace
} // namespace quelmo::test
