#pragma once

#include "ui/pages/auth/auth_background.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;

namespace quelmo {

class BusyButton;
class CustomInput;

// The sign-in screen ("/login"): the e-mail address and the password, both required (checked when
// Sign in is pressed), "Remember me" (set at first: the user is added to the profiles remembered
// on this machine), and Sign in, busy while a sign-in or sign-out runs, when it ignores presses.
// A sign-in hands the two texts as typed to the authentication notifier and goes to "/home"; a
// refused one shows its message in red above the Remember me row, until the next failure
// replaces it. "Forgot password?" and "Contact support" do nothing.
class LoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    explicit LoginPage(QWidget *parent = nullptr);

    CustomInput *emailInput() const { return m_email; }
    CustomInput *passwordInput() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    BusyButton *signInButton() const { return m_signIn; }
    // The message of the last refused sign-in, when there is one.
    std::optional<QString> errorText() const { return m_errorText; }

    // The background, for tests: its picture is held while the screen shows.
    const AuthBackground &background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AuthBackground m_background{AuthOverlay::branding};
    QWidget *buildBranding();
    QWidget *buildForm();
    QCoro::Task<void> signIn();
    void setErrorText(const QString &text);

    QHBoxLayout *m_row = nullptr;
    CustomInput *m_email = nullptr;
    CustomInput *m_password = nullptr;
    QLabel *m_error = nullptr;
    QCheckBox *m_remember = nullptr;
    BusyButton *m_signIn = nullptr;
    std::optional<QString> m_errorText;
};

} // namespace quelmo
