#include "data/models/task_model.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/progress_card.h"
#include "state/providers/task_provider.h"
#include "base/ui_data.h"
#include "house_keeper_fixture.h"

#include <QAbstractButton>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

using RoomCard = test::HouseKeepingTest;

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
        CustomRoomCard *dirty = card(u"101"_s);
        ASSERT_NE(dirty, nullptr);
        EXPECT_EQ(dirty->numberText(), u"No 101"_s);
        EXPECT_EQ(dirty->statusText(), c.status);
        EXPECT_EQ(dirty->floorText(), c.floor);
        EXPECT_EQ(dirty->occupancyText(), c.occupancy);
        EXPECT_EQ(dirty->typeText(), u"Double"_s);
        EXPECT_EQ(dirty->statusColor(), QColor(0xFF, 0x57, 0x4E));
        EXPECT_EQ(dirty->borderColor(), QColor(0xFF, 0x57, 0x4E));
        EXPECT_EQ(dirty->statusBox()->fill(), QColor(0xFF, 0x57, 0x4E));
        EXPECT_EQ(dirty->statusBox()->currentText(), c.status);
        EXPECT_EQ(dirty->statusBox()->count(), 6);
        EXPECT_FALSE(dirty->isAssignMode());
    }
}

TEST_F(RoomCard, aRoomWithoutTypeShowsAnEmptyTypeLine)
{
    const CustomRoomCard lone(
        RoomModel{.id = u"r-x"_s, .number = u"7"_s, .floor = 0, .hkStatus = HKStatus::maintenance});
    EXPECT_TRUE(lone.typeText().isEmpty());
    EXPECT_EQ(lone.statusText(), u"Maintenance"_s);
    EXPECT_EQ(lone.floorText(), u"Floor: 0"_s);
}

TEST_F(RoomCard, choosingAStatusStoresItAndTheBoardRecolours)
{
    const QString id = room(u"101"_s, 1, HKStatus::dirty, OccupancyStatus::occupied);
    room(u"102"_s, 1, HKStatus::clean);
    showBoard();
    EXPECT_EQ(m_page->progressCard()->readyText(), u"1/2 Rooms ready"_s);

    choose(card(u"101"_s)->statusBox(), int(HKStatus::clean));
    ASSERT_TRUE(waitForToast(u"Update successful"_s));
    settle();
    const std::optional<Room> stored = storedRoom(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->hkStatus, HKStatus::clean);
    EXPECT_EQ(stored->occStatus, OccupancyStatus::occupied);
    EXPECT_EQ(stored->number, u"101"_s);
    EXPECT_FALSE(stored->synced);
    ASSERT_TRUE(
        test::spinUntil([&] { return card(u"101"_s) && card(u"101"_s)->status() == HKStatus::clean; }));
    EXPECT_EQ(card(u"101"_s)->statusColor(), QColor(0x0B, 0xA9, 0x00));
    ASSERT_TRUE(test::spinUntil([&] { return m_page->progressCard()->readyText() == u"2/2 Rooms ready"_s; }));
    EXPECT_EQ(m_page->progressCard()->percentText(), u"100 %"_s);
}

// A card can hold an older copy of its room than the one stored: another screen checked a guest
// in, or the room was deleted, and the board has not rebuilt yet. The status change acts on the
// stored room.
TEST_F(RoomCard, aStatusChangeActsOnTheStoredRoomAndNeverOnAStaleOrDeletedCopy)
{
    const QString id = room(u"101"_s, 1, HKStatus::dirty);
    showBoard();
    CustomRoomCard stale(card(u"101"_s)->room());
    stale.show();

    run([id](sql::Connection &c) {
        return update(c, RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)},
                      col(&Room::id).eq(id));
    });
    choose(stale.statusBox(), int(HKStatus::cleaning));
    // No second choice while the first is being stored.
    EXPECT_FALSE(stale.statusBox()->isEnabled());
    ASSERT_TRUE(waitForToast(u"Update successful"_s));
    EXPECT_EQ(storedRoom(id)->hkStatus, HKStatus::cleaning);
    EXPECT_EQ(storedRoom(id)->occStatus, OccupancyStatus::occupied);
    // The card that made the change takes choices again.
    EXPECT_TRUE(stale.statusBox()->isEnabled());

    const QDateTime deletedAt = clock.now();
    run([id, deletedAt](sql::Connection &c) {
        RoomsCompanion gone;
        gone.deletedAt = Value(std::optional<QDateTime>(deletedAt));
        return update(c, gone, col(&Room::id).eq(id));
    });
    clearToasts();
    choose(stale.statusBox(), int(HKStatus::clean));
    ASSERT_TRUE(waitForToast(u"This room no longer exists"_s));
    EXPECT_EQ(storedRoom(id)->hkStatus, HKStatus::cleaning);
    EXPECT_EQ(stale.statusBox()->currentIndex(), int(HKStatus::dirty));

    // The same holds for a cleaning task on the deleted room.
    const QString cleaner = staff(u"Fatou"_s, UserRole::housewife);
    stale.setAssignMode(true);
    ASSERT_TRUE(test::spinUntil([&] { return stale.cleanerBox()->count() == 1; }));
    clearToasts();
    choose(stale.cleanerBox(), 0);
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
        QComboBox *cleaners = card(u"101"_s)->cleanerBox();
        ASSERT_NE(cleaners, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return cleaners->count() == 1; }));
        EXPECT_EQ(cleaners->itemText(0), u"Fatou"_s);
        EXPECT_EQ(cleaners->currentIndex(), -1);

        const qsizetype before = storedTasks().size();
        choose(cleaners, 0);
        ASSERT_TRUE(waitForToast(c.toast));
        const QList<Task> tasks = storedTasks();
        ASSERT_EQ(tasks.size(), before + 1);
        const Task &task = tasks.back();
        EXPECT_EQ(task.label, c.label);
        EXPECT_EQ(task.description, c.label);
        EXPECT_EQ(task.priority, TaskPriority::low);
        EXPECT_EQ(task.status, TaskStatus::todo);
        EXPECT_EQ(task.dueDate, clock.now());
        EXPECT_EQ(task.roomId, id);
        EXPECT_EQ(task.assigneeId, cleaner);
        EXPECT_EQ(task.assignerId, awaId);
        EXPECT_TRUE(task.reference.startsWith(u"TSK-"_s));
        EXPECT_EQ(storedRoom(id)->hkStatus, HKStatus::dirty);
    }
}

TEST_F(RoomCard, noSecondCleaningTaskStartsWhileOneIsBeingSaved)
{
    room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    m_page->toggleAssignMode();
    QComboBox *cleaners = card(u"101"_s)->cleanerBox();
    ASSERT_TRUE(test::spinUntil([&] { return cleaners->count() == 1; }));

    appContainer().set(savingTaskProvider, true);
    EXPECT_FALSE(cleaners->isEnabled());
    // A choice that reaches the card anyway adds nothing.
    cleaners->setCurrentIndex(0);
    Q_EMIT cleaners->activated(0);
    test::drainEvents();
    appContainer().set(savingTaskProvider, false);
    test::drainEvents();
    EXPECT_TRUE(storedTasks().isEmpty());
    EXPECT_TRUE(toastMessages().isEmpty());
    EXPECT_TRUE(cleaners->isEnabled());
}

TEST_F(RoomCard, choosingTheStatusOrTheCleanerTheCardShowsWritesNothing)
{
    const QString id = room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    const auto entries = [] {
        return run(
            [](sql::Connection &c) { return c.selectValue(u"SELECT COUNT(*) FROM activities"_s).toInt64(); });
    };
    const qint64 before = entries();
    const QDateTime changed = storedRoom(id)->updatedAt;
    choose(card(u"101"_s)->statusBox(), int(HKStatus::dirty));
    test::drainEvents();
    EXPECT_TRUE(card(u"101"_s)->statusBox()->isEnabled());
    EXPECT_EQ(storedRoom(id)->updatedAt, changed);
    EXPECT_TRUE(storedRoom(id)->synced) << "the room is not sent again";
    EXPECT_TRUE(toastMessages().isEmpty());

    m_page->toggleAssignMode();
    QComboBox *cleaners = card(u"101"_s)->cleanerBox();
    ASSERT_TRUE(test::spinUntil([&] { return cleaners->count() == 1; }));
    choose(cleaners, 0);
    ASSERT_TRUE(waitForToast(u"Task added"_s));
    clearToasts();
    choose(cleaners, 0);
    test::drainEvents();
    EXPECT_EQ(storedTasks().size(), 1);
    EXPECT_TRUE(toastMessages().isEmpty());
    EXPECT_EQ(entries(), before + 1) << "one task_created, no room_updated";
}

TEST_F(RoomCard, withoutHousewivesTheCleanerDropdownIsEmpty)
{
    room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Reception Rita"_s, UserRole::reception);
    showBoard();
    m_page->toggleAssignMode();
    test::drainEvents();
    ASSERT_NE(card(u"101"_s)->cleanerBox(), nullptr);
    EXPECT_EQ(card(u"101"_s)->cleanerBox()->count(), 0);
}

} // namespace
