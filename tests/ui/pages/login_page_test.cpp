/*
 * Drives the sign-in screen through the ScreensTest fixture, which provides a window host, the app
 * router, a loopback server and a secure-store double. Helpers find the LoginPage, type into its
 * email and password inputs and click its sign-in button, and each test then reads the field
 * errors, the page error, the router location or the server's recorded requests. Tests that loop
 * over cases reset the host and the router at the end of each pass, so the next start("/login")
 * builds a fresh screen. Server delays and secure-store failures are injected before the press
 * that should meet them.
 */
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/pages/auth/login_page.h"
#include "state/providers/nav_provider.h"
#include "screens_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace quelmo;

namespace {

class LoginPageTest : public test::ScreensTest
{
protected:
    // Uses a non-fatal check because a fatal GoogleTest assertion cannot return from a function
    // that returns a pointer. Each caller asserts on the result itself before using it.
    LoginPage *login()
    {
        auto *screen = page<LoginPage>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    void press(LoginPage *screen) { QTest::mouseClick(screen->signInButton(), Qt::LeftButton); }

    // The typed text is added to whatever the line edits already hold. Replacing the text needs
    // setText or clearing first.
    void fill(LoginPage *screen, const QString &email, const QString &typed)
    {
        QTest::keyClicks(screen->emailInput()->lineEdit(), email);
        QTest::keyClicks(screen->passwordInput()->lineEdit(), typed);
    }
};

// Each case fills some fields and presses sign-in. A nullopt message means that field must show no
// error. For example, an email with an empty password leaves only the password field marked.
TEST_F(LoginPageTest, emptyFieldsShowTheRequiredMessageInTheActiveLanguage)
{
    struct Case
    {
        const AppLocalizations *loc;
        QString email;
        QString typed;
        std::optional<QString> emailMessage;
        std::optional<QString> passwordMessage;
    };
    const QString required = QStringLiteral("This field is required");
    const QString obligatoire = QStringLiteral("Ce champ est obligatoire");
    const Case cases[] = {
        {&english, {}, {}, required, required},
        {&english, QStringLiteral("a@b.c"), {}, std::nullopt, required},
        {&french, {}, QStringLiteral("x"), obligatoire, std::nullopt},
        {&french, {}, {}, obligatoire, obligatoire},
    };
    for (const Case &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        // Each pass starts from a fresh screen because the host and the router are reset at the
        // end of the previous pass.
        start(QStringLiteral("/login"));
        LoginPage *screen = login();
        ASSERT_NE(screen, nullptr);
        fill(screen, c.email, c.typed);
        press(screen);
        test::drainEvents();
        EXPECT_EQ(screen->emailInput()->errorText(), c.emailMessage);
        EXPECT_EQ(screen->passwordInput()->errorText(), c.passwordMessage);
        // Nothing was sent: a refused form never reaches the server.
        EXPECT_TRUE(server.requestsTo(QStringLiteral("auth/login")).isEmpty());
        EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
        host.reset();
        resetAppRouterForTesting();
    }
}

// The form card stands centred in the window: a message under a field, or a refused sign-in,
// must not make it grow and move the fields and the button under the pointer.
TEST_F(LoginPageTest, messagesAndARefusalMoveNoFieldNorTheButton)
{
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    // Records each field's, the button's and the checkbox's place in window coordinates, so any
    // shift or resize of the card shows as a changed rectangle.
    const auto places = [&] {
        return QList<QRect>{
            QRect(screen->emailInput()->lineEdit()->mapTo(window.get(), QPoint()),
                  screen->emailInput()->size()),
            QRect(screen->passwordInput()->lineEdit()->mapTo(window.get(), QPoint()),
                  screen->passwordInput()->size()),
            QRect(screen->signInButton()->mapTo(window.get(), QPoint()), screen->signInButton()->size()),
            QRect(screen->rememberBox()->mapTo(window.get(), QPoint()), screen->rememberBox()->size())};
    };
    // The positions are compared twice: after the local required-field messages, and again after
    // the server's refusal message has arrived and the events have been processed.
    const QList<QRect> before = places();
    press(screen);
    test::drainEvents();
    EXPECT_EQ(screen->emailInput()->errorText(), english.fieldRequired());
    EXPECT_EQ(places(), before);

    fill(screen, awaEmail, QStringLiteral("wrong password"));
    press(screen);
    ASSERT_TRUE(test::spinUntil([&] { return screen->errorText().has_value(); }));
    test::drainEvents();
    EXPECT_EQ(places(), before);
}

TEST_F(LoginPageTest, theScreenReadsInFrenchWithTheFrenchLocalisations)
{
    AppLocalizations::setCurrent(french);
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->signInButton()->text(), QStringLiteral("Se connecter"));
    EXPECT_EQ(screen->rememberBox()->text(), QStringLiteral("Se souvenir de moi"));
    EXPECT_EQ(screen->passwordInput()->label()->text(), QStringLiteral("Mot de passe"));
    QStringList texts;
    // The French texts can sit in any label under the screen, so every QLabel child is collected
    // rather than one named widget.
    for (const QLabel *label : screen->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Bienvenue")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Contacter le support")));
}

TEST_F(LoginPageTest, aRefusedSignInShowsItsMessageAndKeepsTheFields)
{
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    // The wrong password comes back as a refusal, and both inputs must still hold what was typed
    // so the user can correct it.
    fill(screen, awaEmail, QStringLiteral("wrong"));
    press(screen);
    ASSERT_TRUE(test::spinUntil([&] { return screen->errorText().has_value(); }));
    EXPECT_EQ(*screen->errorText(), QStringLiteral("Invalid email or password"));
    EXPECT_EQ(screen->emailInput()->text(), awaEmail);
    EXPECT_EQ(screen->passwordInput()->text(), QStringLiteral("wrong"));
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
}

TEST_F(LoginPageTest, signingInGoesHomeAndRemembersTheProfileOnlyWhenAsked)
{
    // The remember box starts checked. In the pass without remembering, it is unchecked by a click
    // near its left edge at half its height, instead of QTest's default centre point.
    for (const bool remember : {false, true}) {
        start(QStringLiteral("/login"));
        LoginPage *screen = login();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->rememberBox()->isChecked());
        if (!remember)
            QTest::mouseClick(screen->rememberBox(), Qt::LeftButton, {},
                              QPoint(8, screen->rememberBox()->height() / 2));
        EXPECT_EQ(screen->rememberBox()->isChecked(), remember);
        // The e-mail address reaches the server as typed, spaces included: it refuses it.
        fill(screen, QStringLiteral(" ") + awaEmail, password);
        press(screen);
        ASSERT_TRUE(test::spinUntil([&] { return screen->errorText().has_value(); }));
        EXPECT_EQ(
            server.requestsTo(QStringLiteral("auth/login")).last().json()[QStringLiteral("email")].toString(),
            QStringLiteral(" ") + awaEmail);

        // setText replaces the address, whereas fill would add to it. The password typed earlier
        // is still in its field.
        screen->emailInput()->lineEdit()->setText(awaEmail);
        press(screen);
        ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/home"); }));
        // One remembered profile when the box is checked, none otherwise. The nav provider must
        // also hold the new path.
        EXPECT_EQ(StorageService::getSavedUsers().size(), remember ? 1 : 0);
        EXPECT_EQ(appContainer().read(navPathProvider), QStringLiteral("/home"));
        host.reset();
        resetAppRouterForTesting();
    }
}

// The picture behind the form, as large as the window, is held while the screen shows only: the
// screen left lets it go, and shows as it was when it comes back.
TEST_F(LoginPageTest, theBackgroundPictureIsHeldOnlyWhileTheScreenShows)
{
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    // A grab taken while showing is the reference that the screen must match again after it is
    // hidden and shown.
    const QImage before = screen->grab().toImage();
    EXPECT_TRUE(screen->background().holdsPicture());

    // Hiding the screen must release the picture, and showing it again must restore it with
    // identical pixels once the events are processed.
    screen->hide();
    EXPECT_FALSE(screen->background().holdsPicture());
    screen->show();
    test::drainEvents();
    EXPECT_EQ(screen->grab().toImage(), before);
}

// The system's keyring is missing or refuses: the screen says so in the active language, and the
// log holds the failure in plain words.
TEST_F(LoginPageTest, aFailingKeyringIsNamedOnScreenAndInTheLog)
{
    struct Case
    {
        const AppLocalizations *loc;
        storage::SecureStoreProblem problem;
        QString message;
    };
    const Case cases[] = {
        {&french, storage::SecureStoreProblem::unavailable,
         QStringLiteral(
             "Le trousseau sécurisé du système, qui garde les jetons de connexion, est introuvable ou "
             "ne répond pas")},
        {&english, storage::SecureStoreProblem::refused,
         QStringLiteral("The system's secure keyring refused access to the sign-in tokens")},
    };
    for (const Case &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        // Every secure-store operation then fails with the given problem and reason. The on-screen
        // message depends only on the problem kind and the active language, not on the reason
        // text.
        secure->failEveryOperation(c.problem, QStringLiteral("keyring says no"));
        start(QStringLiteral("/login"));
        LoginPage *screen = login();
        ASSERT_NE(screen, nullptr);
        fill(screen, awaEmail, password);
        press(screen);
        ASSERT_TRUE(test::spinUntil([&] { return screen->errorText().has_value(); }));
        EXPECT_EQ(*screen->errorText(), c.message);
        EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
        host.reset();
        resetAppRouterForTesting();
    }
    // The log gathers both passes, so it is read once after the loop. It must hold the failed
    // write of the token key with the reason passed in, and not the other prefixed form.
    QFile log(LogService::instance().filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(
        logged.contains(QStringLiteral("Secure store: cannot write \"api_token_key\": keyring says no")))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("\u26D4 store:"))) << logged.toStdString();
}

TEST_F(LoginPageTest, thePasswordEyeTogglesTheTextWithoutTouchingItsMessage)
{
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    // Pressing with empty fields puts an error on the password input, so the toggle can be checked
    // against a field that already shows a message.
    press(screen);
    CustomInput *input = screen->passwordInput();
    ASSERT_TRUE(input->hasError());
    EXPECT_EQ(input->lineEdit()->echoMode(), QLineEdit::Password);
    // Each trigger flips the echo mode between hidden and plain, and the error stays in both
    // states.
    input->eyeAction()->trigger();
    EXPECT_EQ(input->lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(input->hasError());
    input->eyeAction()->trigger();
    EXPECT_EQ(input->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginPageTest, enterInThePasswordSignsIn)
{
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    fill(screen, awaEmail, password);
    // Return in the password field submits the form, just as the button does, and the user reaches
    // home.
    QTest::keyClick(screen->passwordInput()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/home"); }));
}

TEST_F(LoginPageTest, theSignInButtonIgnoresPressesWhileASignInRuns)
{
    start(QStringLiteral("/login"));
    LoginPage *screen = login();
    ASSERT_NE(screen, nullptr);
    fill(screen, awaEmail, password);
    // The 300 ms delay on the login route keeps the first request running long enough for the
    // button to show busy and for the extra mouse and Space presses to land.
    server.addFault(QStringLiteral("auth/login"),
                    test::LoopbackFault{.delay = std::chrono::milliseconds(300)});
    press(screen);
    ASSERT_TRUE(test::spinUntil([&] { return screen->signInButton()->isBusy(); }));
    press(screen);
    QTest::keyClick(screen->signInButton(), Qt::Key_Space);
    ASSERT_TRUE(test::spinUntil([] { return appRouter().location() == QStringLiteral("/home"); }));
    // Neither the second click nor the Space key starts another request, so the server records
    // exactly one.
    EXPECT_EQ(server.requestsTo(QStringLiteral("auth/login")).size(), 1);
}

} // namespace
