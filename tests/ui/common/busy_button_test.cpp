/*
 * Tests BusyButton's busy state and the spinner helpers. The first two tests turn busy on and back
 * off, counting clicked signals from a mouse click, Space, Return and a dialog's Enter key. The
 * third checks the size, stroke and colour of the small and large spinners.
 */
#include "ui/common/busy_button.h"
#include "ui/common/loading.h"
#include "components_fixture.h"
#include "platform/widgets/spinner.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace quelmo;

namespace {

using BusyButtonTest = test::ComponentsTest;

TEST_F(BusyButtonTest, whileBusy_showsTheSpinnerAndIgnoresPointerAndKeys)
{
    auto *button = new BusyButton(QStringLiteral("Sign in"), &window);
    button->setGeometry(20, 20, 300, 40);
    button->show();
    QSignalSpy clicks(button, &QPushButton::clicked);

    button->setBusy(true);
    ASSERT_NE(button->spinner(), nullptr);
    EXPECT_TRUE(button->spinner()->isVisible());
    EXPECT_TRUE(button->spinner()->isSpinning());
    EXPECT_EQ(button->spinner()->size(), QSize(15, 15));
    EXPECT_EQ(button->spinner()->color(), QColor(Qt::white));
    // The spinner sits centred on the button.
    EXPECT_EQ(button->spinner()->geometry().center(), button->rect().center());
    // The button stays enabled while busy, so the ignored input below comes from the busy state,
    // not from disabling.
    EXPECT_TRUE(button->isEnabled()); // it keeps its look

    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    // None of the three gestures emits clicked while busy.
    EXPECT_EQ(clicks.count(), 0);

    button->setBusy(false);
    // The spinner is removed, not just hidden, once busy ends, and clicks count again.
    EXPECT_EQ(button->spinner(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

// Return in a dialog's line edit presses its default button. The busy state must stop that and
// must leave the default flag in place.
TEST_F(BusyButtonTest, busyDefaultButtonOfADialog_ignoresEnterInItsFields)
{
    QDialog dialog(&window);
    auto *layout = new QVBoxLayout(&dialog);
    auto *field = new QLineEdit(&dialog);
    auto *save = new BusyButton(QStringLiteral("Save"), &dialog);
    layout->addWidget(field);
    layout->addWidget(save);
    save->setDefault(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    field->setFocus();
    QSignalSpy clicks(save, &QPushButton::clicked);

    save->setBusy(true);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);

    save->setBusy(false);
    EXPECT_TRUE(save->isDefault());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(BusyButtonTest, smallSpinnerKeepsItsSizeInAnyColour)
{
    const QColor blue(0x25, 0x8B, 0xFA);
    // The test owns the returned spinner through unique_ptr.
    std::unique_ptr<widgets::Spinner> spinner(customBtnLoading(blue));
    EXPECT_EQ(spinner->sizeHint(), QSize(15, 15));
    EXPECT_EQ(spinner->strokeWidth(), 2);
    EXPECT_EQ(spinner->color(), blue);

    std::unique_ptr<QWidget> loading(customLoading());
    // The large spinner sits inside the widget customLoading returns, so it is found with
    // findChild.
    const auto *big = loading->findChild<widgets::Spinner *>();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->diameter(), 36);
    EXPECT_EQ(big->strokeWidth(), 3);
    EXPECT_EQ(big->color(), blue);
}

} // namespace
