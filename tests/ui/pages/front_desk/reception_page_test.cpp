/*
 * Checks the ReceptionPage tiles (reservations, arrivals with a departures badge, urgencies, tasks
 * and available rooms) and the list each tile puts in the page body, on the fixture's clock.
 * page() builds the page and waits until every tile shows a value, and tap() clicks a tile and
 * drains events. The tests compare tile counts with inserted stays and tasks, and check that
 * counts follow data saved later and the day change that DayClock reports. They also check that
 * the page does not query again what the dashboard's providers already hold, and that each tile
 * changes only its own field of the shared reservation and task filters.
 */
#include "ui/pages/front_desk/reception_page.h"

#include "data/dao/task_dao.h"
#include "ui/common/stats_card.h"
#include "ui/pages/reception/room_list.h"
#include "ui/pages/tasks/task_list.h"
#include "platform/day_clock.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "../reception/reception_fixture.h"

using namespace quelmo;
using namespace Qt::StringLiterals;

#include <memory>
#include <mutex>

namespace {

class ReceptionPageTest : public test::ReceptionTest
{
protected:
    // Waits until no tile has an empty value; EXPECT rather than ASSERT lets the caller go on with
    // the page it returns even after a timeout.
    ReceptionPage *page()
    {
        auto *widget = put(new ReceptionPage);
        EXPECT_TRUE(test::spinUntil([widget] {
            for (int i = 0; i < ReceptionPage::tileCount; ++i)
                if (widget->tile(ReceptionPage::Tile(i))->valueText().isEmpty())
                    return false;
            return true;
        }));
        return widget;
    }

    // Drains events after the click so the tile's selection and the body's change have taken
    // effect before the caller checks them.
    static void tap(ReceptionPage *page, ReceptionPage::Tile tile)
    {
        QTest::mouseClick(page->tile(tile), Qt::LeftButton);
        test::drainEvents();
    }

    // Each task gets a room of its own, named "T-" plus the priority's number, so tasks of
    // different priorities never share a room. These rooms also count among the free rooms.
    void task(TaskPriority priority) const
    {
        TaskModel model =
            newTask(room(QStringLiteral("T-") + QString::number(int(priority))), TaskStatus::todo);
        model.priority = priority;
        test::await(TaskDao::insertTask(model, m_manager));
    }
};

// Wednesday 1 July 2026, 09:00: one guest arrives this afternoon, one left this morning, one comes
// next week; one urgent task and one that is not.
TEST_F(ReceptionPageTest, theTilesCountTheirListsAndTheFreeRoomsAreThoseOfTheFreeRoomList)
{
    const QString r12 = room(QStringLiteral("12"));
    const QString r14 = room(QStringLiteral("14"));
    const QString r16 = room(QStringLiteral("16"));
    // Room 14 arrives today and room 12 leaves today, giving one arrival and one departure for the
    // badge. Room 16 comes next week and counts only among the reservations.
    stay(r14, client(QStringLiteral("CNI-1")), at(7, 1, 14), at(7, 3, 11));
    stay(r12, client(QStringLiteral("CNI-2")), at(6, 28, 14), at(7, 1, 11));
    stay(r16, client(QStringLiteral("CNI-3")), at(7, 8, 14), at(7, 9, 11));
    task(TaskPriority::urgent);
    task(TaskPriority::low);

    ReceptionPage *widget = page();
    // Tile values are padded to two digits: three reservations read "03".
    EXPECT_EQ(widget->tile(ReceptionPage::reservations)->valueText(), QStringLiteral("03"));
    EXPECT_EQ(widget->tile(ReceptionPage::arrivals)->valueText(), QStringLiteral("01"));
    EXPECT_EQ(widget->tile(ReceptionPage::arrivals)->badgeText(), QStringLiteral("01"));
    EXPECT_EQ(widget->tile(ReceptionPage::urgencies)->valueText(), QStringLiteral("01"));
    EXPECT_EQ(widget->tile(ReceptionPage::tasks)->valueText(), QStringLiteral("02"));
    // Room 14 is taken from this afternoon: the free-room list leaves it out, and so does the
    // tile (the two task rooms and rooms 12 and 16 are free tonight).
    EXPECT_EQ(widget->tile(ReceptionPage::availableRooms)->valueText(), QStringLiteral("04"));
    // The free-room list that the tile opens must agree with the tile's count of 4 once it has
    // loaded.
    tap(widget, ReceptionPage::availableRooms);
    auto *rooms = qobject_cast<RoomList *>(widget->body());
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(test::spinUntil([rooms] { return !rooms->isLoading(); }));
    EXPECT_EQ(rooms->rowCount(), 4);

    // A reservation saved elsewhere arriving today raises both reservation figures by itself.
    stay(r16, client(QStringLiteral("CNI-4")), at(7, 1, 15), at(7, 2, 11));
    // Nothing is done on the page here; the arrivals tile must update from the new stay alone.
    EXPECT_TRUE(test::spinUntil(
        [widget] { return widget->tile(ReceptionPage::arrivals)->valueText() == QStringLiteral("02"); }));
    EXPECT_EQ(widget->tile(ReceptionPage::reservations)->valueText(), QStringLiteral("04"));
}

// Opened after the dashboard, whose cards keep today's stays and the room counts read, the day's
// tiles read nothing again: no count of today's stays, no list of free rooms.
TEST_F(ReceptionPageTest, afterTheDashboardTheDayTilesTakeWhatItHasRead)
{
    stay(room(QStringLiteral("14")), client(QStringLiteral("CNI-1")), at(7, 1, 14), at(7, 3, 11));
    room(QStringLiteral("12"));
    const state::Container &container = appContainer();
    // These subscriptions keep the day's arrivals, departures and room counts listened to, as the
    // dashboard's cards would; the callbacks do nothing.
    const auto settled = [](const auto &value) { return !value.isLoading(); };
    const Subscription arrivals = container.listen(dayStaysProvider(ReservationFilter{.checkin = today()}),
                                                   [](const auto &, const auto &) {});
    const Subscription departures = container.listen(dayStaysProvider(ReservationFilter{.checkout = today()}),
                                                     [](const auto &, const auto &) {});
    const Subscription rooms = container.listen(roomCountsProvider(RoomList::comingNight()),
                                                [](const auto &, const auto &) {});
    // The page is built only once all three providers hold a loaded value, so it has something to
    // reuse.
    ASSERT_TRUE(test::spinUntil([&] {
        return settled(container.read(dayStaysProvider(ReservationFilter{.checkin = today()}))) &&
               settled(container.read(dayStaysProvider(ReservationFilter{.checkout = today()}))) &&
               settled(container.read(roomCountsProvider(RoomList::comingNight())));
    }));

    // The trace callback runs inside a database job while the test reads the list on its own
    // thread, so the mutex guards both sides. The shared pointer keeps them alive for as long as
    // the callback is installed.
    auto traced = std::make_shared<std::pair<std::mutex, QStringList>>();
    test::job([traced](sql::Connection &c) {
        c.setTrace([traced](const QString &statement) {
            const std::lock_guard lock(traced->first);
            traced->second.append(statement);
        });
    });
    ReceptionPage *widget = page();
    // Tracing is removed right after the page is built, so only statements run while building it
    // are recorded.
    test::job([](sql::Connection &c) { c.setTrace({}); });
    EXPECT_EQ(widget->tile(ReceptionPage::arrivals)->valueText(), u"01"_s);
    EXPECT_EQ(widget->tile(ReceptionPage::availableRooms)->valueText(), u"01"_s);
    const std::lock_guard lock(traced->first);
    // Fails on any statement that looks like the count of the day's stays (a COUNT with BETWEEN)
    // or the free-room list's room select.
    for (const QString &statement : traced->second) {
        EXPECT_FALSE(statement.startsWith(u"SELECT COUNT(*)"_s) && statement.contains(u" BETWEEN "_s))
            << qPrintable(statement);
        EXPECT_FALSE(statement.startsWith(u"SELECT \"rooms\".\"id\" AS"_s)) << qPrintable(statement);
    }
}

// Left open across midnight, the page counts and lists the new day: arrivals, departures, the
// rooms free for the coming night, and the arrivals under their tile.
TEST_F(ReceptionPageTest, leftOpenAcrossMidnightTheTilesAndTheirListsFollowTheNewDay)
{
    const QString r12 = room(QStringLiteral("12"));
    const QString r14 = room(QStringLiteral("14"));
    const QString r16 = room(QStringLiteral("16"));
    stay(r14, client(QStringLiteral("CNI-1")), at(7, 1, 14), at(7, 2, 11)); // tonight
    stay(r16, client(QStringLiteral("CNI-2")), at(7, 2, 14), at(7, 4, 11)); // tomorrow night
    stay(r12, client(QStringLiteral("CNI-3")), at(7, 2, 15), at(7, 3, 11)); // tomorrow night
    // One minute before midnight, set through DayClock::check so the page starts on that day.
    clock.set(at(7, 1, 23).addSecs(59 * 60));
    DayClock::instance().check();

    ReceptionPage *widget = page();
    tap(widget, ReceptionPage::availableRooms);
    auto *rooms = qobject_cast<RoomList *>(widget->body());
    ASSERT_NE(rooms, nullptr);
    tap(widget, ReceptionPage::arrivals);
    // The arrivals value, the departures badge (empty string when there is none) and the free-room
    // count, read together.
    const auto figures = [widget] {
        return QStringList{widget->tile(ReceptionPage::arrivals)->valueText(),
                           widget->tile(ReceptionPage::arrivals)->badgeText().value_or(QString()),
                           widget->tile(ReceptionPage::availableRooms)->valueText()};
    };
    // Before midnight: one arrival (room 14) and no departure. Rooms 12 and 16 are free tonight,
    // since both arrive tomorrow.
    ASSERT_TRUE(test::spinUntil([&] {
        return figures() == QStringList{u"01"_s, u"00"_s, u"02"_s};
    })) << figures().join(u", ").toStdString();
    // The arrivals filter holds noon of the day, not its midnight.
    EXPECT_EQ(appContainer().read(widget->reservationFilter()).checkin, at(7, 1, 12));

    // One second past midnight, so the new day has begun: rooms 16 and 12 arrive and room 14
    // leaves, leaving room 14 the only room free for the coming night.
    clock.set(at(7, 2, 0).addSecs(1));
    DayClock::instance().check();
    EXPECT_TRUE(test::spinUntil([&] {
        return figures() == QStringList{u"02"_s, u"01"_s, u"01"_s};
    })) << figures().join(u", ").toStdString();
    EXPECT_EQ(appContainer().read(widget->reservationFilter()).checkin, at(7, 2, 12));
    // The free-room list already built moves to the new night, from noon to the next day's noon,
    // without being opened again.
    EXPECT_EQ(rooms->period(), (Period{.from = at(7, 2, 12), .to = at(7, 3, 12)}));
    ASSERT_TRUE(test::spinUntil([rooms] { return !rooms->isLoading() && rooms->rowCount() == 1; }));
    EXPECT_EQ(rooms->rowTexts(0).front(), u"14"_s);
}

TEST_F(ReceptionPageTest, tilesSelectTheirListAndChangeOnlyTheirFieldOfTheFilters)
{
    ReceptionPage *widget = page();
    EXPECT_TRUE(widget->tile(ReceptionPage::reservations)->isSelected());
    auto *reservations = qobject_cast<ReservationList *>(widget->body());
    ASSERT_NE(reservations, nullptr);

    // A filter with fields that no tile sets, so the checks below show which fields each tap
    // keeps.
    appContainer().set(widget->reservationFilter(), ReservationFilter{.checkout = at(7, 5, 12),
                                                                      .paymentStatus = PaymentStatus::pending,
                                                                      .ref = QStringLiteral("R-")});
    tap(widget, ReceptionPage::arrivals);
    EXPECT_TRUE(widget->tile(ReceptionPage::arrivals)->isSelected());
    EXPECT_FALSE(widget->tile(ReceptionPage::reservations)->isSelected());
    // The arrivals tile reuses the same ReservationList object and only sets checkin.
    EXPECT_EQ(widget->body(), reservations) << "the same list, with its state";
    ReservationFilter filter = appContainer().read(widget->reservationFilter());
    EXPECT_EQ(filter.checkin, at(7, 1, 12));
    EXPECT_EQ(filter.checkout, at(7, 5, 12));
    EXPECT_EQ(filter.paymentStatus, PaymentStatus::pending);

    tap(widget, ReceptionPage::reservations);
    filter = appContainer().read(widget->reservationFilter());
    // Going back to all reservations clears checkin again but keeps the text reference.
    EXPECT_EQ(filter.checkin, std::nullopt);
    EXPECT_EQ(filter.ref, QStringLiteral("R-"));

    appContainer().set(widget->taskFilter(), TaskFilter{.description = QStringLiteral("douche")});
    tap(widget, ReceptionPage::urgencies);
    auto *tasks = qobject_cast<TaskList *>(widget->body());
    ASSERT_NE(tasks, nullptr);
    // Urgencies adds the urgent priority on top of the typed description; tasks removes it again
    // within the same TaskList.
    EXPECT_EQ(appContainer().read(widget->taskFilter()),
              (TaskFilter{.description = QStringLiteral("douche"), .priority = TaskPriority::urgent}));
    tap(widget, ReceptionPage::tasks);
    EXPECT_EQ(widget->body(), tasks);
    EXPECT_EQ(appContainer().read(widget->taskFilter()), TaskFilter{.description = QStringLiteral("douche")});

    // The room list leaves the task filter alone, and the reservation list comes back as the same
    // object with its payment filter kept.
    tap(widget, ReceptionPage::availableRooms);
    EXPECT_NE(qobject_cast<RoomList *>(widget->body()), nullptr);
    EXPECT_EQ(appContainer().read(widget->taskFilter()), TaskFilter{.description = QStringLiteral("douche")});
    tap(widget, ReceptionPage::reservations);
    EXPECT_EQ(widget->body(), reservations);
    EXPECT_EQ(appContainer().read(widget->reservationFilter()).paymentStatus, PaymentStatus::pending);
}

} // namespace
