#pragma once

#include "ui/common/decorated_box.h"
#include "state/providers/sync_provider.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace quelmo {

class BusyButton;
class CustomInput;

// The line under the header's bar while the synchronisation waits for an online sign-in (the
// status signInRequired: a sign-in made while the server could not be reached left no server
// tokens, or the server refused them): which of the two happened, in the user's language, and
// "Sign in again", which opens the dialog below over the window. It does not change the status:
// the run started by the sign-in does.
class SyncSignInNotice final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncSignInNotice)

public:
    explicit SyncSignInNotice(QWidget *parent = nullptr);

    QString text() const;
    QPushButton *signInButton() const { return m_signIn; }
    // Says why: the server refused the session (the default), or it could not be reached.
    void setCause(SignInCause cause);

private:
    QLabel *m_text;
    QPushButton *m_signIn;
};

// Signs the signed-in user in again, online, without leaving the screen: the user's e-mail, the
// password field and "Sign in". The sign-in stores the server's tokens, and the run it starts
// pushes everything kept locally meanwhile. The screen the user was on stays: the navigation
// paths that a sign-in resets are put back. A refusal (wrong password), no network, or a sign-in
// that came back without the server's tokens (the server did not answer) shows its message under
// the field and keeps the dialog open; Cancel closes it and changes nothing. Deleted once closed.
class SignInAgainDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInAgainDialog)

public:
    explicit SignInAgainDialog(QWidget *parent = nullptr);

    CustomInput *passwordInput() const { return m_password; }
    BusyButton *signInButton() const { return m_signIn; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Opens the dialog over `parent`'s window (modal) and returns it.
    static SignInAgainDialog *open(QWidget *parent);

private:
    QCoro::Task<void> signIn();

    QString m_email;
    CustomInput *m_password;
    BusyButton *m_signIn;
    QPushButton *m_cancel;
};

} // namespace quelmo
