// A read that fails after it had data: the board, its room cards and the problem report show the
// failure as they should (a message, empty figures, empty lists), construct without throwing while
// it lasts, and show the data again at the next read that succeeds.

#include "ui/common/stats_card.h"
#include "ui/pages/house_keeper/progress_card.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/house_keeper/required_combo_box.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "state/providers/user_provider.h"
#include "house_keeper_fixture.h"

#include <QLabel>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Reads are broken by renaming a table the queries name, so they fail instead of returning no
// rows. Renaming keeps the rows, so a later rename back restores exactly the data the test stored.
class FailingReads : public test::HouseKeepingTest
{
protected:
    // The rooms' reads fail from now on: the room types they join are out of reach. A write to
    // the rooms makes every open list of rooms read again.
    static void failRoomReads()
    {
        run([](sql::Connection &c) {
            // Only valid while room_types still exists, so each call must be followed by
            // repairRoomReads before it is called again.
            c.executeOnce(u"ALTER TABLE room_types RENAME TO room_types_unreadable"_s);
            return c.executeOnce(u"UPDATE rooms SET synced = synced"_s);
        });
    }
    static void repairRoomReads()
    {
        run([](sql::Connection &c) {
            // Precondition: failRoomReads ran first, since only it leaves a table named
            // room_types_unreadable.
            c.executeOnce(u"ALTER TABLE room_types_unreadable RENAME TO room_types"_s);
            return c.executeOnce(u"UPDATE rooms SET synced = synced"_s);
        });
    }
    // The staff's reads fail, or work again; the users' list reads again either way.
    static void setUserReadsFailing(bool failing)
    {
        run([failing](sql::Connection &c) {
            // Calls must alternate, true first, because false renames users_unreadable back. No
            // write to users follows.
            return c.executeOnce(failing ? u"ALTER TABLE users RENAME TO users_unreadable"_s
                                         : u"ALTER TABLE users_unreadable RENAME TO users"_s);
        });
        // Invalidating usersProvider is what makes every holder of the staff list read again, so
        // the failure or the recovery shows without a write.
        appContainer().invalidate(usersProvider);
    }

    // The ready text and the dirty and to-inspect counts, returned as one list so a single wait
    // checks all three together.
    QStringList figures() const
    {
        return {m_page->progressCard()->readyText(), m_page->dirtyTile()->valueText(),
                m_page->inspectTile()->valueText()};
    }
};

TEST_F(FailingReads, theBoardShowsTheFailureWithEmptyFiguresAndRecovers)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        // pick receives the French text first, then the English one.
        const QString ready = loc->pick(u"Chambres prêtes", u"Rooms ready");
        // The locale name in the number keeps the rooms of the two passes apart, since rooms
        // stored in one pass stay for the next.
        room(u"10"_s + loc->localeName(), 1, HKStatus::clean);
        room(u"11"_s + loc->localeName(), 1, HKStatus::dirty);
        showBoard();
        // The English pass stores 2 rooms and the French pass 2 more, so 4 in all, half of them
        // clean.
        const int rooms = loc == &english ? 2 : 4;
        // For the French pass: "2/4 Chambres prêtes", "02", "00". The prefix gives the two-digit
        // form the tiles show.
        const QStringList shown{QString::number(rooms / 2) + u'/' + QString::number(rooms) + u' ' + ready,
                                u"0"_s + QString::number(rooms / 2), u"00"_s};
        ASSERT_TRUE(test::spinUntil([&] { return figures() == shown; }))
            << figures().join(u", ").toStdString();

        failRoomReads();
        ASSERT_TRUE(test::spinUntil([&] { return !m_page->errorText().isEmpty(); }));
        EXPECT_TRUE(test::spinUntil([&] {
            // While reads fail, the figures fall to zero rather than keep the last data.
            return figures() == QStringList{u"0/0 "_s + ready, u"00"_s, u"00"_s};
        })) << figures().join(u", ").toStdString();
        // Another board made meanwhile shows the same, without throwing.
        std::unique_ptr<HouseKeeperPage> second;
        EXPECT_NO_THROW(second = std::make_unique<HouseKeeperPage>());
        // Lets the new board's first read end before its error text is checked.
        test::drainEvents();
        EXPECT_FALSE(second->errorText().isEmpty());
        // Destroyed before the repair, so only m_page is followed into recovery.
        second.reset();

        repairRoomReads();
        ASSERT_TRUE(
            test::spinUntil([&] { return m_page->errorText().isEmpty() && !m_page->isShowingLoading(); }));
        EXPECT_EQ(m_page->cards().size(), rooms);
        EXPECT_TRUE(test::spinUntil([&] { return figures() == shown; }))
            << figures().join(u", ").toStdString();
        window.reset();
        // The board died with its window, so m_page is cleared; the next pass's showBoard builds a
        // new one.
        m_page = nullptr;
    }
}

TEST_F(FailingReads, aCardsCleanerListEmptiesWhileTheStaffCannotBeReadAndFillsAgain)
{
    room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showBoard();
    m_page->toggleAssignMode();
    // Opens the card's cleaner dropdown, reads its entries and closes it again, so the next call
    // can reopen it. Empty when no menu opens.
    const auto cleaners = [&] {
        const bool open = clickCard(u"101"_s, CustomRoomCard::cleanerAction);
        const QStringList texts = menuTexts();
        if (open && m_page->openMenu())
            m_page->openMenu()->close();
        return texts;
    };
    ASSERT_TRUE(test::spinUntil([&] { return cleaners() == QStringList({u"Fatou"_s}); }));

    setUserReadsFailing(true);
    EXPECT_TRUE(test::spinUntil([&] { return cleaners().isEmpty(); }));
    // Assign mode switched on again meanwhile: the dropdowns show, their lists empty.
    m_page->toggleAssignMode();
    // Off, then on again while staff reads fail: turning it on must not throw even with an empty
    // list.
    EXPECT_NO_THROW(m_page->toggleAssignMode());
    EXPECT_EQ(card(u"101"_s)->checkText(), u"Assign to"_s);
    EXPECT_TRUE(cleaners().isEmpty());

    setUserReadsFailing(false);
    EXPECT_TRUE(test::spinUntil([&] { return cleaners() == QStringList({u"Fatou"_s}); }));
}

TEST_F(FailingReads, theProblemReportEmptiesItsListsWhileTheyCannotBeReadAndKeepsTheChosenRoom)
{
    const QString id = room(u"204"_s, 2, HKStatus::dirty);
    staff(u"Moussa"_s, UserRole::maintenance);
    showBoard();
    ASSERT_TRUE(card(u"204"_s));
    // The modal is built on the card's room, with a callback that does nothing.
    ReportBreakdownModal modal(card(u"204"_s)->room(), [] {});
    const auto subtitle = [&] { return modal.findChild<QLabel *>(u"reportSubtitle"_s)->text(); };
    ASSERT_TRUE(test::spinUntil([&] { return modal.assigneeBox()->comboBox()->count() > 0; }));
    // Counted rather than fixed, as the list holds whatever staff the read returns.
    const int staffCount = modal.assigneeBox()->comboBox()->count();
    EXPECT_EQ(subtitle(), u"Room 204 . Floor 2"_s);

    failRoomReads();
    setUserReadsFailing(true);
    EXPECT_TRUE(test::spinUntil([&] {
        return modal.roomBox()->comboBox()->count() == 0 && modal.assigneeBox()->comboBox()->count() == 0;
    }));
    // The subtitle is taken from the room list, so it is empty while that list is.
    EXPECT_EQ(subtitle(), QString());
    std::unique_ptr<ReportBreakdownModal> another;
    // A modal made during the failure starts with an empty room list and does not throw.
    EXPECT_NO_THROW(another = std::make_unique<ReportBreakdownModal>(card(u"204"_s)->room(), [] {}));
    EXPECT_EQ(another->roomBox()->comboBox()->count(), 0);

    repairRoomReads();
    setUserReadsFailing(false);
    EXPECT_TRUE(test::spinUntil([&] {
        return modal.roomBox()->comboBox()->count() == 1 &&
               modal.assigneeBox()->comboBox()->count() == staffCount;
    }));
    // The chosen room survives the period when its list was empty.
    EXPECT_EQ(modal.selectedRoomId(), id);
    EXPECT_EQ(modal.roomBox()->value(), id);
    EXPECT_EQ(subtitle(), u"Room 204 . Floor 2"_s);
}

} // namespace
