/*
 * Tests the reception room list: it shows only the rooms free over its period, each with its plain
 * price and a Book action, and ignores the search field. Booking opens the reservation form with a
 * fresh reservation holding only the chosen room, and leaving the form clears that room again. The
 * fixture's room, client and stay helpers create the stored data before list() builds the widget,
 * so every widget loads what each test set up.
 */
#include "ui/common/record_table.h"
#include "ui/pages/reception/reception_support.h"
#include "ui/pages/reception/room_list.h"
#include "state/providers/reservation_provider.h"
#include "reception_fixture.h"
#include "support/record_clicks.h"

#include <QLineEdit>

using namespace quelmo;

namespace {

class RoomListTest : public test::ReceptionTest
{
protected:
    RoomList *list()
    {
        // Waits for the first load to finish; EXPECT rather than ASSERT lets a timeout still hand
        // back the widget, so the test's own checks report the failure.
        auto *widget = put(new RoomList);
        EXPECT_TRUE(test::spinUntil([widget] { return !widget->isLoading(); }));
        return widget;
    }
};

TEST_F(RoomListTest, listsTheRoomsFreeTonightWithTheirPlainPrice)
{
    const QString free = room(QStringLiteral("12"));
    const QString taken = room(QStringLiteral("14"));
    // This stay lies inside the period asserted below yet removes room 14, so any overlap with the
    // period makes a room taken.
    stay(taken, client(QStringLiteral("CNI-1")), at(7, 1, 14), at(7, 2, 11));
    RoomList *widget = list();
    EXPECT_EQ(widget->period().from, at(7, 1, 12));
    EXPECT_EQ(widget->period().to, at(7, 2, 12));
    ASSERT_EQ(widget->rowCount(), 1);
    EXPECT_EQ(widget->rowTexts(0),
              (QStringList{QStringLiteral("12"), QStringLiteral("Double"), QStringLiteral("1"),
                           QStringLiteral("2"), QStringLiteral("20000 FCFA"), QStringLiteral("Book")}));
    // The search field changes nothing.
    QTest::keyClicks(widget->searchField(), QStringLiteral("14"));
    test::drainEvents();
    EXPECT_EQ(widget->rowCount(), 1);
    EXPECT_EQ(widget->rowTexts(0).value(0), QStringLiteral("12"));
    // The price text keeps a fractional part instead of rounding it away.
    EXPECT_EQ(fcfaText(15000.5), QStringLiteral("15000.5 FCFA"));
    // The free room's id is only needed for its creation; this keeps the compiler from warning
    // about it.
    Q_UNUSED(free);
}

TEST_F(RoomListTest, noFreeRoomShowsNoRowAndNoMessage)
{
    stay(room(QStringLiteral("12")), client(QStringLiteral("CNI-1")), at(6, 30, 14), at(7, 4, 11));
    RoomList *widget = list();
    EXPECT_EQ(widget->rowCount(), 0);
    // An empty result is not an error: the list shows no rows and no message.
    EXPECT_TRUE(widget->errorText().isEmpty());
}

TEST_F(RoomListTest, bookStartsTheFormWithTheRoomAndLeavingItResetsTheReservation)
{
    createAppRouter(QStringLiteral("/reception"));
    const QString id = room(QStringLiteral("12"));
    RoomList *widget = list();
    ASSERT_EQ(widget->rowCount(), 1);
    // The row itself has no action.
    ASSERT_TRUE(test::clickRow(widget->table()->view(), 0));
    EXPECT_EQ(appRouter().location(), QStringLiteral("/reception"));

    ASSERT_TRUE(test::clickAction(widget->table()->view(), 0, RoomList::bookAction));
    EXPECT_EQ(appRouter().location(), QStringLiteral("/reservation_form"));
    const ReservationModel entered = appContainer().read(newReservationProvider);
    EXPECT_EQ(entered.roomId, id);
    ASSERT_TRUE(entered.room.has_value());
    EXPECT_EQ(entered.room->number, QStringLiteral("12"));
    EXPECT_FALSE(entered.isCancelled);
    EXPECT_EQ(entered.discount, 0);
    // Booking seeds the room alone: no dates, client, reference or id carry over.
    EXPECT_FALSE(entered.checkIn || entered.client || entered.reference || entered.id);
    // A second press while the form shows stacks nothing.
    widget->book(storedRoom(id));
    EXPECT_EQ(appRouter().stackPaths(AppShells::app).count(QStringLiteral("/reservation_form")), 1);

    EXPECT_TRUE(appRouter().pop());
    // Lets the reset that follows leaving the form run before the provider is read.
    test::drainEvents();
    EXPECT_EQ(appContainer().read(newReservationProvider).roomId, std::nullopt);
    EXPECT_EQ(appContainer().read(newReservationProvider).room.has_value(), false);
}

} // namespace
