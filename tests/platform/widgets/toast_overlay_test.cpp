/*
 * Tests ToastOverlay, which shows Toast windows over a host widget. Toasts are tool-tip windows
 * that stay on top and show without activating, so they stay visible and clickable while an
 * application-modal dialog is open, and after it closes. They stack newest first from the host's
 * top-right corner, follow the host's moves, resizes and visibility, keep clear of scroll-bar
 * arrows, and close themselves after the overlay's duration or on a click. The fixture places a
 * host window at a fixed geometry. Its helpers work out the card's corner from the shadow margin
 * and click the close button through the window system.
 */
#include "platform/widgets/toast_overlay.h"

#include "support/async_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quelmo::test::spinUntil;
using quelmo::widgets::Toast;
using quelmo::widgets::ToastKind;
using quelmo::widgets::ToastOverlay;

namespace {

class ToastOverlayTest : public testing::Test
{
protected:
    // Waits until the host is exposed so that mapToGlobal and the toast positions refer to a real
    // window on screen.
    void SetUp() override
    {
        host.setGeometry(100, 80, 900, 600);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The card's top-right corner in screen coordinates (the window adds the shadow around it).
    static QPoint cardTopRight(const Toast *toast)
    {
        // The toast window carries the shadow on every side. Its top-right pixel is therefore
        // moved left and down by the shadow to reach the card.
        const int shadow = toast->shadowMargin();
        return toast->geometry().topRight() + QPoint(-shadow, shadow);
    }

    // Mapping x = width gives the column just past the host's right edge; the last pixel of a
    // 900-wide host is column 899. This is why the expectations subtract 1 on top of the margin.
    QPoint hostTopRight() const { return host.mapToGlobal(QPoint(host.width(), 0)); }

    // Presses and releases the close button through the window system, where modal blocking applies.
    static void clickClose(Toast *toast)
    {
        QAbstractButton *button = toast->closeButton();
        // The click position is mapped into the toast's own coordinates, because mouseClick on a
        // window handle takes a point local to that window.
        const QPoint at = button->mapTo(toast, button->rect().center());
        QTest::mouseClick(toast->windowHandle(), Qt::LeftButton, {}, at);
    }

    QWidget host;
};

TEST_F(ToastOverlayTest, toastOverModalDialog_isVisibleOnTopAndItsCloseButtonWorks)
{
    ToastOverlay overlay(&host);
    // A 60-second duration keeps the timer from closing the toast before the test clicks.
    overlay.setDuration(60s); // only the click may close it here
    QDialog dialog(&host);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(500, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Makes sure the dialog is already the active modal widget before the toast appears.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    QPointer<Toast> toast = overlay.showToast(QStringLiteral("Saved"));
    ASSERT_TRUE(toast);
    // With no kind given, showToast uses the success kind.
    EXPECT_EQ(toast->kind(), ToastKind::success);
    EXPECT_EQ(toast->message(), QStringLiteral("Saved"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data()));
    EXPECT_TRUE(toast->isVisible());
    // A tool-tip window is never blocked by a modal one; staying on top keeps it above it.
    EXPECT_EQ(toast->windowType(), Qt::ToolTip);
    EXPECT_TRUE(toast->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(toast->testAttribute(Qt::WA_ShowWithoutActivating));
    // The card sits at the overlay margin below the host's top and that margin in from its right
    // edge, with the -1 explained in hostTopRight.
    EXPECT_EQ(cardTopRight(toast), hostTopRight() + QPoint(-ToastOverlay::margin - 1, ToastOverlay::margin));

    // Input reaches the toast although the dialog is modal.
    clickClose(toast);
    // spinUntil runs the event loop until the QPointer clears, which means the toast was deleted
    // and not merely hidden.
    EXPECT_TRUE(spinUntil([&] { return toast.isNull(); }));
    EXPECT_TRUE(overlay.toasts().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ToastOverlayTest, dialogOpenedAfterTheToast_leavesItShownAndWorking)
{
    ToastOverlay overlay(&host);
    overlay.setDuration(60s);
    // The toast is shown before the dialog, so opening the modal later must not hide it or block
    // it.
    QPointer<Toast> toast = overlay.showToast(QStringLiteral("Sync failed"), ToastKind::error);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data()));

    QDialog dialog(&host);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    clickClose(toast);
    EXPECT_TRUE(spinUntil([&] { return toast.isNull(); }));
}

TEST_F(ToastOverlayTest, dialogClosedAndDeleted_leavesTheToastOpenOverTheHost)
{
    ToastOverlay overlay(&host);
    overlay.setDuration(60s);
    // Allocated on the heap so that the test can delete it while the toast is still open.
    auto *dialog = new QDialog(&host);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QPointer<Toast> toast = overlay.showToast(QStringLiteral("Client saved"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data()));

    // The usual end of a form: it reports, then closes and goes.
    dialog->hide();
    delete dialog;
    // Lets pending events from the dialog's removal be processed before the toast is checked.
    quelmo::test::drainEvents();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    // Once the dialog is gone, the toast's window is tied to the host's window again.
    EXPECT_EQ(toast->windowHandle()->transientParent(), host.windowHandle());
    clickClose(toast);
    EXPECT_TRUE(spinUntil([&] { return toast.isNull(); }));
}

TEST_F(ToastOverlayTest, toast_closesByItselfAfterTheDuration)
{
    ToastOverlay overlay(&host);
    // The overlay's default duration is four seconds, and each new toast takes it.
    EXPECT_EQ(overlay.duration(), 4000ms);
    QPointer<Toast> standard = overlay.showToast(QStringLiteral("four seconds"));
    EXPECT_EQ(standard->duration(), 4000ms);
    EXPECT_TRUE(standard->isCountingDown());

    // The new duration applies to toasts shown from now on; the standard toast keeps its four
    // seconds.
    overlay.setDuration(50ms);
    QPointer<Toast> quick = overlay.showToast(QStringLiteral("quick"), ToastKind::warning);
    // The spy is created after both toasts are shown, so the only change it can see is the quick
    // toast closing, which makes the expected count 1.
    QSignalSpy changes(&overlay, &ToastOverlay::toastsChanged);
    EXPECT_TRUE(spinUntil([&] { return quick.isNull(); }));
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(standard);
    EXPECT_EQ(overlay.toasts(), QList<Toast *>{standard.data()});
}

TEST_F(ToastOverlayTest, toasts_stackNewestFirstAndFollowTheHostWindow)
{
    ToastOverlay overlay(&host);
    Toast *first = overlay.showToast(QStringLiteral("first"));
    Toast *second = overlay.showToast(
        QStringLiteral("second, with a message long enough to take two lines or more"), ToastKind::info);
    // The later toast comes first in the list.
    ASSERT_EQ(overlay.toasts(), (QList<Toast *>{second, first}));
    const auto cardBottom = [](const Toast *t) { return t->geometry().bottom() - t->shadowMargin(); };
    const auto cardTop = [](const Toast *t) { return t->geometry().top() + t->shadowMargin(); };
    // bottom() is the card's last row, so the gap is 1 plus the overlay spacing. The first toast
    // sits below the second.
    EXPECT_EQ(cardTop(first), cardBottom(second) + 1 + ToastOverlay::spacing);
    EXPECT_EQ(cardTopRight(first).x(), cardTopRight(second).x());

    // Polls because the toasts follow the host's move asynchronously.
    host.move(host.pos() + QPoint(40, 30));
    EXPECT_TRUE(
        spinUntil([&] { return cardTopRight(second).y() == hostTopRight().y() + ToastOverlay::margin; }));
    // Shrinking the host moves its right edge left, and both toasts must follow it while staying
    // aligned.
    host.resize(700, 500);
    EXPECT_TRUE(
        spinUntil([&] { return cardTopRight(second).x() == hostTopRight().x() - ToastOverlay::margin - 1; }));
    EXPECT_EQ(cardTopRight(first).x(), cardTopRight(second).x());

    // Hiding the host hides every toast, and showing it again brings them back.
    host.hide();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    host.show();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

// A scroll bar down the host's right side keeps its arrows clear: the toasts step below its top
// arrow, and the arrow still takes the click.
TEST_F(ToastOverlayTest, toasts_leaveTheArrowsOfAScrollBarUnderThemClear)
{
    auto *bar = new QScrollBar(Qt::Vertical, &host);
    bar->setRange(0, 100);
    // Placed 200 pixels in from the right, so the vertical bar's top arrow falls under where the
    // toasts stack.
    bar->setGeometry(host.width() - 200, 0, 20, host.height());
    bar->show();
    ToastOverlay overlay(&host);
    QList<Toast *> shown;
    for (int k = 0; k < 3; ++k)
        shown.append(overlay.showToast(QStringLiteral("toast %1").arg(k)));
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    // Asks the style where it draws the scroll bar's top arrow (SC_ScrollBarSubLine), in the bar's
    // own coordinates.
    const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar);
    ASSERT_FALSE(arrow.isEmpty()) << "the style draws no arrow";
    // Moved to screen coordinates so that it can be compared with the toasts' window geometry.
    const QRect onScreen(bar->mapToGlobal(arrow.topLeft()), arrow.size());
    for (const Toast *toast : std::as_const(shown))
        EXPECT_FALSE(toast->geometry().intersects(onScreen));
}

} // namespace
