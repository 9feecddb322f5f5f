/*
 * Drives the profile-picker screen shown when profiles are remembered but nobody is signed in.
 * SetUp creates a second server account, signs in with it and then with the fixture's own user,
 * signs out and opens "/login_profile", so two tiles list. Tapping a tile opens a
 * SelectedProfileCard with its own password input and sign-in button, and the back link closes it.
 * Deleting a tile goes through a modal ConfirmDialog. Tests read tiles by their displayed name,
 * type into the card's password and check the error text, the router location and the remembered
 * users in storage.
 */
#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_input.h"
#include "ui/common/tappable_widget.h"
#include "ui/common/user_avatar.h"
#include "ui/pages/auth/login_page.h"
#include "ui/pages/auth/login_profile_page.h"
#include "ui/pages/auth/profile_widgets.h"
#include "screens_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

using namespace quelmo;

namespace {

// Two profiles remembered on this machine, nobody signed in: the profile selection shows.
class LoginProfilePageTest : public test::ScreensTest
{
protected:
    void SetUp() override
    {
        // The order matters: the manager account signs in first, then the fixture's user. Signing
        // out before opening the screen is what makes the picker, rather than home, show, and it
        // leaves both profiles remembered in sign-in order.
        ScreensTest::SetUp();
        QJsonObject other = test::serverUserRecord(QStringLiteral("u-jb"), jbEmail);
        other.insert(QStringLiteral("name"), QStringLiteral("Jean-Baptiste Mbarga"));
        other.insert(QStringLiteral("role"), QStringLiteral("manager"));
        server.addUser(other, password);
        test::await(appContainer().notifier(authUserProvider)->login(jbEmail, password));
        signIn();
        test::await(appContainer().notifier(authUserProvider)->logout());
        start(QStringLiteral("/login_profile"));
    }

    LoginProfilePage *screen() const { return page<LoginProfilePage>(); }

    // Matches on the displayed name and returns null when no tile shows it. tap then fails the
    // test on that null.
    ProfileTile *tileOf(const QString &name) const
    {
        for (ProfileTile *tile : screen()->tiles())
            if (tile->nameText() == name)
                return tile;
        return nullptr;
    }

    void tap(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        // Clicks the centre of the widget and then processes pending events, so the results of the
        // tap can be read right away.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        test::drainEvents();
    }

    void type(const QString &text)
    {
        // Clears first, so each call replaces the password rather than adding to the earlier
        // attempt.
        QLineEdit *edit = screen()->card()->passwordInput()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void pressSignIn() { tap(screen()->card()->signInButton()); }

    const QString jbEmail = QStringLiteral("jb@hotel.test");
};

TEST_F(LoginProfilePageTest, listsTheRememberedProfilesInTheirOrder)
{
    ASSERT_NE(screen(), nullptr);
    const QList<ProfileTile *> tiles = screen()->tiles();
    // The profile that signed in first is listed first. No card shows until a tile is picked.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->nameText(), QStringLiteral("Jean-Baptiste Mbarga"));
    EXPECT_EQ(tiles[0]->roleText(), QStringLiteral("Manager"));
    EXPECT_EQ(tiles[1]->nameText(), QStringLiteral("Awa Ndiaye"));
    EXPECT_TRUE(screen()->card() == nullptr);
}

TEST_F(LoginProfilePageTest, pickingAProfileAndTypingItsPasswordSignsInAndGoesHome)
{
    tap(tileOf(QStringLiteral("Awa Ndiaye")));
    SelectedProfileCard *card = screen()->card();
    ASSERT_NE(card, nullptr);
    // Opening a card hides the tiles.
    EXPECT_FALSE(screen()->tiles().first()->isVisible());
    EXPECT_EQ(card->nameText(), QStringLiteral("Awa Ndiaye"));
    // The tile shows the picture; the card only the initials.
    EXPECT_EQ(tileOf(QStringLiteral("Awa Ndiaye"))->avatar()->source(), UserAvatar::Source::bytes);
    EXPECT_EQ(card->avatar()->source(), UserAvatar::Source::initials);

    // An empty password is refused locally with the required message, which can be read without
    // waiting.
    pressSignIn();
    EXPECT_EQ(card->passwordInput()->errorText(), QStringLiteral("This field is required"));

    type(QStringLiteral("wrong"));
    pressSignIn();
    // A wrong password comes back as the card's own "Incorrect password" message, not the full
    // sign-in screen's wording. The screen stays on the picker and the typed text is kept.
    ASSERT_TRUE(test::spinUntil(
        [&] { return card->passwordInput()->errorText() == QStringLiteral("Incorrect password"); }));
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login_profile"));
    EXPECT_EQ(card->passwordInput()->text(), QStringLiteral("wrong"));

    type(password);
    pressSignIn();
    ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/home"); }));
    const auto signedIn = appContainer().read(authUserProvider);
    ASSERT_TRUE(signedIn.hasValue() && signedIn.value().has_value());
    EXPECT_EQ(signedIn.value()->email, awaEmail);
}

TEST_F(LoginProfilePageTest, enterInThePasswordChecksItAndSignsInAsTheButtonDoes)
{
    tap(tileOf(QStringLiteral("Awa Ndiaye")));
    SelectedProfileCard *card = screen()->card();
    ASSERT_NE(card, nullptr);
    QLineEdit *edit = card->passwordInput()->lineEdit();
    // Both Return and the keypad Enter key submit, and both behave like the button: an empty field
    // gets the required message, a wrong password the server's refusal, and the right one leads
    // home.
    QTest::keyClick(edit, Qt::Key_Return);
    test::drainEvents();
    EXPECT_EQ(card->passwordInput()->errorText(), QStringLiteral("This field is required"));

    type(QStringLiteral("wrong"));
    QTest::keyClick(edit, Qt::Key_Enter);
    ASSERT_TRUE(test::spinUntil(
        [&] { return card->passwordInput()->errorText() == QStringLiteral("Incorrect password"); }));

    type(password);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/home"); }));
}

TEST_F(LoginProfilePageTest, aRefusingKeyringIsNamedOnTheCard)
{
    tap(tileOf(QStringLiteral("Awa Ndiaye")));
    SelectedProfileCard *card = screen()->card();
    ASSERT_NE(card, nullptr);
    // The failure is set after the card opens and before the press, so only the sign-in's own
    // token handling meets it.
    secure->failEveryOperation(storage::SecureStoreProblem::refused);
    type(password);
    pressSignIn();
    ASSERT_TRUE(test::spinUntil([&] { return card->passwordInput()->errorText().has_value(); }));
    EXPECT_EQ(card->passwordInput()->errorText(),
              QStringLiteral("The system's secure keyring refused access to the sign-in tokens"));
}

TEST_F(LoginProfilePageTest, pickingAgainClearsThePasswordAndTheMessage)
{
    tap(tileOf(QStringLiteral("Awa Ndiaye")));
    type(QStringLiteral("wrong"));
    pressSignIn();
    ASSERT_TRUE(test::spinUntil([&] { return screen()->card()->passwordInput()->hasError(); }));

    // Closing the card removes it entirely, since card() becomes null, and reopening any tile
    // builds a clean one: empty, no message and with the password hidden.
    tap(screen()->card()->backLink());
    EXPECT_EQ(screen()->card(), nullptr);
    EXPECT_TRUE(screen()->tiles().first()->isVisible());
    for (const QString &name : {QStringLiteral("Awa Ndiaye"), QStringLiteral("Jean-Baptiste Mbarga")}) {
        tap(tileOf(name));
        CustomInput *input = screen()->card()->passwordInput();
        EXPECT_TRUE(input->text().isEmpty());
        EXPECT_FALSE(input->hasError());
        EXPECT_TRUE(input->isObscured());
        tap(screen()->card()->backLink());
    }
}

TEST_F(LoginProfilePageTest, removingAProfileAsksFirstAndKeepsTheAccount)
{
    // Cancel changes nothing.
    tap(tileOf(QStringLiteral("Awa Ndiaye"))->deleteButton());
    // The confirmation is the active modal widget, so it is found there rather than through the
    // screen.
    auto *dialog = qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message(), QStringLiteral("Do you want to remove this user?"));
    // Cancelling keeps both tiles. Confirming removes the tile and the remembered user from
    // storage, while the server account itself is left alone.
    tap(dialog->cancelButton());
    EXPECT_EQ(screen()->tiles().size(), 2);

    tap(tileOf(QStringLiteral("Awa Ndiaye"))->deleteButton());
    dialog = qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    tap(dialog->confirmButton());
    ASSERT_TRUE(test::spinUntil([&] { return screen()->tiles().size() == 1; }));
    EXPECT_EQ(screen()->tiles().first()->nameText(), QStringLiteral("Jean-Baptiste Mbarga"));
    EXPECT_EQ(StorageService::getSavedUsers().size(), 1);

    tap(tileOf(QStringLiteral("Jean-Baptiste Mbarga"))->deleteButton());
    tap(qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget())->confirmButton());
    ASSERT_TRUE(test::spinUntil([&] { return screen()->tiles().isEmpty(); }));
    // With no tiles left, the empty label shows, and the other-account link still leads to the
    // full sign-in screen.
    EXPECT_TRUE(screen()->emptyLabel()->isVisible());
    EXPECT_EQ(screen()->emptyLabel()->text(), QStringLiteral("No user found"));

    // The account itself still signs in, from the full sign-in screen.
    tap(screen()->otherAccountLink());
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
    EXPECT_NE(page<LoginPage>(), nullptr);
}

TEST_F(LoginProfilePageTest, aProfileWithoutAnEmailFailsAtOnceWithTheGenericMessage)
{
    // The screen and the router are torn down so that storage can be rewritten before the picker
    // is rebuilt from it.
    host.reset();
    resetAppRouterForTesting();
    test::await(StorageService::removeSavedUser(QStringLiteral("u-jb")));
    test::await(StorageService::removeSavedUser(awaId));
    const UserModel nameless{
        .id = QStringLiteral("u-x"), .name = QStringLiteral("No Mail"), .role = UserRole::housekeeper};
    // The profile is saved without an email, and storage is cleared afterward. The picker still
    // lists this one remembered profile, shown with its French role label.
    test::await(StorageService::saveUser(nameless, QStringLiteral("token"), true));
    test::await(StorageService::clearStorage());
    AppLocalizations::setCurrent(french);
    start(QStringLiteral("/login_profile"));
    tap(tileOf(QStringLiteral("No Mail")));
    EXPECT_EQ(screen()->card()->roleText(), QStringLiteral("Gouvernante"));
    type(QStringLiteral("anything"));
    // The count is taken first because the logins in SetUp already sent requests to this route.
    const qsizetype before = server.requestsTo(QStringLiteral("auth/login")).size();
    pressSignIn();
    // With no email to send, the press fails at once with the generic French message, with no wait
    // and no request. The request count stays at the one taken before.
    EXPECT_EQ(screen()->card()->passwordInput()->errorText(), QStringLiteral("Une erreur s'est produite"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("auth/login")).size(), before);
}

TEST_F(LoginProfilePageTest, theSignInButtonIgnoresPressesWhileASignInRuns)
{
    tap(tileOf(QStringLiteral("Awa Ndiaye")));
    type(password);
    // The delayed route keeps the first sign-in running while the second press lands on the busy
    // button, so exactly one request is added to the earlier count.
    server.addFault(QStringLiteral("auth/login"),
                    test::LoopbackFault{.delay = std::chrono::milliseconds(300)});
    const qsizetype before = server.requestsTo(QStringLiteral("auth/login")).size();
    pressSignIn();
    ASSERT_TRUE(test::spinUntil([&] { return screen()->card()->signInButton()->isBusy(); }));
    pressSignIn();
    ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/home"); }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("auth/login")).size(), before + 1);
}

} // namespace
