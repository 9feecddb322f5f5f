#pragma once

// The housekeeping board on its own in a 1366 x 768 window, over a real database in a temporary
// folder: Awa (signed in, hotel "h1"), a room type, rooms and housewives written as the
// synchronisation would leave them, a clock standing on 1 July 2026 at 09:00, and the toast overlay.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "ui/common/toasts.h"
#include "ui/pages/house_keeper/custom_room_card.h"
#include "ui/pages/house_keeper/house_keeper_page.h"
#include "platform/clock.h"
#include "support/async_test.h"
#include "support/record_clicks.h"

#include "../screens_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QVBoxLayout>

namespace quelmo::test {

class HouseKeepingTest : public ScreensTest
{
protected:
    template<class F>
    static auto run(F job)
    {
        return await(db().run(std::move(job)));
    }

    void SetUp() override
    {
        ScreensTest::SetUp();
        const QString group = run([](sql::Connection &c) {
            return insert(c, GroupsCompanion{.name = Value(QStringLiteral("Groupe Awa"))});
        });
        run([group](sql::Connection &c) {
            HotelsCompanion hotel{.name = Value(QStringLiteral("Hôtel du Lac")),
                                  .type = Value(HotelType::hotel),
                                  .groupId = Value(group)};
            hotel.id = Value(QStringLiteral("h1"));
            return insert(c, hotel);
        });
        const QString category = run([](sql::Connection &c) {
            return insert(c, RoomCategoriesCompanion{.label = Value(QStringLiteral("Chambres"))});
        });
        m_type = run([category](sql::Connection &c) {
            return insert(c, RoomTypesCompanion{.label = Value(QStringLiteral("Double")),
                                                .categoryId = Value(category)});
        });
        signIn();
    }

    void TearDown() override
    {
        m_page = nullptr;
        ScreensTest::TearDown();
    }

    // A stored room of the hotel, of the type "Double".
    QString room(const QString &number, qint64 floor, HKStatus status,
                 OccupancyStatus occupancy = OccupancyStatus::available) const
    {
        const QString type = m_type;
        return run([=](sql::Connection &c) {
            return insert(c, RoomsCompanion{.synced = Value(true),
                                            .number = Value(number),
                                            .price = Value(20000.0),
                                            .capacity = Value(2),
                                            .floor = Value(floor),
                                            .hkStatus = Value(status),
                                            .occStatus = Value(occupancy),
                                            .typeId = Value(type),
                                            .hotelId = Value(QStringLiteral("h1"))});
        });
    }

    static QString staff(const QString &name, UserRole role)
    {
        return run([=](sql::Connection &c) {
            return insert(c, UsersCompanion{.synced = Value(true),
                                            .name = Value(name),
                                            .role = Value(role),
                                            .email = Value(name.toLower() + QStringLiteral("@hotel.test")),
                                            .password = Value(QStringLiteral("$2a$04$unused")),
                                            .isActive = Value(true),
                                            .hotelId = Value(QStringLiteral("h1"))});
        });
    }

    static std::optional<Room> storedRoom(const QString &id)
    {
        return run([id](sql::Connection &c) {
            return readRecord(c, RoomsTable(), RoomsTable().select().where(col(&Room::id).eq(id)).build());
        });
    }

    static QList<Task> storedTasks()
    {
        return run([](sql::Connection &c) { return readRecords(c, TasksTable(), sql::Expr()); });
    }

    // Shows a new board and waits for its grid.
    HouseKeeperPage *showBoard()
    {
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        auto *layout = new QVBoxLayout(window.get());
        m_page = new HouseKeeperPage;
        layout->addWidget(m_page);
        installToastOverlay(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return m_page;
    }

    void settle()
    {
        drainEvents();
        EXPECT_TRUE(spinUntil([this] { return !m_page->isShowingLoading(); }));
        drainEvents();
    }

    // The row of the room of that number on the board, or -1.
    int rowOf(const QString &number) const
    {
        const QList<CustomRoomCard> cards = m_page->cards();
        for (int row = 0; row < cards.size(); ++row)
            if (cards[row].room().number == number)
                return row;
        return -1;
    }

    std::optional<CustomRoomCard> card(const QString &number) const
    {
        const int row = rowOf(number);
        return row < 0 ? std::nullopt : m_page->grid()->card(row);
    }

    QStringList shownNumbers() const
    {
        QStringList numbers;
        for (const CustomRoomCard &card : m_page->cards())
            numbers.append(card.room().number.value_or(QString()));
        return numbers;
    }

    // A press on a card's action (CustomRoomCard::statusAction, cleanerAction, problemAction), as
    // a user makes it; false when the card shows no such action.
    bool clickCard(const QString &number, const QString &action) const
    {
        return clickAction(m_page->grid()->view(), rowOf(number), action);
    }

    // The texts of the menu a dropdown opened, the checked one marked "*".
    QStringList menuTexts() const
    {
        QStringList texts;
        if (QMenu *menu = m_page->openMenu())
            for (const QAction *action : menu->actions())
                texts.append(action->text() + (action->isChecked() ? QStringLiteral("*") : QString()));
        return texts;
    }

    // Opens a card's dropdown and picks its entry at `index`, as a user does.
    void pick(const QString &number, const QString &action, int index) const
    {
        ASSERT_TRUE(clickCard(number, action));
        QMenu *menu = m_page->openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        ASSERT_LT(index, menu->actions().size());
        menu->actions().at(index)->trigger();
        menu->close();
        drainEvents();
    }

    // A choice made in a dropdown, as its list reports it.
    static void choose(QComboBox *box, int index)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled());
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    void clearToasts()
    {
        if (auto *overlay = toastOverlay())
            overlay->dismissAll();
        EXPECT_TRUE(spinUntil([this] { return toastMessages().isEmpty(); }));
    }

    bool waitForToast(const QString &message)
    {
        return spinUntil([&] { return toastMessages().contains(message); });
    }

    ManualClock clock{QDateTime(QDate(2026, 7, 1), QTime(9, 0))};
    ScopedClockOverride clockOverride{clock};
    QString m_type;
    HouseKeeperPage *m_page = nullptr;
};

} // namespace quelmo::test
