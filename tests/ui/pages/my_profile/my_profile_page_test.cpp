/*
 * Tests the My profile page as a signed-in receptionist, using the fixture's click, type and
 * answer helpers and checking the stored user row, toasts and journal. SetUp writes a phone number
 * for the receptionist before signing in and opening the page, so every test starts on the form
 * with a known phone. FakePicker replaces the image chooser through ScopedImageFileChooser; it
 * returns a set path or nothing and counts its calls. The tests cover saving with confirmation,
 * required-field and password checks, busy buttons, picture validation and storage, journal lines
 * per save, and the page shown with nobody signed in.
 */
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/user_avatar.h"
#include "ui/common/picture_file.h"
#include "ui/pages/my_profile/my_profile_page.h"
#include "ui/pages/team/staff_fixture.h"
#include "state/providers/user_provider.h"
#include "platform/crypto/bcrypt.h"
#include "support/test_images.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QLineEdit>

#include <functional>

using namespace quelmo;

namespace {

// Hands out the path it is given, or nothing (the person cancels).
class FakePicker final : public ImageFileChooser
{
public:
    // Every call adds to `asked`, cancelled picks included, so a test can check how many times the
    // page opened the chooser.
    std::optional<QString> chooseImageFile(QWidget *) override
    {
        ++asked;
        // An empty optional stands for the person dismissing the chooser.
        return path;
    }
    std::optional<QString> path;
    int asked = 0;
};

// The receptionist signed in, on My profile.
class MyProfilePageTest : public test::StaffScreensTest
{
protected:
    void SetUp() override
    {
        StaffScreensTest::SetUp();
        // The phone is written straight into the users table before sign-in, so the signed-in user
        // already carries it and the form's phone field has a known value to check.
        job([id = receptionId](sql::Connection &c) {
            return update(c, UsersCompanion{.phone = Value(QStringLiteral("+237 600 000 001"))},
                          col(&User::id).eq(id));
        });
        signInAs(receptionEmail);
        open(QStringLiteral("/my_profile"));
        // An ASSERT in SetUp stops the test body from running on a missing page or on a page that
        // is still loading.
        ASSERT_NE(screen(), nullptr);
        ASSERT_EQ(screen()->view(), MyProfilePage::View::form);
    }

    MyProfilePage *screen() const { return page<MyProfilePage>(); }

    // Text goes to the inner line edit, where the key events land.
    void typeInto(CustomInput *input, const QString &text) { type(input->lineEdit(), text); }

    void typePasswords(const QString &old, const QString &next, const QString &confirm)
    {
        typeInto(screen()->oldPasswordInput(), old);
        typeInto(screen()->newPasswordInput(), next);
        typeInto(screen()->confirmPasswordInput(), confirm);
    }

    // The file goes into the fixture's `dir`. A failed open only records a test failure, and the
    // path is returned either way.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // How many "User updated" lines the journal holds.
    static int userUpdates()
    {
        // Counts activities rows labelled user_updated with direct SQL, so the count does not
        // depend on what the page shows.
        return job([](sql::Connection &c) {
            return int(
                c.selectValue(QStringLiteral("SELECT COUNT(*) FROM \"activities\" WHERE \"label\" = ?"),
                              {sql::Value(QStringLiteral("user_updated"))})
                    .toInt64());
        });
    }

    bool passwordIs(const QString &password) const
    {
        const std::optional<UserModel> row = stored(receptionId);
        // A missing row or a null password hash counts as no match. Otherwise bcrypt checks the
        // plain text against the stored hash.
        return row && row->password && crypto::bcryptVerify(password, *row->password);
    }
};

TEST_F(MyProfilePageTest, showsTheSignedInUserWithAReadOnlyRoleAndHiddenPasswords)
{
    // The role shows its label and cannot be edited. The three password fields start empty and
    // masked.
    EXPECT_EQ(screen()->fullNameInput()->text(), QStringLiteral("Awa Ndiaye"));
    EXPECT_EQ(screen()->roleInput()->text(), QStringLiteral("Reception"));
    EXPECT_TRUE(screen()->roleInput()->lineEdit()->isReadOnly());
    EXPECT_EQ(screen()->emailInput()->text(), receptionEmail);
    EXPECT_EQ(screen()->phoneInput()->text(), QStringLiteral("+237 600 000 001"));
    for (CustomInput *input :
         {screen()->oldPasswordInput(), screen()->newPasswordInput(), screen()->confirmPasswordInput()}) {
        EXPECT_TRUE(input->text().isEmpty());
        EXPECT_EQ(input->lineEdit()->echoMode(), QLineEdit::Password);
    }
}

TEST_F(MyProfilePageTest, savingAsksFirstThenStoresNameEmailAndPhoneOnly)
{
    // Both rounds type the same values. The cancelled round runs first, so its checks still see
    // the row as SetUp left it.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        typeInto(screen()->fullNameInput(), QStringLiteral("Awa N. Diallo"));
        typeInto(screen()->emailInput(), QStringLiteral("awa.diallo@hotel.test"));
        typeInto(screen()->phoneInput(), QStringLiteral("+237 699 111 222"));
        // Text in a password field must not be stored by Save. The confirmed round expects the
        // field cleared, and the cancelled round expects it kept.
        typeInto(screen()->oldPasswordInput(), QStringLiteral("typed"));
        click(screen()->saveButton());
        answer(confirmed);
        if (confirmed) {
            // The save finishes asynchronously. The toast marks its end, so the row is read only
            // after the toast appears.
            ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
        }
        const std::optional<UserModel> row = stored(receptionId);
        ASSERT_TRUE(row);
        if (confirmed) {
            EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Update successful")});
            EXPECT_EQ(row->name, QStringLiteral("Awa N. Diallo"));
            EXPECT_EQ(row->email, QStringLiteral("awa.diallo@hotel.test"));
            EXPECT_EQ(row->phone, QStringLiteral("+237 699 111 222"));
            EXPECT_TRUE(screen()->oldPasswordInput()->text().isEmpty());
            // The form shows the user as stored, and the user is still signed in.
            ASSERT_TRUE(
                test::spinUntil([&] { return screen()->user() && screen()->user()->email == row->email; }));
            EXPECT_EQ(screen()->fullNameInput()->text(), QStringLiteral("Awa N. Diallo"));
        } else {
            EXPECT_TRUE(toastMessages().isEmpty());
            EXPECT_EQ(row->name, QStringLiteral("Awa Ndiaye"));
            EXPECT_EQ(screen()->oldPasswordInput()->text(), QStringLiteral("typed"));
        }
        // Role and active flag are checked in both rounds to show that Save never changes them.
        EXPECT_EQ(row->role, UserRole::reception);
        EXPECT_EQ(row->isActive, true);
    }
}

TEST_F(MyProfilePageTest, anEmptyEmailIsRefusedBeforeAnythingIsAsked)
{
    // Runs in both languages, so the error is compared with each locale's fieldRequired text. The
    // check fails before any confirmation dialog opens.
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        screen()->emailInput()->lineEdit()->clear();
        click(screen()->saveButton());
        EXPECT_EQ(confirmation(), nullptr);
        EXPECT_EQ(screen()->emailInput()->errorText(), loc->fieldRequired());
    }
    // The stored email is unchanged because no save ran.
    EXPECT_EQ(stored(receptionId)->email, receptionEmail);
}

TEST_F(MyProfilePageTest, passwordChecksShowTheirMessagesAndAskNothing)
{
    struct Case
    {
        const char *what;
        QString old, next, confirm;
        // oldMissing expects the required error on the old field. mismatch expects the same
        // mismatch text on both the new and confirm fields.
        bool oldMissing, mismatch;
    };
    // The "case only" case shows the comparison is case-sensitive: passwords that differ only in
    // letter case still count as a mismatch.
    const QList<Case> cases{
        {"different", QStringLiteral("pw-1"), QStringLiteral("new-pass"), QStringLiteral("new-pasz"), false,
         true},
        {"case only", QStringLiteral("pw-1"), QStringLiteral("New-Pass"), QStringLiteral("new-pass"), false,
         true},
        {"old missing", QString(), QStringLiteral("new-pass"), QStringLiteral("new-pass"), true, false},
    };
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            typePasswords(c.old, c.next, c.confirm);
            click(screen()->changePasswordButton());
            EXPECT_EQ(confirmation(), nullptr);
            EXPECT_EQ(screen()->oldPasswordInput()->errorText(),
                      c.oldMissing ? std::optional(loc->fieldRequired()) : std::nullopt);
            // The expected text comes from loc->pick given both wordings, so each locale is
            // checked against its own message.
            const std::optional<QString> mismatch =
                c.mismatch ? std::optional(loc->pick(u"Les mots de passe ne correspondent pas",
                                                     u"Passwords do not match"))
                           : std::nullopt;
            EXPECT_EQ(screen()->newPasswordInput()->errorText(), mismatch);
            EXPECT_EQ(screen()->confirmPasswordInput()->errorText(), mismatch);
        }
    }
    // None of the refused attempts changed the stored hash.
    EXPECT_TRUE(passwordIs(staffPassword()));
}

TEST_F(MyProfilePageTest, aWrongOldPasswordIsRefusedAndTheRightOneChangesIt)
{
    typePasswords(QStringLiteral("not-it"), QStringLiteral("new-pass"), QStringLiteral("new-pass"));
    click(screen()->changePasswordButton());
    // The dialog is confirmed even for a wrong old password. The refusal comes only after
    // confirmation and arrives as a toast.
    answer(true);
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Incorrect password")});
    // On refusal the typed old password stays in its field so it can be corrected.
    EXPECT_EQ(screen()->oldPasswordInput()->text(), QStringLiteral("not-it"));
    EXPECT_TRUE(passwordIs(staffPassword()));

    // Clears toasts so the next spinUntil waits for the second result and does not see the first.
    toastOverlay()->dismissAll();
    // Only the old field is retyped. The new and confirm fields still hold "new-pass" from the
    // refused attempt, and the change below succeeds with them.
    typeInto(screen()->oldPasswordInput(), staffPassword());
    click(screen()->changePasswordButton());
    answer(true);
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Password changed successfully")});
    EXPECT_TRUE(passwordIs(QStringLiteral("new-pass")));
    // After a successful change all three fields are emptied and show no error.
    for (CustomInput *input :
         {screen()->oldPasswordInput(), screen()->newPasswordInput(), screen()->confirmPasswordInput()}) {
        EXPECT_TRUE(input->text().isEmpty());
        EXPECT_FALSE(input->hasError());
    }
    // Nothing typed there shows in the log.
    EXPECT_FALSE(logText().contains(QStringLiteral("new-pass")));
    EXPECT_FALSE(logText().contains(QStringLiteral("not-it")));
}

TEST_F(MyProfilePageTest, cancellingThePasswordChangeKeepsEverything)
{
    typePasswords(staffPassword(), QStringLiteral("new-pass"), QStringLiteral("new-pass"));
    click(screen()->changePasswordButton());
    answer(false);
    // With no toast to wait for, the queue is drained so that any change would have happened
    // before the checks.
    test::drainEvents();
    EXPECT_TRUE(toastMessages().isEmpty());
    EXPECT_EQ(screen()->newPasswordInput()->text(), QStringLiteral("new-pass"));
    EXPECT_TRUE(passwordIs(staffPassword()));
}

TEST_F(MyProfilePageTest, busyButtonsIgnorePressesWhileTheirOperationRuns)
{
    typePasswords(staffPassword(), QStringLiteral("new-pass"), QStringLiteral("new-pass"));
    // Setting both providers directly puts the two buttons into their busy state without any
    // operation running.
    appContainer().set(isLoadingProvider, true);
    appContainer().set(isChangingUserPwd, true);
    test::drainEvents();
    ASSERT_TRUE(screen()->saveButton()->isBusy());
    ASSERT_TRUE(screen()->changePasswordButton()->isBusy());
    // Real mouse clicks send the press through the button's own event handling.
    QTest::mouseClick(screen()->saveButton(), Qt::LeftButton);
    QTest::mouseClick(screen()->changePasswordButton(), Qt::LeftButton);
    test::drainEvents();
    // No confirmation opened, so the busy buttons ignored the presses.
    EXPECT_EQ(confirmation(), nullptr);
    // Clearing both flags must end the busy state on each button.
    appContainer().set(isLoadingProvider, false);
    appContainer().set(isChangingUserPwd, false);
    test::drainEvents();
    EXPECT_FALSE(screen()->saveButton()->isBusy());
    EXPECT_FALSE(screen()->changePasswordButton()->isBusy());
}

TEST_F(MyProfilePageTest, aPickedPictureIsCheckedThenStored)
{
    FakePicker picker;
    // While `useIt` lives, the page opens the fake picker instead of a real chooser.
    const ScopedImageFileChooser useIt(picker);
    const QByteArray png = test::pngOf(QSize(64, 64), Qt::red);
    struct Case
    {
        const char *what;
        std::optional<QString> path;
        std::optional<QString> warning;
    };
    // Four refusals come before the accepted pick. A cancel shows no toast. Text named .png is
    // refused by its content. A real PNG padded with maxUserPictureBytes zero bytes is over the
    // limit. A path never written cannot be read.
    const QList<Case> cases{
        {"cancelled", std::nullopt, std::nullopt},
        {"not a picture", writeFile(QStringLiteral("notes.png"), "just text"),
         QStringLiteral("Choose a PNG or JPG image")},
        {"too large", writeFile(QStringLiteral("huge.png"), png + QByteArray(maxUserPictureBytes, '\0')),
         QStringLiteral("The picture is larger than 2 MB")},
        {"missing", dir.filePath(QStringLiteral("gone.png")), QStringLiteral("This file cannot be read")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        picker.path = c.path;
        // Here changePicture is called directly. The final pick goes through the avatar's edit
        // button, so both routes reach the chooser.
        screen()->changePicture();
        test::drainEvents();
        EXPECT_EQ(toastMessages(), c.warning ? QStringList{*c.warning} : QStringList());
        // No refused case stores any bytes.
        EXPECT_FALSE(stored(receptionId)->bytes);
        toastOverlay()->dismissAll();
    }
    picker.path = writeFile(QStringLiteral("me.png"), png);
    click(screen()->avatar()->editButton());
    ASSERT_TRUE(test::spinUntil([&] { return stored(receptionId)->bytes.has_value(); }));
    // The stored bytes are what storedPicture makes of the PNG with userPictureKeep, not the raw
    // file.
    EXPECT_EQ(stored(receptionId)->bytes, storedPicture(png, userPictureKeep));
    ASSERT_TRUE(test::spinUntil([&] { return screen()->avatar()->source() == UserAvatar::Source::bytes; }));
    EXPECT_TRUE(toastMessages().isEmpty());
    // Five calls: the four cases, the cancel included, plus the final pick.
    EXPECT_EQ(picker.asked, 5);
}

// A new picture is stored at once; the name and phone typed before and not saved yet stay as
// typed, and the field left alone follows the stored user. Save changes then stores the edits.
TEST_F(MyProfilePageTest, aPictureChangeKeepsTheUnsavedEditsOfTheOtherFields)
{
    FakePicker picker;
    const ScopedImageFileChooser useIt(picker);
    typeInto(screen()->fullNameInput(), QStringLiteral("Awa N. Diallo"));
    typeInto(screen()->phoneInput(), QStringLiteral("+237 699 111 222"));
    const QByteArray png = test::pngOf(QSize(64, 64), Qt::blue);
    picker.path = writeFile(QStringLiteral("me.png"), png);
    screen()->changePicture();
    // Waits until the page's user carries the stored picture, then drains so any form refresh that
    // follows has run before the fields are read.
    ASSERT_TRUE(test::spinUntil([&] { return screen()->user() && screen()->user()->bytes == storedPicture(png, userPictureKeep); }));
    test::drainEvents();
    EXPECT_EQ(screen()->fullNameInput()->text(), QStringLiteral("Awa N. Diallo"));
    EXPECT_EQ(screen()->phoneInput()->text(), QStringLiteral("+237 699 111 222"));
    EXPECT_EQ(screen()->emailInput()->text(), receptionEmail);
    // The picture update left the stored name as it was; the typed name is still unsaved.
    EXPECT_EQ(stored(receptionId)->name, QStringLiteral("Awa Ndiaye"));

    click(screen()->saveButton());
    answer(true);
    ASSERT_TRUE(
        test::spinUntil([&] { return stored(receptionId)->name == QStringLiteral("Awa N. Diallo"); }));
    EXPECT_EQ(stored(receptionId)->phone, QStringLiteral("+237 699 111 222"));
    // The later save keeps the picture stored before it.
    EXPECT_EQ(stored(receptionId)->bytes, storedPicture(png, userPictureKeep));
}

// One save is one "User updated" line, whichever way it is confirmed from the keyboard or the
// mouse; a password change writes none; a new picture is stored at once, as its own update with its
// own line, and the save after it adds one more.
TEST_F(MyProfilePageTest, eachSaveWritesOneJournalLineWhicheverWayItIsConfirmed)
{
    struct Way
    {
        const char *what;
        std::function<void()> confirm;
    };
    // confirmation() is read on each call, so it is looked up after a save has opened its dialog.
    const auto dialog = [] { return static_cast<QWidget *>(confirmation()); };
    const QList<Way> ways{
        {"Save clicked, Confirm clicked",
         [&] {
             click(screen()->saveButton());
             answer(true);
         }},
        {"Save clicked, Enter on the dialog",
         [&] {
             click(screen()->saveButton());
             ASSERT_NE(dialog(), nullptr);
             QTest::keyClick(dialog(), Qt::Key_Return);
         }},
        {"Enter in the last field, Save clicked, Enter on the focused Confirm",
         [&] {
             // Return in the last field must not save by itself. The round still expects exactly
             // one journal line, after Save is clicked.
             QTest::keyClick(screen()->phoneInput()->lineEdit(), Qt::Key_Return);
             test::drainEvents();
             click(screen()->saveButton());
             ASSERT_NE(dialog(), nullptr);
             // The dialog opens with its confirm button focused, so Enter on the focus widget
             // confirms.
             ASSERT_EQ(dialog()->focusWidget(), confirmation()->confirmButton());
             QTest::keyClick(dialog()->focusWidget(), Qt::Key_Enter);
         }},
        {"Space on Save, Enter on Confirm, Enter on Save again",
         [&] {
             screen()->saveButton()->setFocus();
             QTest::keyClick(screen()->saveButton(), Qt::Key_Space);
             test::drainEvents();
             ASSERT_NE(dialog(), nullptr);
             QTest::keyClick(confirmation()->confirmButton(), Qt::Key_Return);
             test::drainEvents();
             // Return on Save after the save has run must neither leave a dialog open nor add a
             // second journal line, as the checks below require.
             QTest::keyClick(screen()->saveButton(), Qt::Key_Return);
         }},
    };
    int round = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        toastOverlay()->dismissAll();
        const int before = userUpdates();
        // Each round types a different phone ending in the round number, so every save stores a
        // real change and the stored phone identifies the round.
        const QString phone = QStringLiteral("+237 699 000 %1").arg(++round);
        typeInto(screen()->phoneInput(), phone);
        way.confirm();
        ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
        test::drainEvents();
        EXPECT_EQ(confirmation(), nullptr);
        EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Update successful")});
        EXPECT_EQ(stored(receptionId)->phone, phone);
        // Exactly one line per round, whichever way the save was confirmed.
        EXPECT_EQ(userUpdates(), before + 1);
    }

    toastOverlay()->dismissAll();
    const int beforePassword = userUpdates();
    typePasswords(staffPassword(), QStringLiteral("new-pass"), QStringLiteral("new-pass"));
    click(screen()->changePasswordButton());
    answer(true);
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_TRUE(passwordIs(QStringLiteral("new-pass")));
    // The password change adds no user_updated line.
    EXPECT_EQ(userUpdates(), beforePassword);

    toastOverlay()->dismissAll();
    FakePicker picker;
    const ScopedImageFileChooser useIt(picker);
    const QByteArray png = test::pngOf(QSize(32, 32), Qt::green);
    picker.path = writeFile(QStringLiteral("me.png"), png);
    const int beforePicture = userUpdates();
    // The picture goes through the avatar's edit button. It adds one line at once with no toast,
    // and the save after it brings the total to two.
    click(screen()->avatar()->editButton());
    ASSERT_TRUE(test::spinUntil([&] { return screen()->user() && screen()->user()->bytes; }));
    test::drainEvents();
    EXPECT_TRUE(toastMessages().isEmpty());
    EXPECT_EQ(userUpdates(), beforePicture + 1);
    click(screen()->saveButton());
    answer(true);
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(userUpdates(), beforePicture + 2);
}

TEST_F(MyProfilePageTest, theAvatarPreviewsOnlyAPictureLink)
{
    appContainer().set(isLoadingProvider, false);
    FakePicker picker;
    const ScopedImageFileChooser useIt(picker);
    picker.path = writeFile(QStringLiteral("me.png"), test::pngOf(QSize(32, 32), Qt::blue));
    screen()->changePicture();
    ASSERT_TRUE(test::spinUntil([&] { return screen()->user() && screen()->user()->bytes; }));
    // Clicking an avatar that holds stored bytes must open no dialog. The loop checks every
    // top-level widget for a visible QDialog.
    click(screen()->avatar());
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QDialog *>(widget) && widget->isVisible()) << "a preview opened";
}

} // namespace

namespace {

using NobodySignedInTest = test::StaffScreensTest;

TEST_F(NobodySignedInTest, theFormIsEmptySaveDoesNothingAndAPasswordChangeFails)
{
    // The page is built and shown directly, without open(), while nobody is signed in.
    MyProfilePage screen;
    installToastOverlay(&screen);
    screen.resize(1000, 700);
    screen.show();
    ASSERT_TRUE(test::spinUntil([&] { return screen.view() == MyProfilePage::View::form; }));
    EXPECT_FALSE(screen.user());
    EXPECT_TRUE(screen.fullNameInput()->text().isEmpty());
    // With no user, saveChanges opens no confirmation.
    screen.saveChanges();
    test::drainEvents();
    EXPECT_EQ(confirmation(), nullptr);

    type(screen.oldPasswordInput()->lineEdit(), staffPassword());
    type(screen.newPasswordInput()->lineEdit(), QStringLiteral("new-pass"));
    type(screen.confirmPasswordInput()->lineEdit(), QStringLiteral("new-pass"));
    // The password change still asks for confirmation. Its failure is reported only after the
    // answer, as a toast.
    screen.changePassword();
    test::drainEvents();
    answer(true);
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("No user found")});
}

} // namespace
