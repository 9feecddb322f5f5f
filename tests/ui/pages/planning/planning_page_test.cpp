/*
 * Tests the planning page and its calendar timeline. The fixture seeds two rooms and two clients,
 * opens the page with a callback that records each opened reservation, and waits for the
 * timeline's tiles. Stays are created with `stay` against the fixture clock. The tests check which
 * reservations get rows and tiles, tile geometry and colour, tapping, tooltips, From/To picks,
 * month navigation, localised header text and date formatting. The last test drives a bare
 * PlanningTimeline to show that it holds the given list without copying it.
 */
#include "data/models/enums.h"
#include "ui/pages/planning/date_patterns.h"
#include "ui/pages/planning/planning_header.h"
#include "ui/pages/planning/planning_page.h"
#include "ui/pages/planning/planning_timeline.h"
#include "base/ui_data.h"
#include "hotel_screens_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>

using namespace quelmo;
using namespace Qt::StringLiterals;

namespace {

class PlanningTest : public test::HotelScreensTest
{
protected:
    void SetUp() override
    {
        HotelScreensTest::SetUp();
        r101 = room(QStringLiteral("101"), 1);
        r102 = room(QStringLiteral("102"), 2);
        awa = client(QStringLiteral("Awa Diop"));
        binta = client(QStringLiteral("Binta Sow"));
    }

    PlanningPage *openPage()
    {
        // The open callback records the parent widget and reservation id instead of opening
        // anything, so tests can assert what a tap would open.
        page = show(new PlanningPage([this](QWidget *parent, const ReservationModel &reservation) {
            opened.append({parent, reservation.id.value_or(QString())});
        }));
        return page;
    }

    // Waits until the calendar shows `count` tiles.
    void waitForTiles(qsizetype count)
    {
        // Waits for both the calendar view and the count, because the tile list can be read while
        // the page is still loading. On timeout the actual count is printed.
        EXPECT_TRUE(test::spinUntil([&] {
            return page->view() == PlanningPage::View::calendar &&
                   page->timeline()->tiledReservations().size() == count;
        })) << "tiles: "
            << page->timeline()->tiledReservations().size();
    }

    // The reservation ids of the tiles, in list order.
    QStringList tiledIds() const
    {
        QStringList ids;
        // tiledReservations holds indexes into reservations(), not copies.
        for (int index : page->timeline()->tiledReservations())
            ids.append(page->timeline()->reservations()[index].id.value_or(QString()));
        return ids;
    }

    int indexOf(const QString &reservationId) const
    {
        const auto &list = page->timeline()->reservations();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].id == reservationId)
                return i;
        // Returns -1 for an id that is not in the list.
        return -1;
    }

    QString r101, r102, awa, binta;
    PlanningPage *page = nullptr;
    QList<std::pair<QWidget *, QString>> opened;
};

TEST_F(PlanningTest, roomsWithReservationsOfThePeriodGetOneRowEachInTheOrderOfTheirFirstStay)
{
    const QString r103 = room(QStringLiteral("103"));
    room(QStringLiteral("104")); // no reservation: no row
    const QString first = stay(r102, awa, at(12, 17), at(12, 19));
    const QString second = stay(r101, binta, at(12, 20), at(12, 22));
    const QString third = stay(r102, binta, at(12, 23), at(12, 26));
    const QString morning = stay(r101, awa, at(12, 16, 10), at(12, 17, 10)); // today, before noon
    stay(r101, awa, at(12, 10), at(12, 18));                                 // arrived before today
    stay(r103, awa, at(12, 18), at(12, 20), PaymentStatus::paid, /*cancelled*/ true);

    openPage();
    // Before sign-in the page stays in its loading view.
    EXPECT_EQ(page->view(), PlanningPage::View::loading) << "no hotel before anyone signs in";
    signIn();
    waitForTiles(4);

    QStringList rooms;
    for (const auto &row : page->timeline()->rows())
        rooms.append(row.room ? row.room->number.value_or(QString()) : QString());
    const auto &list = page->timeline()->reservations();
    // Only 101 and 102 get rows: 103's only stay is cancelled, and 104 has none.
    EXPECT_EQ(rooms.size(), 2);
    EXPECT_TRUE(rooms.contains(u"101"_s) && rooms.contains(u"102"_s));
    // The first row is the room of the first reservation of the list.
    EXPECT_EQ(page->timeline()->rows().front().roomId, list.front().roomId);
    EXPECT_EQ(page->timeline()->rows().front().room->roomType->label, u"Double"_s);
    QStringList ids = tiledIds();
    ids.sort();
    QStringList expected{first, second, third, morning};
    expected.sort();
    EXPECT_EQ(ids, expected) << "the stay that arrived before today and the cancelled one have no tile";
    // The timeline opens on the month of the clock's today, December 2026 here.
    EXPECT_EQ(page->timeline()->month(), QDate(2026, 12, 1));
}

TEST_F(PlanningTest, aTileRunsFromCheckInToCheckOutInThePaymentStatusColour)
{
    const UIData::Colors &colors = UIData::colors();
    const struct
    {
        PaymentStatus status;
        QColor color;
    } cases[] = {{PaymentStatus::pending, colors.warning},
                 {PaymentStatus::partial, colors.primary},
                 {PaymentStatus::paid, colors.success},
                 {PaymentStatus::refunded, colors.danger}};
    QStringList ids;
    // Stays are two nights long and start three days apart, so their tiles never overlap in the
    // one room.
    int day = 17;
    for (const auto &c : cases) {
        ids.append(stay(r101, awa, at(12, day), at(12, day + 2), c.status));
        day += 3;
    }
    openPage();
    signIn();
    waitForTiles(4);

    PlanningTimeline *timeline = page->timeline();
    for (int i = 0; i < 4; ++i) {
        const int index = indexOf(ids[i]);
        EXPECT_EQ(timeline->tileColor(index), cases[i].color) << i;
        // From noon of the check-in day to noon of the check-out day: two days wide, starting half a
        // day into the check-in day's column.
        const QRect rect = timeline->tileRect(index);
        const int checkInDay = 17 + 3 * i;
        // Subtracting the scroll value keeps the check valid wherever the view is scrolled.
        const int gridLeft = PlanningTimeline::roomColumnWidth - timeline->horizontalScrollBar()->value();
        // For i = 1 the check-in day is 20, so the left edge is gridLeft plus 19 day widths plus
        // 30.
        EXPECT_EQ(rect.left(), gridLeft + (checkInDay - 1) * PlanningTimeline::dayWidth + 30) << i;
        EXPECT_EQ(rect.width(), 2 * PlanningTimeline::dayWidth) << i;
    }
}

TEST_F(PlanningTest, tappingATileOpensThatReservationAndTappingElsewhereOpensNothing)
{
    stay(r101, awa, at(12, 16, 14), at(12, 17, 11));
    const QString tapped = stay(r102, binta, at(12, 17), at(12, 19));
    openPage();
    signIn();
    waitForTiles(2);

    PlanningTimeline *timeline = page->timeline();
    const QRect rect = timeline->tileRect(indexOf(tapped));
    ASSERT_TRUE(timeline->viewport()->rect().contains(rect.center()));
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {},
                      rect.center() + QPoint(0, 4 * timeline->rowHeight()));
    // Three clicks: the tile's centre, four rows below it, and the room column at x 20. Only the
    // first should open a reservation.
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, QPoint(20, rect.center().y())); // room header
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().first, page);
    EXPECT_EQ(opened.front().second, tapped);
}

// A guest's name cut to its tile, and a room type cut to the room column, read whole in the
// tooltip where the pointer rests.
TEST_F(PlanningTest, cutNamesAndTypesReadWholeInTheTooltip)
{
    // A name this long cannot fit on a one-night tile.
    const QString company = client(QStringLiteral("Société Camerounaise des Hydrocarbures Internationales"));
    const QString shortStay = stay(r101, company, at(12, 16), at(12, 17));
    openPage();
    signIn();
    waitForTiles(1);
    PlanningTimeline *timeline = page->timeline();
    const QRect tile = timeline->tileRect(indexOf(shortStay));
    EXPECT_EQ(timeline->toolTipAt(tile.center()),
              QStringLiteral("Société Camerounaise des Hydrocarbures Internationales"));
    EXPECT_EQ(timeline->toolTipAt(QPoint(20, tile.center().y())), QStringLiteral("101 · Double"));
    // Past the tile, on empty grid, there is no tooltip.
    EXPECT_EQ(timeline->toolTipAt(QPoint(tile.right() + 200, tile.center().y())), QString());
}

TEST_F(PlanningTest, choosingAFromDateLoadsWholeDaysFromThenAndShowsItsMonth)
{
    // Across the end of November: drawn from the first of December in December's view.
    const QString across = stay(r101, awa, at(11, 28), at(12, 2, 12));
    const QString november = stay(r102, binta, at(11, 10), at(11, 12));
    const QString later = stay(r102, awa, at(12, 20), at(12, 22));
    openPage();
    signIn();
    waitForTiles(1);

    std::optional<QDate> marked;
    QDate first, last;
    // The picker records what it was offered and returns 10 November.
    page->header()->setDatePicker([&](QWidget *, std::optional<QDate> current, QDate from, QDate to) {
        marked = current;
        first = from;
        last = to;
        return std::optional<QDate>(QDate(2026, 11, 10));
    });
    page->header()->pickFrom();
    EXPECT_EQ(first, QDate(2000, 1, 1));
    EXPECT_EQ(last, QDate(2027, 12, 16));
    EXPECT_FALSE(marked);
    EXPECT_EQ(page->period().from, at(11, 10)) << "the picked day at noon";
    EXPECT_EQ(page->period().to, std::nullopt);
    // The period starts at noon, but the load starts at midnight, so earlier arrivals that day are
    // included.
    EXPECT_EQ(page->loadedPeriod().from, at(11, 10, 0)) << "the whole day is loaded";
    EXPECT_EQ(page->header()->fromField()->text(), u"November 10, 2026"_s);
    EXPECT_EQ(page->timeline()->month(), QDate(2026, 11, 1));
    waitForTiles(2); // November's view: the stay of 10 November and the one across the month end
    EXPECT_TRUE(tiledIds().contains(november) && tiledIds().contains(across));

    page->header()->nextButton()->click();
    EXPECT_EQ(page->timeline()->month(), QDate(2027, 1, 1)) << "a month after the header's own date";
    page->header()->todayButton()->click();
    waitForTiles(2); // December: the stay across the month end and the later one
    EXPECT_TRUE(tiledIds().contains(across) && tiledIds().contains(later));
    const QRect rect = page->timeline()->tileRect(indexOf(across));
    const int gridLeft = PlanningTimeline::roomColumnWidth - page->timeline()->horizontalScrollBar()->value();
    // The stay from 28 November to noon on 2 December is clipped at the grid's left edge: all of 1
    // December plus half of 2 December, 1.5 day widths.
    EXPECT_EQ(rect.left(), gridLeft);
    EXPECT_EQ(rect.width(), PlanningTimeline::dayWidth * 3 / 2);

    // A cancelled pick clears From: every arrival up to the To date is loaded.
    page->header()->setDatePicker([&](QWidget *, std::optional<QDate> current, QDate, QDate) {
        marked = current;
        return std::optional<QDate>();
    });
    page->header()->pickFrom();
    EXPECT_EQ(marked, QDate(2026, 11, 10)) << "the current From date is marked";
    // Cancelling resets the whole period, not only From.
    EXPECT_EQ(page->period(), Period{});
    EXPECT_TRUE(page->header()->fromField()->text().isEmpty());
    EXPECT_EQ(page->timeline()->month(), QDate(2026, 12, 1)) << "the displayed month stays";
}

TEST_F(PlanningTest, theToDateLoadsArrivalsUntilTheEndOfItsDay)
{
    const QString evening = stay(r101, awa, at(12, 20, 18), at(12, 21, 10));
    stay(r102, binta, at(12, 21, 9), at(12, 22));
    openPage();
    signIn();
    waitForTiles(2);
    page->header()->setDatePicker([](QWidget *, std::optional<QDate>, QDate, QDate) {
        return std::optional<QDate>(QDate(2026, 12, 20));
    });
    page->header()->pickTo();
    // The To period is set at noon, but arrivals are loaded to the end of that day: 18:00 on the
    // 20th stays, while 09:00 on the 21st goes.
    EXPECT_EQ(page->period().to, at(12, 20));
    waitForTiles(1);
    EXPECT_EQ(tiledIds(), QStringList{evening}) << "an arrival at 18:00 on the To day is kept";
}

TEST_F(PlanningTest, navigationMovesByWholeMonthsSoNoMonthIsSkipped)
{
    // On 31 January, stepping by day-of-month would hit 31 February. Month steps land on the 1st,
    // so February and March both appear.
    clock.set(QDateTime(QDate(2027, 1, 31), QTime(9, 0)));
    openPage();
    PlanningHeader *header = page->header();
    const struct
    {
        QAbstractButton *button;
        QDate month;
    } steps[] = {{header->nextButton(), QDate(2027, 2, 1)},
                 {header->nextButton(), QDate(2027, 3, 1)},
                 {header->todayButton(), QDate(2027, 1, 1)},
                 {header->previousButton(), QDate(2026, 12, 1)},
                 {header->previousButton(), QDate(2026, 11, 1)}};
    for (const auto &step : steps) {
        step.button->click();
        EXPECT_EQ(page->timeline()->month(), step.month);
    }
}

TEST_F(PlanningTest, theHeaderTextsFollowTheLanguage)
{
    // French is set before the page opens, so the header builds its labels in French.
    AppLocalizations::setCurrent(french);
    openPage();
    page->header()->setDatePicker([](QWidget *, std::optional<QDate>, QDate, QDate) {
        return std::optional<QDate>(QDate(2026, 12, 20));
    });
    page->header()->pickFrom();
    EXPECT_EQ(page->header()->fromField()->text(), u"20 décembre 2026"_s);
    EXPECT_EQ(page->header()->todayButton()->text(), u"Aujourd'hui"_s);
    QStringList labels;
    for (const QLabel *label : page->header()->findChildren<QLabel *>())
        labels.append(label->text());
    for (const QString &text : {u"Du"_s, u"Au"_s, u"En attente"_s, u"Avancé"_s, u"Confirmé"_s})
        EXPECT_TRUE(labels.contains(text)) << text.toStdString();
}

// A calendar day is written in each pattern of a date, in both languages, as its start is.
TEST_F(PlanningTest, aCalendarDayIsWrittenAsTheStartOfItsDay)
{
    const DatePattern patterns[] = {DatePattern::longDate,   DatePattern::longWeekdayDate,
                                    DatePattern::shortDate,  DatePattern::dayMonth,
                                    DatePattern::monthTitle, DatePattern::shortWeekday};
    for (const AppLocalizations *loc : {&english, &french}) {
        for (const QDate day : {QDate(2026, 12, 1), QDate(2027, 3, 28), QDate(2027, 10, 31)}) {
            for (const DatePattern pattern : patterns) {
                // The same date formatted as a QDate and as its start of day must give the same
                // string.
                EXPECT_EQ(formatDate(day, pattern, *loc), formatDate(day.startOfDay(), pattern, *loc))
                    << day.toString(Qt::ISODate).toStdString() << " " << int(pattern);
            }
        }
        // An invalid date formats to an empty string.
        EXPECT_TRUE(formatDate(QDate(), DatePattern::longDate, *loc).isEmpty());
    }
}

// The month's stays, thousands in a large hotel, are held once: the calendar shows the list its
// watch gave, laid out and tapped without a copy of it.
TEST(PlanningTimelineTest, theStaysShownAreTheListGivenNotACopyOfIt)
{
    PlanningTimeline timeline;
    timeline.resize(900, 400);
    timeline.setMonth(QDate(2026, 12, 1));
    const QList<ReservationModel> given{ReservationModel{
        .id = u"stay"_s,
        .checkIn = QDateTime(QDate(2026, 12, 2), QTime(12, 0)),
        .checkOut = QDateTime(QDate(2026, 12, 4), QTime(12, 0)),
        .roomId = u"room"_s,
        .client = ClientModel{.name = u"Awa Diop"_s},
    }};
    // The row has no room model, only an id.
    timeline.setContent({PlanningTimeline::RoomRow{.roomId = u"room"_s, .room = std::nullopt}}, given);
    timeline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
    ASSERT_EQ(timeline.tiledReservations().size(), 1);
    QStringList tapped;
    QObject::connect(&timeline, &PlanningTimeline::reservationTapped,
                     [&tapped](const ReservationModel &stay) { tapped.append(stay.id.value_or(QString())); });
    const QRect tile = timeline.tileRect(0);
    ASSERT_TRUE(timeline.viewport()->rect().contains(tile.center()));
    QTest::mouseClick(timeline.viewport(), Qt::LeftButton, {}, tile.center());

    EXPECT_EQ(tapped, QStringList{u"stay"_s});
    // Equal constData shows the timeline shares the given list's implicitly shared buffer instead
    // of copying it.
    EXPECT_EQ(timeline.reservations().constData(), given.constData());
}

} // namespace
