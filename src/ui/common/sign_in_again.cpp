/*
 * Builds the notice shown while synchronisation waits for an online sign-in, and the dialog that
 * notice opens. The notice's button calls SignInAgainDialog::open, which makes an
 * application-modal dialog over the top-level window that deletes itself once closed. The dialog
 * reads the signed-in user's e-mail once, when it is built, and keeps its button's busy state in
 * step with isLoggingProvider. Clicking the button starts signIn as a coroutine that nothing
 * awaits. signIn checks the field and the network, logs in with a password-only check, then looks
 * for a stored API token, and puts back the navigation paths before it decides whether to close.
 */
#include "ui/common/dialog_keys.h"
#include "ui/common/sign_in_again.h"

#include "data/local_storage/storage_service.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/form_header.h"
#include "ui/common/text_style.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/nav_provider.h"
#include "state/app_connectivity.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/net/connectivity.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {

SyncSignInNotice::SyncSignInNotice(QWidget *parent)
    : DecoratedBox(parent)
    , m_text(new QLabel(this))
    , m_signIn(new QPushButton(this))
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("syncSignInNotice"));
    // Both the tint and the outline come from the danger colour: 8 % opacity for the fill, 40 %
    // for the one-pixel border.
    setFill(UIData::withOpacity(colors.danger, 0.08));
    setBorder(UIData::withOpacity(colors.danger, 0.4), 1);
    setRadius(UIData::radius().small);
    setPadding(QMargins(12, 6, 6, 6));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Plain text, so any character in the translated messages is shown as typed and never read as
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // The refused-session text is set here, so the label already holds a message before any caller
    // picks a cause.
    setCause(SignInCause::sessionRefused);
    setTextStyle(m_text, {.color = colors.danger, .size = UIData::sizes().small, .weight = QFont::Medium});
    // The text has stretch 1 and the button stretch 0, so the text takes the spare width and wraps
    // while the button keeps its size.
    row->addWidget(m_text, 1);
    m_signIn->setObjectName(QStringLiteral("signInAgain"));
    m_signIn->setText(loc.pick(u"Se reconnecter", u"Sign in again"));
    m_signIn->setCursor(Qt::PointingHandCursor);
    // The selector names the button's object name, so this background and padding reach only this
    // button.
    m_signIn->setStyleSheet(
        QStringLiteral("QPushButton#signInAgain { background-color: %1; padding: 6px 15px; }")
            .arg(UIData::css(colors.danger)));
    row->addWidget(m_signIn, 0, Qt::AlignVCenter);
    // `this` is only a parent hint: open goes up to its top-level window, so the dialog sits over
    // the whole window and not over the notice.
    connect(m_signIn, &QPushButton::clicked, this, [this] { SignInAgainDialog::open(this); });
}

void SyncSignInNotice::setCause(SignInCause cause)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Only serverNotReached has its own text; every other cause falls through to the
    // refused-session text below.
    if (cause == SignInCause::serverNotReached) {
        m_text->setText(loc.pick(
            u"La synchronisation est suspendue : le serveur n'a pas pu être joint quand vous vous êtes "
            u"connecté, ce poste n'a donc pas de session auprès de lui. Reconnectez-vous quand le serveur "
            u"répond. Vos modifications restent enregistrées sur ce poste en attendant.",
            u"Synchronisation is paused: the server could not be reached when you signed in, so this "
            u"computer holds no session with it. Sign in again once the server answers. Your changes stay "
            u"saved on this computer until then."));
        return;
    }
    m_text->setText(loc.pick(u"La synchronisation est suspendue : le serveur demande que vous vous reconnectiez "
                             u"en ligne. Vos modifications restent enregistrées sur ce poste en attendant.",
                             u"Synchronisation is paused: the server asks you to sign in again online. Your "
                             u"changes stay saved on this computer until then."));
}

QString SyncSignInNotice::text() const
{
    return m_text->text();
}

SignInAgainDialog::SignInAgainDialog(QWidget *parent)
    : QDialog(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // The e-mail is read once: a user who changes later does not change an open dialog.
    const auto user = appContainer().read(authUserProvider);
    const std::optional<UserModel> *held = user.valueOrNull();
    // The e-mail is empty when the provider holds no value, holds no user, or the user has no
    // e-mail; the explanation's %1 is then filled with nothing.
    m_email = held && *held ? (*held)->email.value_or(QString()) : QString();

    const QString title = loc.pick(u"Se reconnecter", u"Sign in again");
    setObjectName(QStringLiteral("signInAgainDialog"));
    keepCentredOverWindow(this);
    setWindowTitle(title);
    // The dialog is freed once it is closed, whether by Cancel or by accept. This is why signIn
    // checks a QPointer after its awaits.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(440);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, colors.white);
    setPalette(white);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    column->addWidget(customFormHeader(title, this));
    auto *explanation =
        new QLabel(loc.pick(u"Saisissez le mot de passe de %1 pour reprendre la synchronisation.",
                            u"Enter the password of %1 to resume the synchronisation.")
                       .arg(m_email),
                   this);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    // The typed text is hidden, and strValidator decides what validate() accepts before any login
    // is tried.
    m_password = customInput(
        loc.pick(u"Mot de passe", u"Password"),
        {.validator = [](const QString &text) { return strValidator(text, AppLocalizations::of()); },
         .obscureText = true},
        this);
    m_password->setObjectName(QStringLiteral("signInAgainPassword"));
    column->addWidget(m_password);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = textButton(loc.pick(u"Annuler", u"Cancel"), colors.danger, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // This stops Cancel from becoming the default button when it has focus, so Enter does not
    // cancel the dialog.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_signIn = new BusyButton(loc.pick(u"Se connecter", u"Sign in"), this);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setMinimumWidth(140);
    m_signIn->setCursor(Qt::PointingHandCursor);
    // The click handler returns at once; the task goes on by itself and reports only through the
    // field's error text or accept().
    connect(m_signIn, &QPushButton::clicked, this, [this] { fireAndForget(signIn()); });
    buttons->addWidget(m_signIn);
    column->addLayout(buttons);

    // The watch follows later changes, and the read below sets the busy state the provider already
    // holds when the dialog opens.
    appContainer().watch(isLoggingProvider, this, [this](bool busy) { m_signIn->setBusy(busy); });
    m_signIn->setBusy(appContainer().read(isLoggingProvider));
    setUpDialogKeys(this, m_signIn);
}

SignInAgainDialog *SignInAgainDialog::open(QWidget *parent)
{
    // A null parent gives a dialog with no owner. Otherwise it is parented to the top-level
    // window, so it is centred over it and deleted with it.
    auto *dialog = new SignInAgainDialog(parent ? parent->window() : nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

QCoro::Task<void> SignInAgainDialog::signIn()
{
    // The busy check stops a second login from starting while one is running, for example after a
    // double click. A value that fails validation ends the attempt here.
    if (m_signIn->isBusy() || !m_password->validate())
        co_return;
    const AppLocalizations &loc = AppLocalizations::of();
    // Offline the sign-in would check the password here alone and bring back no server tokens.
    if (!appConnectivity().isOnline()) {
        // The network error is written through the same exception-to-text path as a failed login,
        // so both read alike under the field.
        m_password->setErrorText(exToString(loc, std::make_exception_ptr(CustomException::networkError())));
        co_return;
    }
    // Any earlier message is cleared before the new attempt.
    m_password->setErrorText(std::nullopt);
    const state::Container &container = appContainer();
    // Both paths are read before the login, which can change them, so that a successful sign-in
    // can put them back.
    const std::optional<QString> path = container.read(navPathProvider);
    const std::optional<QString> settingsPath = container.read(settingsNavPathProvider);
    // The QPointer becomes null if the dialog is deleted during the awaits, for example when
    // Cancel closes it while the login runs.
    QPointer<SignInAgainDialog> self(this);
    std::exception_ptr failure;
    // This stays false unless the login returns and storage then holds an API token afterwards.
    bool tokens = false;
    try {
        const auto auth = container.notifier(authUserProvider);
        const LoginOptions options{.pwdCheckOnly = true, .rememberUser = false};
        co_await auth->login(m_email, m_password->text(), options);
        tokens = (co_await StorageService::getApiToken()).has_value();
    } catch (...) {
        // Any exception, from the login or from reading the token, is kept and handled below,
        // after the navigation has been dealt with.
        failure = std::current_exception();
    }
    if (!failure) {
        // Back to the screen the sign-in took the user away from.
        container.set(navPathProvider, path);
        container.set(settingsNavPathProvider, settingsPath);
    }
    // Once the dialog is deleted its members must not be touched, so nothing more is shown.
    if (!self)
        co_return;
    if (failure) {
        m_password->setErrorText(exToString(AppLocalizations::of(), failure));
        co_return;
    }
    // The login came back without failing but left no token. This is shown as an unanswered
    // server, and the dialog stays open for another try.
    if (!tokens) {
        m_password->setErrorText(
            AppLocalizations::of().pick(u"Le serveur n'a pas répondu : réessayez plus tard.",
                                        u"The server did not answer: try again later."));
        co_return;
    }
    // accept() closes the dialog, and the delete-on-close attribute then frees it.
    accept();
}

} // namespace quelmo
