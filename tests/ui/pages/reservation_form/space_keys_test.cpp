#include "base/ui_data.h"
#include "reservation_form_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>

using namespace quelmo;
using namespace quelmo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using SpaceKeysTest = ReservationFormTest;

// The room step from the keyboard alone: Tab reaches the cards once, the arrows go from card to
// card on the two columns, Space or Enter chooses the focused room, Tab goes on to what follows;
// a screen reader hears each card as a radio button named by its room.
TEST_F(SpaceKeysTest, theRoomCardsAreOneTabStopWalkedByTheArrows)
{
    ReservationForm *form = open();
    fillCustomer(form);
    next(form);
    next(form);
    ASSERT_EQ(step(), 2);
    SpaceCard *first = card(form, u"101"_s);
    ASSERT_NE(first, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        drainEvents();
    };
    const auto focusedNumber = [] {
        const auto *card = qobject_cast<SpaceCard *>(QApplication::focusWidget());
        return card ? card->room().number.value_or(QString()) : QString();
    };

    // Backwards from a control under the cards, the cards come as one stop: the first card.
    QWidget *after = nullptr;
    for (QWidget *w : form->findChildren<QWidget *>())
        if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && !qobject_cast<SpaceCard *>(w) &&
            first->mapTo(form, QPoint()).y() < w->mapTo(form, QPoint()).y())
            after = w;
    ASSERT_NE(after, nullptr);
    after->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 30 && focusedNumber().isEmpty(); ++i)
        key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedNumber(), u"101"_s);
    // Drawn as focused: a ring in the focus colour on its edge.
    QImage image(first->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    first->render(&image);
    EXPECT_EQ(image.pixelColor(int(first->boxRect().center().x()), int(first->boxRect().top()) + 1),
              UIData::colors().primary);

    key(Qt::Key_Right);
    EXPECT_EQ(focusedNumber(), u"102"_s);
    key(Qt::Key_Down);
    EXPECT_EQ(focusedNumber(), u"104"_s);
    key(Qt::Key_Space);
    EXPECT_EQ(draft().roomId, u"r104"_s);
    key(Qt::Key_Left);
    EXPECT_EQ(focusedNumber(), u"103"_s);
    key(Qt::Key_Return);
    EXPECT_EQ(draft().roomId, u"r103"_s);
    EXPECT_TRUE(card(form, u"103"_s)->isSelected());
    key(Qt::Key_Tab);
    EXPECT_EQ(focusedNumber(), QString());
    // Coming back, the chosen room is the stop.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedNumber(), u"103"_s);

    QAccessibleInterface *chosen = QAccessible::queryAccessibleInterface(card(form, u"103"_s));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->role(), QAccessible::RadioButton);
    EXPECT_EQ(chosen->text(QAccessible::Name), u"No 103, Double, Clean, 20000 FCFA / Night, Floor 1"_s);
    EXPECT_TRUE(chosen->state().checked);
    QAccessibleInterface *other = QAccessible::queryAccessibleInterface(first);
    EXPECT_FALSE(other->state().checked);
    other->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drainEvents();
    EXPECT_EQ(draft().roomId, u"r101"_s);
}

} // namespace
