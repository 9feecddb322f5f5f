/*
 * Builds the profile selection screen and signs a remembered profile in with its password alone. A
 * stacked widget shows either a "no user" label or a scrolling column of tiles, rebuilt whenever
 * the saved users change. A tile's tap calls select(), which swaps the list view for a fresh
 * SelectedProfileCard; back() swaps them again. signIn() only has the password checked; leaving
 * for "/home" is left to the watch on the signed-in user. The sign-in busy state is mirrored on
 * the card's button, and the password's obscured state carries from one card to the next.
 */
#include "ui/pages/auth/login_profile_page.h"

#include "ui/common/asset_images.h"
#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_input.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/tappable_widget.h"
#include "ui/common/text_style.h"
#include "ui/common/window_size.h"
#include "ui/pages/auth/auth_background.h"
#include "ui/pages/auth/profile_widgets.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/user_provider.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/dotted_frame.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Forgets the remembered profile on this machine; the account itself is untouched.
QCoro::Task<void> forgetProfile(QString id)
{
    // Named first: the notifier stays alive through the removal.
    const auto users = appContainer().notifier(usersProvider);
    // id is a by-value parameter, so the coroutine frame holds its own copy across the await.
    co_await users->unsaveUser(id);
}

// Keeps the widget's width, and its height when heightShare is positive, fixed at a share of the
// window and updated as it resizes: 0.4 of a 1500-wide window gives 600 px. With the default of 0
// the height stays free.
void setWindowShare(QWidget *widget, qreal widthShare, qreal heightShare = 0)
{
    followWindowSize(widget, [widget, widthShare, heightShare](QSize window) {
        widget->setFixedWidth(qRound(window.width() * widthShare));
        if (heightShare > 0)
            widget->setFixedHeight(qRound(window.height() * heightShare));
    });
}

// "Use another account": a tappable row in a dotted frame.
class OtherAccountLink final : public TappableWidget
{
public:
    explicit OtherAccountLink(QWidget *parent)
        : TappableWidget(parent)
    {
        setObjectName(QStringLiteral("otherAccount"));
        setTappable(true);
        const QColor grey = UIData::colors().grey;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(5);
        // This stretch and the one after the label centre the icon and text in the row.
        row->addStretch(1);
        auto *icon = new QLabel(this);
        icon->setPixmap(widgets::renderSvg(QStringLiteral(":/assets/images/icons/plus_circle.svg"),
                                           QSize(18, 18), grey, devicePixelRatioF()));
        row->addWidget(icon);
        auto *label = new QLabel(
            AppLocalizations::of().pick(u"Utiliser un autre compte", u"Use another account"), this);
        setTextStyle(label, {.color = grey});
        row->addWidget(label);
        row->addStretch(1);
    }

protected:
    // The whole rectangle is the shape handed to paintFeedback; the dotted border comes from the
    // enclosing frame, not from this widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        paintFeedback(painter, shape);
    }
};

// True only for a finished, error-free value that carries a user: a loading state, an error, no
// value or an empty optional are all false, so only an actual signed-in user triggers the
// navigation.
bool holdsSettledUser(const state::AsyncValue<std::optional<UserModel>> &value)
{
    return !value.isLoading() && !value.hasError() && value.hasValue() && value.value().has_value();
}

} // namespace

LoginProfilePage::LoginProfilePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginProfilePage"));
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(0, 0, 0, 50);
    m_content->setSpacing(0);
    // The layout's items are this stretch (0), the logo (1), the spacing (2), the list view (3)
    // and the closing stretch (4), which is why a card inserted at 4 lands right after the hidden
    // list view.
    m_content->addStretch(1);
    m_content->addWidget(assetImageLabel(u"app_logo_2.png", 110, this), 0, Qt::AlignHCenter);
    m_content->addSpacing(30);
    m_listView = buildListView();
    m_content->addWidget(m_listView, 0, Qt::AlignHCenter);
    // The card of a picked profile takes this place (index 4), the list view hidden meanwhile.
    m_content->addStretch(1);

    const state::Container &container = appContainer();
    // The watch rebuilds the tiles on each change of the saved users; the call just after fills
    // them for the current state.
    container.watch(savedUsersProvider, this, [this] { refreshProfiles(); });
    refreshProfiles();
    container.watch(authUserProvider, this, [](const state::AsyncValue<std::optional<UserModel>> &user) {
        if (holdsSettledUser(user))
            appRouter().go(QStringLiteral("/home"));
    });
    // Without a card there is no button to update; select() reads the current state when it makes
    // one.
    container.watch(isLoggingProvider, this, [this](bool busy) {
        if (m_card)
            m_card->signInButton()->setBusy(busy);
    });
}

QWidget *LoginProfilePage::buildListView()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("profileList"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QLabel(loc.pick(u"Sélectionnez votre profil", u"Select your profile"), view);
    setTextStyle(title, {.size = UIData::sizes().medium, .weight = QFont::Bold});
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    m_profiles = new QStackedWidget(view);
    // The stack is 40 % of the window's width and 30 % of its height; page 0 is the empty label,
    // page 1 the scrolling tiles.
    setWindowShare(m_profiles, 0.4, 0.3);
    m_empty = new QLabel(loc.pick(u"Aucun utilisateur trouvé", u"No user found"), m_profiles);
    m_empty->setObjectName(QStringLiteral("noProfile"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextStyle(m_empty, {.color = UIData::colors().grey});
    m_profiles->addWidget(m_empty);

    auto *tiles = new QWidget;
    m_tileColumn = new QVBoxLayout(tiles);
    m_tileColumn->setContentsMargins(0, 0, 0, 0);
    m_tileColumn->setSpacing(15);
    // This stretch stays the last item: tiles are inserted before it, so they stay packed at the
    // top of the column.
    m_tileColumn->addStretch(1);
    QScrollArea *scroll = plainScrollArea(tiles, m_profiles);
    m_profiles->addWidget(scroll);
    column->addWidget(m_profiles);
    column->addSpacing(5);

    auto *frame = new widgets::DottedFrame(view);
    frame->setColor(UIData::colors().border);
    frame->setFillColor(Qt::white);
    frame->setLineWidth(1);
    frame->setDashPattern(4, 4);
    frame->setInset(2);
    frame->setRadius(0);
    // The same width share as the profile stack, so the link lines up with the list above it.
    setWindowShare(frame, 0.4);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_otherAccount = new OtherAccountLink(frame);
    connect(m_otherAccount, &TappableWidget::tapped, this, [] { appRouter().go(QStringLiteral("/login")); });
    frameLayout->addWidget(m_otherAccount);
    column->addWidget(frame);
    return view;
}

// Tiles are picked out of the column by type: the trailing stretch has no widget, so widget() is
// null there and qobject_cast yields null.
QList<ProfileTile *> LoginProfilePage::tiles() const
{
    QList<ProfileTile *> found;
    for (int i = 0; i < m_tileColumn->count(); ++i)
        if (auto *tile = qobject_cast<ProfileTile *>(m_tileColumn->itemAt(i)->widget()))
            found.append(tile);
    return found;
}

void LoginProfilePage::refreshProfiles()
{
    QList<UserModel> profiles;
    try {
        // A read that throws leaves the list empty, so "No user found" shows and "Use another
        // account" stays reachable.
        profiles = appContainer().read(savedUsersProvider);
    } catch (...) {
        // Profiles that cannot be read are none: the sign-in screen stays reachable.
    }
    // Old tiles are taken out of the layout and hidden at once, because deleteLater destroys them
    // only when control returns to the event loop.
    for (ProfileTile *tile : tiles()) {
        m_tileColumn->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    for (const UserModel &profile : profiles) {
        // Made without a parent: inserting it into the column reparents it to the widget that
        // holds the column.
        auto *tile = new ProfileTile(profile);
        connect(tile, &TappableWidget::tapped, this, [this, tile] { select(tile->profile()); });
        connect(tile, &ProfileTile::removeRequested, this, [this, tile] { confirmRemoval(tile->profile()); });
        // count() - 1 is the stretch's index, so each tile goes just before it and the profiles
        // keep their order: after the old tiles go, the first lands at 0 and the second at 1.
        m_tileColumn->insertWidget(m_tileColumn->count() - 1, tile);
    }
    // Page 0, the empty label, shows when no profile was read; otherwise page 1 with the tiles.
    m_profiles->setCurrentIndex(profiles.isEmpty() ? 0 : 1);
}

void LoginProfilePage::confirmRemoval(const UserModel &profile)
{
    // A profile without an id passes an empty string; the id is copied into the callback, so it
    // does not refer to the tile once the dialog is confirmed.
    const QString id = profile.id.value_or(QString());
    customConfirmDialog(this,
                        AppLocalizations::of().pick(u"Voulez-vous retirer cet utilisateur ?",
                                                    u"Do you want to remove this user?"),
                        [id] { fireAndForget(forgetProfile(id)); });
}

void LoginProfilePage::select(const UserModel &profile)
{
    // The picked profile is kept for signIn(), and the previous message is dropped along with the
    // old card.
    m_selected = profile;
    m_errorText.reset();
    if (m_card) {
        // A card already showing is taken out of the layout and deleted later before the new one
        // takes its place.
        m_content->removeWidget(m_card);
        m_card->deleteLater();
    }
    // A fresh card: an empty password and no message.
    m_card = new SelectedProfileCard(profile, this);
    setWindowShare(m_card, 0.4);
    CustomInput *password = m_card->passwordInput();
    // The new card starts hidden or shown as the last card was left; after each eye toggle the
    // state is copied back.
    password->setObscured(m_obscured);
    connect(password->eyeAction(), &QAction::triggered, this,
            [this, password] { m_obscured = password->isObscured(); });
    connect(m_card->backLink(), &TappableWidget::tapped, this, [this] { back(); });
    connect(m_card->signInButton(), &QPushButton::clicked, this, [this] { fireAndForget(signIn()); });
    // Enter in the password signs in, as the button does (and as it does on the e-mail form).
    connect(password->lineEdit(), &QLineEdit::returnPressed, this, [this] { fireAndForget(signIn()); });
    // The button takes the current busy state now; later changes reach it through the watch in the
    // constructor.
    m_card->signInButton()->setBusy(appContainer().read(isLoggingProvider));
    m_listView->hide();
    // Index 4 is the slot just after the hidden list view, before the closing stretch.
    m_content->insertWidget(4, m_card, 0, Qt::AlignHCenter);
    // Focus goes to the password, so the user can type it at once and press Enter.
    password->lineEdit()->setFocus();
}

void LoginProfilePage::back()
{
    // With no card it only clears the selection and shows the list.
    m_selected.reset();
    if (m_card) {
        m_content->removeWidget(m_card);
        // Hidden at once, since deleteLater removes the card only later; the null that follows
        // tells the watch and signIn() that no card is left.
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    m_listView->show();
}

QCoro::Task<void> LoginProfilePage::signIn()
{
    // Nothing runs without a card and a picked profile, or while a sign-in or sign-out keeps the
    // button busy.
    if (!m_card || !m_selected || m_card->signInButton()->isBusy())
        co_return;
    // Only the password is checked here: the e-mail address comes from the remembered profile.
    if (!m_card->passwordInput()->validate())
        co_return;
    const AppLocalizations &loc = AppLocalizations::of();
    if (!m_selected->email) {
        // Nothing to check the password against.
        setErrorText(loc.errorOccurred());
        co_return;
    }
    const QString email = *m_selected->email;
    const QString password = m_card->passwordInput()->text();
    // With pwdCheckOnly set, the profile's e-mail address and the typed password go to the same
    // login call as on the e-mail form.
    const LoginOptions options{.pwdCheckOnly = true};
    // The QPointer becomes null if the page is destroyed during the await, and the message is then
    // dropped.
    QPointer<LoginProfilePage> self(this);
    std::optional<QString> failure;
    try {
        const auto auth = appContainer().notifier(authUserProvider);
        // The notifier is held in a local for the whole await.
        co_await auth->login(email, password, options);
    } catch (const std::exception &error) {
        // The error itself, not its text: a failure of the secure store or of the client is told
        // by its type.
        failure = exToString(loc, error);
    } catch (...) {
        // Failures that are not std::exception get the generic localized message.
        failure = loc.errorOccurred();
    }
    // On success the watch on the signed-in user leaves the screen.
    if (self && failure)
        setErrorText(failure);
}

void LoginProfilePage::setErrorText(const std::optional<QString> &text)
{
    // The message is stored even with no card, and shown under the password field when a card
    // exists.
    m_errorText = text;
    if (m_card)
        m_card->passwordInput()->setErrorText(text);
}

void LoginProfilePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background fills the whole widget, under the list or the card.
    m_background.paint(painter, rect());
}

void LoginProfilePage::hideEvent(QHideEvent *event)
{
    // Signed in, the screen is left: the picture as large as the window goes with it.
    m_background.release();
    // The base handler still runs after the release.
    QWidget::hideEvent(event);
}

} // namespace quelmo
