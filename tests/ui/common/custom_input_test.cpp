/*
 * Tests CustomInput. Covered: when a validator's message and red border appear and clear, and that
 * the message line is reserved so nothing moves. Also covered: validateAll across fields including
 * the password comparison, the eye button, messages set from outside, and text set from code
 * starting the field afresh. Most tests run once in English and once in French. inError reads the
 * red-border state and shownMessage the visible message label.
 */
#include "ui/common/custom_input.h"
#include "components_fixture.h"
#include "support/async_test.h"
#include "state/theme.h"
#include "base/validators.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quelmo;

namespace {

class CustomInputTest : public test::ComponentsTest
{
protected:
    static bool inError(const CustomInput &input)
    {
        // The red-border state is the line edit's CustomTheme::errorProperty.
        return input.lineEdit()->property(CustomTheme::errorProperty).toBool();
    }

    // The message under the field, as the user sees it; null when none shows.
    static std::optional<QString> shownMessage(const CustomInput &input)
    {
        const auto *label = input.findChild<QLabel *>(QStringLiteral("inputError"));
        // isHidden rather than isVisible, so the answer does not depend on whether the parent
        // widgets are shown.
        if (!label || label->isHidden())
            return std::nullopt;
        return label->text();
    }
};

TEST_F(CustomInputTest, failedCheck_showsTheMessageAndRedBorderUntilTheTextIsCorrected)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        CustomInput input(loc->pick(u"Mot de passe", u"Password"),
                          {.validator = [loc](const QString &text) { return strValidator(text, *loc); }},
                          &window);
        input.show();
        EXPECT_EQ(input.label()->text(), loc->pick(u"Mot de passe", u"Password"));
        EXPECT_FALSE(inError(input)); // nothing is checked before the form asks

        // The first validate on an empty field fails; from then on each edit checks again.
        EXPECT_FALSE(input.validate());
        EXPECT_EQ(shownMessage(input), loc->fieldRequired());
        EXPECT_TRUE(inError(input));

        QTest::keyClicks(input.lineEdit(), QStringLiteral("s3cret"));
        EXPECT_EQ(shownMessage(input), std::nullopt);
        EXPECT_FALSE(inError(input));

        // Clearing the text is an edit too, so the required message returns at once.
        input.lineEdit()->clear(); // emptied again: the message comes back at once
        EXPECT_EQ(shownMessage(input), loc->fieldRequired());
        EXPECT_TRUE(inError(input));
    }
}

// A form whose fields show their messages keeps every field and button where it was: the line of
// a checked field's message is there before any message shows.
TEST_F(CustomInputTest, aMessageShowingMovesNothingAroundTheField)
{
    QWidget form(&window);
    auto *column = new QVBoxLayout(&form);
    column->setSpacing(10);
    CustomInput *email =
        customInput(QStringLiteral("Email"),
                    {.validator = [&](const QString &t) { return strValidator(t, english); }}, &form);
    CustomInput *password = customInput(
        QStringLiteral("Password"),
        {.validator = [&](const QString &t) { return strValidator(t, english); }, .obscureText = true},
        &form);
    auto *signIn = new QPushButton(QStringLiteral("Sign in"), &form);
    column->addWidget(email);
    column->addWidget(password);
    column->addWidget(signIn);
    column->addStretch(1);
    form.resize(400, 400);
    form.show();
    // Geometries are measured after pending events run, so the comparisons start from a laid-out
    // form.
    test::drainEvents();
    // Mapped into the form's coordinates by adding the input's position.
    const QRect passwordField = password->lineEdit()->geometry().translated(password->pos());
    const QRect button = signIn->geometry();
    const int height = email->height();

    EXPECT_FALSE(CustomInput::validateAll({email, password}));
    test::drainEvents();
    EXPECT_EQ(shownMessage(*email), english.fieldRequired());
    EXPECT_EQ(password->lineEdit()->geometry().translated(password->pos()), passwordField);
    EXPECT_EQ(signIn->geometry(), button);
    EXPECT_EQ(email->height(), height);

    // Corrected: the message goes, and still nothing moves.
    email->setText(QStringLiteral("awa@hotel.test"));
    test::drainEvents();
    EXPECT_EQ(shownMessage(*email), std::nullopt);
    EXPECT_EQ(signIn->geometry(), button);

    // A field that is never refused keeps no line for a message.
    CustomInput plain(QStringLiteral("Phone"));
    // A field without a validator keeps no message line, so it is shorter than a checked one.
    EXPECT_LT(plain.sizeHint().height(), email->sizeHint().height());
}

TEST_F(CustomInputTest, withoutValidator_neverReportsAnError)
{
    CustomInput input(QStringLiteral("Full name"));
    EXPECT_TRUE(input.validate());
    EXPECT_FALSE(input.hasError());
    EXPECT_FALSE(inError(input));
}

TEST_F(CustomInputTest, validateAll_checksEveryFieldAndComparesPasswords)
{
    CustomInput password(QStringLiteral("Password"), {.obscureText = true}, &window);
    CustomInput confirm(QStringLiteral("Confirm password"), {.obscureText = true}, &window);
    // The validators capture each other's inputs by reference, and each compares its own text with
    // the other's current text.
    password.setValidator([&](const QString &t) { return comparePwdsValidator(t, confirm.text(), english); });
    confirm.setValidator([&](const QString &t) { return comparePwdsValidator(t, password.text(), english); });

    EXPECT_FALSE(CustomInput::validateAll({&password, &confirm}));
    // Both empty fields fail the required rule before any comparison.
    EXPECT_EQ(password.errorText(), english.fieldRequired());
    EXPECT_EQ(confirm.errorText(), english.fieldRequired());

    password.setText(QStringLiteral("Secret"));
    // The comparison is case-sensitive: "Secret" and "secret" do not match.
    confirm.setText(QStringLiteral("secret"));
    EXPECT_FALSE(CustomInput::validateAll({&password, &confirm}));
    EXPECT_EQ(confirm.errorText(), english.passwordsDoNotMatch());

    confirm.setText(QStringLiteral("Secret"));
    EXPECT_TRUE(CustomInput::validateAll({&password, &confirm}));
}

TEST_F(CustomInputTest, eyeButton_togglesHiddenTextWithoutTouchingTheCheck)
{
    CustomInput input(
        QStringLiteral("Password"),
        {.validator = [&](const QString &t) { return strValidator(t, english); }, .obscureText = true},
        &window);
    ASSERT_NE(input.eyeAction(), nullptr);
    EXPECT_EQ(input.lineEdit()->echoMode(), QLineEdit::Password);
    input.validate();

    input.eyeAction()->trigger();
    EXPECT_EQ(input.lineEdit()->echoMode(), QLineEdit::Normal);
    // Showing the text keeps the earlier failed check and its red border.
    EXPECT_TRUE(inError(input));
    input.eyeAction()->trigger();
    EXPECT_EQ(input.lineEdit()->echoMode(), QLineEdit::Password);

    CustomInput plain(QStringLiteral("Phone"));
    EXPECT_EQ(plain.eyeAction(), nullptr);
    EXPECT_EQ(plain.lineEdit()->echoMode(), QLineEdit::Normal);
}

TEST_F(CustomInputTest, outsideMessage_showsUntilClearedOrUntilTheFieldsOwnCheckFails)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        CustomInput input(QStringLiteral("Password"),
                          {.validator = [loc](const QString &t) { return strValidator(t, *loc); }}, &window);
        input.show();
        input.setErrorText(QStringLiteral("Incorrect password"));
        EXPECT_EQ(shownMessage(input), QStringLiteral("Incorrect password"));
        EXPECT_TRUE(inError(input));
        input.setText(QStringLiteral("other"));
        // Changing the text does not clear a message set from outside; only
        // setErrorText(std::nullopt) does.
        EXPECT_EQ(input.errorText(), QStringLiteral("Incorrect password"));
        input.setErrorText(std::nullopt);
        EXPECT_FALSE(inError(input));

        // A refusal of the last attempt, then the field emptied and the form sent again: the
        // field's own message shows, not the older refusal.
        input.setErrorText(QStringLiteral("Incorrect password"));
        input.lineEdit()->clear();
        // validate replaces the outside message with the field's own required message.
        EXPECT_FALSE(input.validate());
        EXPECT_EQ(shownMessage(input), loc->fieldRequired());
        QTest::keyClicks(input.lineEdit(), QStringLiteral("s3cret"));
        EXPECT_EQ(shownMessage(input), std::nullopt);
    }
}

// A form saved and emptied from code shows no message, though a check had failed before.
TEST_F(CustomInputTest, textSetFromCode_startsTheFieldAfresh)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        CustomInput amount(loc->pick(u"Montant", u"Amount"),
                           {.validator = [loc](const QString &t) { return strValidator(t, *loc); }}, &window);
        amount.show();
        EXPECT_FALSE(amount.validate());
        EXPECT_EQ(shownMessage(amount), loc->fieldRequired());
        QTest::keyClicks(amount.lineEdit(), QStringLiteral("15000"));
        EXPECT_EQ(shownMessage(amount), std::nullopt);

        // setText from code clears the message and the red border and stops checking on each edit.
        amount.setText(QString()); // the payment was stored
        EXPECT_EQ(shownMessage(amount), std::nullopt);
        EXPECT_FALSE(inError(amount));
        QTest::keyClicks(amount.lineEdit(), QStringLiteral("1"));
        QTest::keyClick(amount.lineEdit(), Qt::Key_Backspace);
        // Typing and then erasing after setText shows no message until validate is called again.
        EXPECT_EQ(shownMessage(amount), std::nullopt); // no check until the form asks again
        EXPECT_FALSE(amount.validate());
        EXPECT_EQ(shownMessage(amount), loc->fieldRequired());
    }
}

} // namespace
