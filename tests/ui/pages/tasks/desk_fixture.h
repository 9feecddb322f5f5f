/*
 * Builds the front-desk test stand: SetUp goes offline, seeds a group with one hotel and room
 * type, adds rooms 101 and 102, a manager and a housekeeper, logs the manager in, then listens to
 * hotelProvider and spins until it holds a hotel, so every test starts with the hotel loaded. The
 * clock override is a member, in force from SetUp to the end of each test. TearDown drops the
 * listener before the base fixture tears down the container.
 */
#pragma once

// The front-desk screens over a real database in a fresh folder: one group with one hotel, two
// rooms, a manager (signed in offline) and a housekeeper, a clock standing on Sunday 1 March 2026
// at 09:00, and the application's theme and toast overlay (ScreensTest).

#include "data/dao/task_dao.h"
#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"
#include "platform/clock.h"
#include "support/builders.h"
#include "ui/pages/screens_fixture.h"

#include <QDateTime>

#include <vector>

namespace quelmo::test {

class DeskTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The login below then runs with connectivity off, against the seeded user rows and
        // staffPassword.
        connectivity.setOnline(false);
        const StockedHotel stocked =
            seedHotel({.groupName = QStringLiteral("Groupe Lac"), .method = QString()});
        group = stocked.group;
        hotel = stocked.hotel;
        roomType = stocked.roomType;
        room101 = room(QStringLiteral("101"));
        room102 = room(QStringLiteral("102"));
        manager =
            user(QStringLiteral("Moussa Diallo"), QStringLiteral("moussa@hotel.test"), UserRole::manager);
        housekeeper =
            user(QStringLiteral("Binta Sow"), QStringLiteral("binta@hotel.test"), UserRole::housekeeper);
        await(appContainer()
                  .notifier(authUserProvider)
                  ->login(QStringLiteral("moussa@hotel.test"), staffPassword()));
        // The empty listener keeps the provider watched for the fixture's life; the spin waits for
        // a loaded value that holds a hotel, not merely a loaded empty one.
        m_hotelWatch = appContainer().listen(hotelProvider, [](const auto &, const auto &) {});
        ASSERT_TRUE(spinUntil([] {
            const auto value = appContainer().read(hotelProvider);
            return value.hasValue() && value.value().has_value();
        }));
    }

    void TearDown() override
    {
        // Released before the base TearDown resets the container scope, while the container it
        // listens to still exists.
        m_hotelWatch = Subscription();
        ScreensTest::TearDown();
    }

    static QString staffPassword() { return test::staffPassword(); }

    QString room(const QString &number) const
    {
        return seed(RoomRow{.number = number, .typeId = roomType, .hotelId = hotel, .synced = false});
    }

    QString user(const QString &name, const QString &email, UserRole role) const
    {
        return seed(UserRow{.email = email, .hotelId = hotel, .name = name, .role = role});
    }

    // Every task sits on room 101, from the manager to the housekeeper; `day` picks the day of
    // March 2026 at midnight, so day 3 is due 2026-03-03 00:00, about two days after the clock's 1
    // March 09:00.
    void task(const QString &label, const QString &description, TaskPriority priority, int day)
    {
        TaskModel stored{.label = label,
                         .description = description,
                         .status = TaskStatus::todo,
                         .priority = priority,
                         .dueDate = QDateTime(QDate(2026, 3, day), QTime(0, 0)),
                         .roomId = room101,
                         .assigneeId = housekeeper,
                         .assignerId = manager};
        await(TaskDao::insertTask(stored, manager));
    }

    QList<TaskModel> storedTasks() const { return await(TaskDao::getTasksByHotelId(hotel)); }

    // Clicks as the pointer does (a BusyButton ignores it while busy).
    static void press(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Declared before useClock, which refers to it, so the clock is built first and outlives the
    // override.
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    ScopedClockOverride useClock{clock};
    QString group, hotel, roomType, room101, room102, manager, housekeeper;

private:
    Subscription m_hotelWatch;
};

} // namespace quelmo::test
