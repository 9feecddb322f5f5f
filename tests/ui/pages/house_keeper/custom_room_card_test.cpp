/*
 * Exercises a housekeeping board's room cards: their texts and status colour in both locales, the
 * status dropdown and the cleaner dropdown of assign mode. They also check what each choice
 * stores. Several tests write to the database behind the board's back, or set the saving-task
 * provider, to show that a change acts on the stored room and that a busy card takes no second
 * choice. Choosing the value a card already shows writes nothing. Fixture helpers seed rooms and
 * staff, click or pick card actions, and read toasts and stored rows.
 */
#include "data/models/task_model.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/progress_card.h"
#include "state/providers/task_provider.h"
#include "base/ui_data.h"
#include "house_keeper_fixture.h"

#include <QImage>
#include <QPointer>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

using RoomCard = test::HouseKeepingTest;

// The board is shown again for each locale, so the texts are built afresh in that language while
// the colour stays the same.
TEST_F(RoomCard, showsTheRoomInTheColourOfItsStatusInBothLanguages)
{
    const struct
    {
        const AppLocalizations *loc;
        QString status, floor, occupancy;
    } cases[] = {
        {&english, u"Dirty"_s, u"Floor: 1"_s, u"Available"_s},
        {&french, u"Sale"_s, u"Étage: 1"_s, u"Disponible"_s},
    };
    room(u"101"_s, 1, HKStatus::dirty);
    for (const auto &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        showBoard();
        const std::optional<CustomRoomCard> dirty = card(u"101"_s);
        ASSERT_TRUE(dirty);
        EXPECT_EQ(dirty->numberText(), u"No 101"_s);
        EXPECT_EQ(dirty->statusText(), c.status);
        EXPECT_EQ(dirty->floorText(), c.floor);
        EXPECT_EQ(dirty->occupancyText(), c.occupancy);
        EXPECT_EQ(dirty->typeText(), u"Double"_s);
        EXPECT_EQ(dirty->statusColor(), QColor(0xFF, 0x57, 0x4E));
        EXPECT_FALSE(dirty->isAssignMode());
        // The card is painted in its status colour: its border, and its status dropdown's fill.
        QImage image(m_page->grid()->view()->viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        m_page->grid()->view()->viewport()->render(&image);
        const QRect box = dirty->actionRect(CustomRoomCard::statusAction);
        // Sampled 4 pixels inside the status box's left edge, which lies in its fill, and on the
        // card's top edge, which lies on its border.
        EXPECT_EQ(image.pixelColor(box.left() + 4, box.center().y()), QColor(0xFF, 0x57, 0x4E));
        EXPECT_EQ(image.pixelColor(dirty->rect().center().x(), dirty->rect().top()),
                  QColor(0xFF, 0x57, 0x4E));
        // Its dropdown offers the six statuses, the room's checked.
        ASSERT_TRUE(clickCard(u"101"_s, CustomRoomCard::statusAction));
        // One entry per status, and the room's current status is marked with a trailing "*".
        EXPECT_EQ(menuTexts().size(), 6);
        EXPECT_TRUE(menuTexts().contains(c.status + u"*"_s));
        m_page->openMenu()->close();
    }
}

TEST_F(RoomCard, aRoomWithoutTypeShowsAnEmptyTypeLine)
{
    // Built directly from a model with no type, outside any board; floor 0 still yields "Floor: 0"
    // rather than an empty line.
    const CustomRoomCard lone(
        RoomModel{.id = u"r-x"_s, .number = u"7"_s, .floor = 0, .hkStatus = HKStatus::maintenance},
        QRect(0, 0, 200, CustomRoomCard::height), QFont());
    EXPECT_TRUE(lone.typeText().isEmpty());
    EXPECT_EQ(lone.statusText(), u"Maintenance"_s);
    EXPECT_EQ(lone.floorText(), u"Floor: 0"_s);
}

TEST_F(RoomCard, choosingAStatusStoresItAndTheBoardRecolours)
{
    const QString id = room(u"101"_s, 1, HKStatus::dirty, OccupancyStatus::occupied);
    room(u"102"_s, 1, HKStatus::clean);
    showBoard();
    // One of the two rooms is clean, so 1 of 2 is ready before the change.
    EXPECT_EQ(m_page->progressCard()->readyText(), u"1/2 Rooms ready"_s);

    // The menu index is the status's enum value, so int(HKStatus::clean) picks "Clean".
    pick(u"101"_s, CustomRoomCard::statusAction, int(HKStatus::clean));
    ASSERT_TRUE(waitForToast(u"Update successful"_s));
    settle();
    const std::optional<Room> stored = storedRoom(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->hkStatus, HKStatus::clean);
    // Only the housekeeping status changes; the occupancy and number are kept, and synced false
    // marks the row for sending.
    EXPECT_EQ(stored->occStatus, OccupancyStatus::occupied);
    EXPECT_EQ(stored->number, u"101"_s);
    EXPECT_FALSE(stored->synced);
    ASSERT_TRUE(
        test::spinUntil([&] { return card(u"101"_s) && card(u"101"_s)->status() == HKStatus::clean; }));
    EXPECT_EQ(card(u"101"_s)->statusColor(), QColor(0x0B, 0xA9, 0x00));
    // With both rooms clean the progress card reaches 2/2, shown as "100 %".
    ASSERT_TRUE(test::spinUntil([&] { return m_page->progressCard()->readyText() == u"2/2 Rooms ready"_s; }));
    EXPECT_EQ(m_page->progressCard()->percentText(), u"100 %"_s);
}

// The board can show an older copy of a room than the one stored: another screen checked a guest
// in, or the room was deleted, and the board has not read its list again yet. The status change
// acts on the stored room; while it runs the card's dropdown takes no other choice.
TEST_F(RoomCard, aStatusChangeActsOnTheStoredRoomAndNeverOnAStaleOrDeletedCopy)
{
    const QString id = room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    // Written behind the board's back: its list is not told.
    const auto behindTheBoard = [](const QString &roomId, RoomsCompanion change) {
        // A separate connection to the same database file writes the row, so the board's providers
        // are not told and its card stays stale.
        auto file = sql::Connection::open(db().filePath());
        update(*file, change, col(&Room::id).eq(roomId));
    };
    behindTheBoard(id, RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)});
    ASSERT_TRUE(clickCard(u"101"_s, CustomRoomCard::statusAction));
    // The card still shows the room as available; triggering the "Cleaning" entry tests what is
    // written against the stored, occupied row.
    m_page->openMenu()->actions().at(int(HKStatus::cleaning))->trigger();
    m_page->openMenu()->close();
    // No second choice while the first is being stored.
    EXPECT_TRUE(card(u"101"_s)->look().statusBusy);
    // While the write runs the card is busy and its status box has an empty rect, so no click can
    // reach it.
    EXPECT_TRUE(card(u"101"_s)->actionRect(CustomRoomCard::statusAction).isEmpty());
    ASSERT_TRUE(waitForToast(u"Update successful"_s));
    EXPECT_EQ(storedRoom(id)->hkStatus, HKStatus::cleaning);
    // The stored occupancy survives the write, so the update is built from the stored row and not
    // from the card's older copy.
    EXPECT_EQ(storedRoom(id)->occStatus, OccupancyStatus::occupied);
    ASSERT_TRUE(test::spinUntil([&] { return card(u"101"_s) && !card(u"101"_s)->look().statusBusy; }));

    RoomsCompanion gone;
    // A soft delete: a deletedAt at the fixed clock's now, while the card is still on the board.
    gone.deletedAt = Value(std::optional<QDateTime>(clock.now()));
    behindTheBoard(id, gone);
    clearToasts();
    pick(u"101"_s, CustomRoomCard::statusAction, int(HKStatus::clean));
    ASSERT_TRUE(waitForToast(u"This room no longer exists"_s));
    // The deleted room is refused with a toast, and its stored status stays "Cleaning".
    EXPECT_EQ(storedRoom(id)->hkStatus, HKStatus::cleaning);

    // The same holds for a cleaning task on the deleted room.
    clearToasts();
    m_page->toggleAssignMode();
    // Polled, because the housewife list may load after assign mode starts; one entry means Fatou
    // is offered.
    ASSERT_TRUE(test::spinUntil(
        [&] { return clickCard(u"101"_s, CustomRoomCard::cleanerAction) && menuTexts().size() == 1; }));
    m_page->openMenu()->close();
    clearToasts();
    pick(u"101"_s, CustomRoomCard::cleanerAction, 0);
    ASSERT_TRUE(waitForToast(u"This room no longer exists"_s));
    EXPECT_TRUE(storedTasks().isEmpty());
}

TEST_F(RoomCard, aCleanerChosenInAssignModeGetsOneCleaningTaskForTheRoom)
{
    const struct
    {
        const AppLocalizations *loc;
        QString label, toast;
    } cases[] = {
        {&english, u"Room cleaning"_s, u"Task added"_s},
        {&french, u"Nettoyage de chambre"_s, u"Tâche ajoutée"_s},
    };
    const QString id = room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Reception Rita"_s, UserRole::reception);
    const QString cleaner = staff(u"Fatou"_s, UserRole::housewife);
    for (const auto &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        showBoard();
        m_page->toggleAssignMode();
        ASSERT_TRUE(clickCard(u"101"_s, CustomRoomCard::cleanerAction));
        // Reception Rita is left out, because only housewives are offered as cleaners.
        EXPECT_EQ(menuTexts(), QStringList({u"Fatou"_s})) << "no choice made, housewives only";
        m_page->openMenu()->close();

        // Counted before each pick, because tasks made in the first locale are still stored during
        // the second.
        const qsizetype before = storedTasks().size();
        pick(u"101"_s, CustomRoomCard::cleanerAction, 0);
        // The card shows the chosen cleaner at once, before the save's toast arrives.
        EXPECT_EQ(card(u"101"_s)->checkText(), u"Fatou"_s);
        ASSERT_TRUE(waitForToast(c.toast));
        const QList<Task> tasks = storedTasks();
        ASSERT_EQ(tasks.size(), before + 1);
        const Task &task = tasks.back();
        EXPECT_EQ(task.label, c.label);
        EXPECT_EQ(task.description, c.label);
        EXPECT_EQ(task.priority, TaskPriority::low);
        EXPECT_EQ(task.status, TaskStatus::todo);
        // With the fixed clock, the task falls due at the clock's current time.
        EXPECT_EQ(task.dueDate, clock.now());
        EXPECT_EQ(task.roomId, id);
        EXPECT_EQ(task.assigneeId, cleaner);
        EXPECT_EQ(task.assignerId, awaId);
        EXPECT_TRUE(task.reference.startsWith(u"TSK-"_s));
        // Assigning a cleaner creates a task only; the room stays dirty.
        EXPECT_EQ(storedRoom(id)->hkStatus, HKStatus::dirty);
    }
}

TEST_F(RoomCard, noSecondCleaningTaskStartsWhileOneIsBeingSaved)
{
    room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    m_page->toggleAssignMode();
    ASSERT_TRUE(test::spinUntil(
        [&] { return clickCard(u"101"_s, CustomRoomCard::cleanerAction) && menuTexts().size() == 1; }));
    // QPointer tracks whether the menu opened before the busy state still exists.
    QPointer<QMenu> open = m_page->openMenu();

    appContainer().set(savingTaskProvider, true);
    test::drainEvents();
    EXPECT_TRUE(card(u"101"_s)->look().cleanerBusy);
    // While a task is being saved the cleaner action cannot be clicked, so no menu opens.
    EXPECT_FALSE(clickCard(u"101"_s, CustomRoomCard::cleanerAction));
    // A choice that reaches the board anyway (a menu opened before) adds nothing.
    ASSERT_TRUE(open);
    open->actions().at(0)->trigger();
    test::drainEvents();
    appContainer().set(savingTaskProvider, false);
    test::drainEvents();
    EXPECT_TRUE(storedTasks().isEmpty());
    EXPECT_TRUE(toastMessages().isEmpty());
    EXPECT_FALSE(card(u"101"_s)->look().cleanerBusy);
    // No cleaner is kept on the card after the ignored choice, so the same choice can be made
    // again once saving ends.
    EXPECT_FALSE(card(u"101"_s)->look().cleaner) << "the choice can be made again";
}

TEST_F(RoomCard, choosingTheStatusOrTheCleanerTheCardShowsWritesNothing)
{
    const QString id = room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    // Counts all rows in the activities table, to see how many entries the choices log.
    const auto entries = [] {
        return run(
            [](sql::Connection &c) { return c.selectValue(u"SELECT COUNT(*) FROM activities"_s).toInt64(); });
    };
    const qint64 before = entries();
    const QDateTime changed = storedRoom(id)->updatedAt;
    // Picking the status the room already has writes nothing: updatedAt is unchanged and the room
    // stays synced.
    pick(u"101"_s, CustomRoomCard::statusAction, int(HKStatus::dirty));
    test::drainEvents();
    EXPECT_FALSE(card(u"101"_s)->look().statusBusy);
    EXPECT_EQ(storedRoom(id)->updatedAt, changed);
    EXPECT_TRUE(storedRoom(id)->synced) << "the room is not sent again";
    EXPECT_TRUE(toastMessages().isEmpty());

    m_page->toggleAssignMode();
    ASSERT_TRUE(test::spinUntil(
        [&] { return clickCard(u"101"_s, CustomRoomCard::cleanerAction) && menuTexts().size() == 1; }));
    m_page->openMenu()->close();
    pick(u"101"_s, CustomRoomCard::cleanerAction, 0);
    ASSERT_TRUE(waitForToast(u"Task added"_s));
    clearToasts();
    // Choosing the same cleaner again adds no second task and shows no toast.
    pick(u"101"_s, CustomRoomCard::cleanerAction, 0);
    test::drainEvents();
    EXPECT_EQ(storedTasks().size(), 1);
    EXPECT_TRUE(toastMessages().isEmpty());
    // Only the first cleaner choice is logged; the unchanged status logs nothing.
    EXPECT_EQ(entries(), before + 1) << "one task_created, no room_updated";
}

TEST_F(RoomCard, withoutHousewivesTheCleanerDropdownOpensNoMenu)
{
    room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Reception Rita"_s, UserRole::reception);
    showBoard();
    m_page->toggleAssignMode();
    test::drainEvents();
    // With only a receptionist on the team, the cleaner box reads "No cleaner" and clicking it
    // opens no menu.
    EXPECT_EQ(card(u"101"_s)->checkText(), u"No cleaner"_s);
    ASSERT_TRUE(clickCard(u"101"_s, CustomRoomCard::cleanerAction));
    EXPECT_EQ(m_page->openMenu(), nullptr);
}

} // namespace
