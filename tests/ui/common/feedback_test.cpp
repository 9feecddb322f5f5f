/*
 * Exercises the toast overlay and the confirm dialog on the fixture's window. SetUp installs the
 * overlay on that window, and TearDown dismisses any remaining toasts before the base teardown, so
 * no toast outlives its test. Toasts and dialogs are held through QPointer, and spinUntil polls
 * the event loop until the pointer goes null; that is how the tests see that a toast has expired
 * or that a closed dialog has deleted itself. Error toasts are checked in English and French, both
 * through the active localisations and through ones passed in.
 */
#include "ui/common/confirm_dialog.h"
#include "ui/common/toasts.h"
#include "components_fixture.h"
#include "support/async_test.h"
#include "base/custom_exception.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>

#include <stdexcept>

using namespace std::chrono_literals;
using namespace quelmo;
using quelmo::test::spinUntil;

namespace {

class FeedbackTest : public test::ComponentsTest
{
protected:
    void SetUp() override
    {
        ComponentsTest::SetUp();
        // Hangs the overlay from the fixture window; the first test checks that this window is its
        // host.
        installToastOverlay(&window);
    }

    void TearDown() override
    {
        // Checked for null, so teardown carries on even without an overlay.
        if (widgets::ToastOverlay *overlay = toastOverlay())
            overlay->dismissAll();
        ComponentsTest::TearDown();
    }
};

TEST_F(FeedbackTest, toastOverAnOpenConfirmDialog_showsAboveItAndClosesAfterItsDuration)
{
    ASSERT_EQ(toastOverlay()->hostWindow(), &window);
    // Shortened so that spinUntil sees the toast go within its wait.
    toastOverlay()->setDuration(200ms);
    QPointer<ConfirmDialog> dialog = customConfirmDialog(&window, QStringLiteral("Delete?"), [] {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));

    // Shown while the modal dialog is open.
    QPointer<widgets::Toast> toast = displayToast(QStringLiteral("Saved"));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->kind(), ToastKind::success); // no kind given
    EXPECT_EQ(toast->message(), QStringLiteral("Saved"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast.data()));
    // It hangs from the modal dialog, so the dialog neither covers nor blocks it.
    EXPECT_EQ(toast->windowHandle()->transientParent(), dialog->windowHandle());

    // The toast is expected to delete itself once its duration ends and to leave the overlay's
    // list, while the dialog stays open; the dialog is rejected at the end so it closes.
    EXPECT_TRUE(spinUntil([&] { return toast.isNull(); }));
    EXPECT_TRUE(toastOverlay()->toasts().isEmpty());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST_F(FeedbackTest, displayErrorToast_showsTheLocalisedMessageAsAnErrorToast)
{
    struct Case
    {
        const AppLocalizations *loc;
        std::exception_ptr error;
        QString expected;
    };
    const Case cases[] = {
        {&english, std::make_exception_ptr(CustomException::invalidPassword()),
         QStringLiteral("Incorrect password")},
        {&french, std::make_exception_ptr(CustomException::invalidPassword()),
         QStringLiteral("Mot de passe incorrect")},
        {&english, std::make_exception_ptr(std::runtime_error("disk I/O")),
         QStringLiteral("An error occurred")},
        {&french, std::make_exception_ptr(std::runtime_error("disk I/O")),
         QStringLiteral("Une erreur s'est produite")},
    };
    for (const Case &c : cases) {
        // Through the active localisations, and through the ones given.
        AppLocalizations::setCurrent(*c.loc);
        widgets::Toast *active = displayErrorToast(c.error);
        ASSERT_TRUE(active);
        EXPECT_EQ(active->kind(), ToastKind::error);
        EXPECT_EQ(active->message(), c.expected);
        // English is made current before the case's localisations are passed in, so the French
        // rows show that the passed ones win.
        AppLocalizations::setCurrent(english);
        widgets::Toast *given = displayErrorToast(c.error, *c.loc);
        EXPECT_EQ(given->message(), c.expected);
    }
    // Passing the exception object itself, rather than an exception_ptr, must give its localised
    // message too.
    AppLocalizations::setCurrent(french);
    EXPECT_EQ(displayErrorToast(CustomException::userNotFound())->message(),
              QStringLiteral("Aucun utilisateur trouvé"));
}

TEST_F(FeedbackTest, confirm_closesTheDialogThenRunsTheActionOnce)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        int runs = 0;
        // Starts true, so it turns false only if the action found the dialog gone or hidden when
        // it ran.
        bool visibleDuringAction = true;
        QPointer<ConfirmDialog> dialog;
        dialog = customConfirmDialog(
            &window, QStringLiteral("Do you want to delete this user ?"),
            [&] {
                ++runs;
                visibleDuringAction = dialog && dialog->isVisible();
            },
            *loc);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->message(), QStringLiteral("Do you want to delete this user ?"));
        EXPECT_EQ(dialog->windowTitle(), loc->pick(u"Confirmer", u"Confirm"));
        EXPECT_EQ(dialog->confirmButton()->text(), loc->pick(u"Confirmer", u"Confirm"));
        EXPECT_EQ(dialog->cancelButton()->text(), loc->pick(u"Annuler", u"Cancel"));
        QSignalSpy closed(dialog.data(), &ConfirmDialog::closed);

        // Confirm must hide the dialog before running the action, run it exactly once, and emit
        // closed once.
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(visibleDuringAction);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); })); // deleted once closed
    }
}

TEST_F(FeedbackTest, cancelEscapeOrClosingTheWindow_runNothing)
{
    // Three ways of leaving the dialog without confirming.
    const std::function<void(ConfirmDialog *)> ways[] = {
        [](ConfirmDialog *d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); },
        [](ConfirmDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](ConfirmDialog *d) { d->close(); },
    };
    for (const auto &closeIt : ways) {
        int runs = 0;
        QPointer<ConfirmDialog> dialog =
            customConfirmDialog(&window, QStringLiteral("Cancel it?"), [&] { ++runs; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        QSignalSpy closed(dialog.data(), &ConfirmDialog::closed);
        closeIt(dialog);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));
    }
}

TEST_F(FeedbackTest, failingAction_reachesNeitherTheDialogNorItsCaller)
{
    QPointer<ConfirmDialog> dialog = customConfirmDialog(&window, QStringLiteral("Check out?"),
                                                         [] { throw std::runtime_error("refused"); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    QSignalSpy closed(dialog.data(), &ConfirmDialog::closed);
    // The thrown error must not escape the click; the dialog still closes once and deletes itself.
    EXPECT_NO_THROW(QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(spinUntil([&] { return dialog.isNull(); }));
}

} // namespace
