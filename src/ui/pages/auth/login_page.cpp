/*
 * Builds the sign-in screen from two equal columns, a branding column and a white card holding the
 * form, and runs the sign-in. The window size drives the margins and the gap. The busy state of
 * the sign-in provider drives the Sign in button. A press or Enter starts signIn() as a detached
 * coroutine, which checks the fields, awaits the authentication notifier's login and then goes to
 * "/home" or shows the failure in the card. The background is painted on each paint event, and its
 * picture is released when the screen is hidden.
 */
#include "ui/pages/auth/login_page.h"

#include "ui/common/asset_images.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/decorated_box.h"
#include "ui/common/text_style.h"
#include "ui/common/window_size.h"
#include "ui/pages/auth/auth_background.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "base/ex_to_string.h"
#include "base/validators.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Labels made here always show plain text, never rich text, and wrap to the width they get.
QLabel *textLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

// Each call makes a new validator that checks the text with strValidator in the localization
// current when it runs.
InputValidator required()
{
    return [](const QString &text) { return strValidator(text, AppLocalizations::of()); };
}

} // namespace

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginPage"));
    auto *outer = new QVBoxLayout(this);
    m_row = new QHBoxLayout;
    // Both columns get stretch 1, so they share the row's width equally; the form card is centred
    // vertically beside the branding.
    m_row->addWidget(buildBranding(), 1);
    m_row->addWidget(buildForm(), 1, Qt::AlignVCenter);
    outer->addLayout(m_row);
    // The margins and the gap are shares of the window: 15 % of its width left and right, 20 %
    // of its height above and below, 10 % of its width between the two columns.
    followWindowSize(this, [outer, this](QSize window) {
        // For a 1600x900 window: 240 px margins left and right, 180 px above and below, and a 160
        // px gap.
        const int side = qRound(window.width() * 0.15);
        const int top = qRound(window.height() * 0.2);
        outer->setContentsMargins(side, top, side, top);
        m_row->setSpacing(qRound(window.width() * 0.1));
    });

    const state::Container &container = appContainer();
    // The watch follows later changes of the busy state; the read just after gives the button the
    // state at construction, since a sign-in may already be running.
    container.watch(isLoggingProvider, this, [this](bool busy) { m_signIn->setBusy(busy); });
    m_signIn->setBusy(container.read(isLoggingProvider));
}

QWidget *LoginPage::buildBranding()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const QColor white = UIData::colors().white;
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("loginBranding"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the one at the end centre the logos and texts vertically in the column.
    layout->addStretch(1);
    auto *logos = new QHBoxLayout;
    logos->setSpacing(15);
    logos->addWidget(assetImageLabel(u"app_logo_white.png", 50, column));
    logos->addWidget(assetImageLabel(u"logo_name_white.png", 25, column));
    logos->addStretch(1);
    layout->addLayout(logos);
    layout->addSpacing(20);
    layout->addWidget(textLabel(loc.pick(u"Gérez votre établissement avec élégance et précision",
                                         u"Manage your establishment with elegance and precision."),
                                {.color = white, .size = UIData::sizes().xxLarge}, column));
    layout->addSpacing(20);
    layout->addWidget(
        textLabel(loc.pick(u"Le PMS nouvelle génération conçu pour les hôteliers exigeants. Yield "
                           u"Management, Inventaire, et Staff réunis en un seul endroit",
                           u"The next-generation PMS designed for demanding hoteliers. Yield "
                           u"Management, Inventory, and Staff gathered in one place."),
                  {.color = white}, column));
    layout->addStretch(1);
    return column;
}

QWidget *LoginPage::buildForm()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *card = new DecoratedBox(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFill(colors.white);
    card->setRadius(UIData::radius().large);
    card->setPadding(QMargins(25, 25, 25, 25));
    // With a Maximum vertical policy the card is never taller than its contents, so the vertical
    // centring in the row has room to act.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(
        textLabel(loc.pick(u"Bienvenue", u"Welcome"),
                  {.color = colors.primary, .size = UIData::sizes().xLarge, .weight = QFont::Medium}, card));
    column->addSpacing(4);
    column->addWidget(textLabel(loc.pick(u"Entrez vos identifiants pour accéder au Command Center",
                                         u"Enter your credentials to access the Command Center."),
                                {.size = UIData::sizes().small}, card));
    column->addSpacing(10);

    m_email = customInput(QStringLiteral("Email"), {.validator = required(), .labelSpacing = 3}, card);
    m_email->setObjectName(QStringLiteral("loginEmail"));
    column->addWidget(m_email);
    column->addSpacing(10);
    m_password = customInput(loc.pick(u"Mot de passe", u"Password"),
                             {.validator = required(), .obscureText = true, .labelSpacing = 3}, card);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    column->addWidget(m_password);

    column->addSpacing(10);
    m_error = textLabel(QString(), {.color = colors.danger, .size = UIData::sizes().small}, card);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines are kept for a refusal whether one shows or not: the card, centred in the window,
    // would otherwise grow and move everything in it when a sign-in fails.
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing());
    // Keeping the size when hidden makes the layout reserve the label's two lines even before the
    // first failure; without it a hidden label takes no space.
    QSizePolicy keep = m_error->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_error->setSizePolicy(keep);
    m_error->hide();
    column->addWidget(m_error);
    column->addSpacing(10);

    auto *options = new QHBoxLayout;
    options->setSpacing(5);
    m_remember = new QCheckBox(loc.pick(u"Se souvenir de moi", u"Remember me"), card);
    m_remember->setObjectName(QStringLiteral("rememberMe"));
    m_remember->setChecked(true);
    m_remember->setCursor(Qt::PointingHandCursor);
    // The rules are scoped to this box by its object name, so other check boxes keep their look;
    // %1 is the grey border, %2 the primary colour of the checked box.
    m_remember->setStyleSheet(
        QStringLiteral("QCheckBox#rememberMe { spacing: 5px; }"
                       "QCheckBox#rememberMe::indicator { width: 14px; height: 14px; border: 1px solid %1;"
                       " border-radius: 3px; background: white; }"
                       "QCheckBox#rememberMe::indicator:checked { border-color: %2; background: %2;"
                       " image: url(:/assets/images/tick_white_2.svg); }")
            .arg(UIData::css(colors.grey), UIData::css(colors.primary)));
    options->addWidget(m_remember);
    options->addStretch(1);
    auto *forgot = textButton(loc.pick(u"Mot de passe oublié ?", u"Forgot password?"), colors.primary, card);
    forgot->setObjectName(QStringLiteral("forgotPassword"));
    options->addWidget(forgot);
    column->addLayout(options);
    column->addSpacing(10);

    m_signIn = new BusyButton(loc.pick(u"Se connecter", u"Sign in"), card);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setCursor(Qt::PointingHandCursor);
    // fireAndForget lets the coroutine run on after the click returns; signIn() refuses while the
    // button is busy, so a second press or Enter during a sign-in starts nothing.
    connect(m_signIn, &QPushButton::clicked, this, [this] { fireAndForget(signIn()); });
    // Enter in either field signs in, as the button does.
    for (CustomInput *field : {m_email, m_password})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { fireAndForget(signIn()); });
    column->addWidget(m_signIn);
    column->addSpacing(15);

    auto *help = new QHBoxLayout;
    help->setSpacing(0);
    help->addStretch(1);
    help->addWidget(textLabel(loc.pick(u"Besoin d'aide ? ", u"Need help? "), {.color = colors.black}, card));
    help->addWidget(
        textLabel(loc.pick(u"Contacter le support", u"Contact support"), {.color = colors.primary}, card));
    help->addStretch(1);
    column->addLayout(help);
    return card;
}

// A busy button means a sign-in or sign-out is running, so nothing is started; invalid fields stop
// the attempt before any request.
QCoro::Task<void> LoginPage::signIn()
{
    if (m_signIn->isBusy())
        co_return;
    if (!CustomInput::validateAll({m_email, m_password}))
        co_return;
    // The texts and the box state are copied before the await, so edits made during the request do
    // not change what is sent.
    const QString email = m_email->text();
    const QString password = m_password->text();
    const LoginOptions options{.rememberUser = m_remember->isChecked()};
    // The QPointer becomes null if the page is destroyed while login is awaited; the check after
    // the await keeps the code from touching a deleted widget.
    QPointer<LoginPage> self(this);
    // Any exception, not only a std::exception, is caught into an exception_ptr and handled after
    // the try, once the page is known to still exist.
    std::exception_ptr failure;
    try {
        // The notifier is held in a local for the whole await.
        const auto auth = appContainer().notifier(authUserProvider);
        co_await auth->login(email, password, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // exToString turns the caught exception into a localized message; it replaces the previous
        // one.
        setErrorText(exToString(AppLocalizations::of(), failure));
        co_return;
    }
    // Reached only when login returned without throwing.
    appRouter().go(QStringLiteral("/home"));
}

void LoginPage::setErrorText(const QString &text)
{
    // m_errorText keeps the message for errorText(); the label, hidden at first, is shown from the
    // first failure on and is not hidden again here.
    m_errorText = text;
    m_error->setText(text);
    m_error->show();
}

void LoginPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background fills the whole widget, under the child widgets.
    m_background.paint(painter, rect());
}

void LoginPage::hideEvent(QHideEvent *event)
{
    // Signed in, the screen is left: the picture as large as the window goes with it.
    m_background.release();
    // The base handler still runs after the release.
    QWidget::hideEvent(event);
}

} // namespace quelmo
