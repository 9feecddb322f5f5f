#include "ui/common/record_table.h"
#include "base/ui_data.h"
#include "house_keeper_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>

using namespace quelmo;
using namespace Qt::Literals::StringLiterals;

namespace {

// The board from the keyboard alone: Tab into the grid, arrows between cards, Tab through a
// card's actions, Enter or Space on them, and the same cards and actions for a screen reader.
class BoardKeys : public test::HouseKeepingTest
{
protected:
    void showActiveBoard()
    {
        showBoard();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
        test::drainEvents();
    }

    QWidget *view() const { return m_page->grid()->view(); }

    // The action of the card of `number` that the keyboard stands on; none without focus.
    std::optional<QString> focusOf(const QString &number) const { return card(number)->look().focus; }

    QDialog *openDialog() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
};

TEST_F(BoardKeys, tabArrowsEnterAndSpaceReachEveryCardAndAction)
{
    room(u"101"_s, 1, HKStatus::dirty);
    room(u"102"_s, 1, HKStatus::dirty);
    room(u"103"_s, 1, HKStatus::dirty);
    staff(u"Fatou"_s, UserRole::housewife);
    showActiveBoard();

    m_page->assignToggle()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view());
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::statusAction);
    EXPECT_EQ(focusOf(u"102"_s), std::nullopt);
    // The focused card is drawn so: a ring in the focus colour where an unfocused card has none.
    QImage image(view()->size(), QImage::Format_ARGB32);
    view()->render(&image);
    const QPoint ring(card(u"101"_s)->rect().center().x(), card(u"101"_s)->rect().top() + 2);
    const QPoint plain(card(u"102"_s)->rect().center().x(), card(u"102"_s)->rect().top() + 2);
    EXPECT_EQ(image.pixelColor(ring), UIData::colors().primary);
    EXPECT_NE(image.pixelColor(plain), UIData::colors().primary);

    key(Qt::Key_Right);
    EXPECT_EQ(focusOf(u"102"_s), CustomRoomCard::statusAction);
    EXPECT_EQ(focusOf(u"101"_s), std::nullopt);
    key(Qt::Key_Left);
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::statusAction);

    // Space opens the status menu; the menu's keys choose "Clean", which is written.
    key(Qt::Key_Space);
    ASSERT_NE(m_page->openMenu(), nullptr);
    ASSERT_TRUE(m_page->openMenu()->isVisible());
    EXPECT_EQ(m_page->openMenu()->objectName(), u"statusMenu"_s);
    QTest::keyClick(m_page->openMenu(), Qt::Key_Down);
    QTest::keyClick(m_page->openMenu(), Qt::Key_Return);
    ASSERT_TRUE(waitForToast(u"Update successful"_s));
    ASSERT_TRUE(test::spinUntil([&] { return card(u"101"_s)->status() == HKStatus::clean; }));
    ASSERT_TRUE(test::spinUntil([&] { return QApplication::focusWidget() == view(); }));
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::statusAction);

    // Tab goes through the card's actions, Enter presses them, and Tab past the last leaves.
    m_page->toggleAssignMode();
    key(Qt::Key_Tab);
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::cleanerAction);
    key(Qt::Key_Return);
    ASSERT_NE(m_page->openMenu(), nullptr);
    EXPECT_EQ(menuTexts(), QStringList{u"Fatou"_s});
    m_page->openMenu()->close();
    test::drainEvents();
    // Out of assign mode the cleaner's dropdown goes, and the keyboard stands on the status.
    m_page->toggleAssignMode();
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::statusAction);
    m_page->toggleAssignMode();
    key(Qt::Key_Tab);
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::problemAction);
    key(Qt::Key_Enter);
    QDialog *report = openDialog();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), u"Report a problem"_s);
    report->close();
    test::drainEvents();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::focusWidget(), view());
    key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view());
    EXPECT_EQ(focusOf(u"101"_s), std::nullopt);
    // Coming back by Shift+Tab stands on the card's last action.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), view());
    EXPECT_EQ(focusOf(u"101"_s), CustomRoomCard::problemAction);
}

TEST_F(BoardKeys, screenReadersSeeEachCardAndItsNamedActions)
{
    room(u"101"_s, 1, HKStatus::dirty);
    room(u"102"_s, 2, HKStatus::clean, OccupancyStatus::occupied);
    staff(u"Fatou"_s, UserRole::housewife);
    showActiveBoard();

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), u"Rooms"_s);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface *second = list->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), u"No 102, Double, Floor: 2, Occupied, Clean"_s);
    EXPECT_EQ(list->indexOfChild(second), 1);
    QStringList actions;
    for (int i = 0; i < second->childCount(); ++i)
        actions.append(second->child(i)->text(QAccessible::Name));
    EXPECT_EQ(actions, (QStringList{u"Status: Clean"_s, u"Report a problem"_s}));

    m_page->toggleAssignMode();
    ASSERT_EQ(second->childCount(), 3);
    EXPECT_EQ(second->child(1)->text(QAccessible::Name), u"Assign to"_s);

    // The focus a reader follows is the keyboard's, and an action is pressed through it.
    view()->setFocus(Qt::TabFocusReason);
    test::drainEvents();
    key(Qt::Key_Right);
    QAccessibleInterface *focused = list->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), u"Status: Clean"_s);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_EQ(focused->parent(), second);
    ASSERT_NE(focused->actionInterface(), nullptr);
    focused->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_NE(m_page->openMenu(), nullptr);
    EXPECT_TRUE(menuTexts().contains(u"Clean*"_s));
    m_page->openMenu()->close();
}

// With no cleaner in the team, "Assign to" says so and why, in either language, and opens no menu
// (an empty one shows nothing and takes the next click); once one joins, she is offered.
TEST_F(BoardKeys, withoutACleanerAssignSaysWhyAndOpensNoMenu)
{
    const struct
    {
        const AppLocalizations *loc;
        QString box, message;
    } cases[] = {
        {&english, u"No cleaner"_s,
         u"No cleaner can be assigned: the team has no member with the Cleaner role. Add one in Settings > "
         u"Team & Permissions."_s},
        {&french, u"Aucune ménagère"_s,
         u"Aucune ménagère ne peut être assignée : l'équipe n'a aucun membre au rôle Ménagère. Ajoutez-en "
         u"une "
         u"dans Paramètres > Équipe & Permissions."_s},
    };
    room(u"101"_s, 1, HKStatus::dirty);
    staff(u"Moussa"_s, UserRole::maintenance);
    for (const auto &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        showActiveBoard();
        m_page->toggleAssignMode();
        EXPECT_EQ(card(u"101"_s)->checkText(), c.box);
        const auto tips = card(u"101"_s)->geometry().actions;
        const auto cleaner = std::find_if(tips.begin(), tips.end(), [](const RowTarget &target) {
            return target.action == CustomRoomCard::cleanerAction;
        });
        ASSERT_NE(cleaner, tips.end());
        EXPECT_EQ(cleaner->toolTip, c.message);

        ASSERT_TRUE(clickCard(u"101"_s, CustomRoomCard::cleanerAction));
        EXPECT_EQ(m_page->openMenu(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(waitForToast(c.message));
        clearToasts();
    }

    staff(u"Fatou"_s, UserRole::housewife);
    ASSERT_TRUE(test::spinUntil([&] { return card(u"101"_s)->checkText() == u"Assigner à"_s; }));
    ASSERT_TRUE(clickCard(u"101"_s, CustomRoomCard::cleanerAction));
    EXPECT_EQ(menuTexts(), QStringList{u"Fatou"_s});
    m_page->openMenu()->close();
}

// The arrows bring the card they reach into sight, as far down the board as it stands.
TEST_F(BoardKeys, theArrowsScrollTheCardTheyReachIntoSight)
{
    for (int i = 0; i < 60; ++i)
        room(QString::number(100 + i), 1, HKStatus::dirty);
    showActiveBoard();
    view()->setFocus(Qt::TabFocusReason);
    test::drainEvents();
    for (int i = 0; i < 9; ++i)
        key(Qt::Key_Down);
    const int row = m_page->grid()->currentRow();
    ASSERT_GT(row, 30);
    EXPECT_GT(m_page->grid()->view()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(m_page->grid()->view()->viewport()->rect().contains(m_page->grid()->card(row)->rect()));
}

} // namespace
