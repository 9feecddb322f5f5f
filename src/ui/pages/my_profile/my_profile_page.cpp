/*
 * Builds the signed-in user's profile page and runs its three actions. The constructor stacks a
 * spinner, a "no user" label and the form, then watches the signed-in user to switch between them
 * and refill the fields. It also watches the providers' busy flags to drive the Save and Change
 * password buttons. Each action first checks its inputs, asks for confirmation where needed, and
 * then hands a coroutine to fireAndForget. The coroutine builds the changed user and awaits the
 * users notifier, and succeededOrToast reports failures. A QPointer guards any use of the page
 * after an await, because the page may be gone by then.
 */
#include "ui/pages/my_profile/my_profile_page.h"

#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_input.h"
#include "ui/common/custom_line.h"
#include "ui/common/decorated_box.h"
#include "ui/common/loading.h"
#include "ui/common/picture_file.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/preview_dialog.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/common/user_avatar.h"
#include "ui/pages/team/staff_fields.h"
#include "ui/pages/team/team_roles.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/user_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/svg_icon.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// A switch drawn on. The preferences it stands for are not kept yet, so it does not move.
class PreferenceSwitch final : public QWidget
{
public:
    // Fixed at 40 by 22 px, so the layout never stretches the switch, and the paint code below can
    // rely on those numbers.
    explicit PreferenceSwitch(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(40, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset makes the track 39 by 21, with its edges on pixel centres. Using
        // half the height as the corner radius turns it into a pill.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(UIData::colors().primary);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        painter.setBrush(Qt::white);
        // With a 21 px track the knob is 15 px across. It sits 3 px in from the right end and 3 px
        // down (x 21.5, y 3.5), so the switch is always drawn in its "on" position.
        const qreal knob = track.height() - 6;
        painter.drawEllipse(QRectF(track.right() - 3 - knob, track.top() + 3, knob, knob));
    }
};

// A card's heading: bold text at the medium size.
QLabel *cardTitle(const QString &text, QWidget *parent)
{
    return plainLabel(text, {.size = UIData::sizes().medium, .weight = QFont::Bold}, parent);
}

// One preference line: an icon tile on the left, a bold title over a grey subtitle, and a switch
// on the right. The row itself is not interactive.
QWidget *preferenceRow(const QString &title, const QString &subtitle, QWidget *parent)
{
    const UIData::Colors &colors = UIData::colors();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The tile is filled with the primary colour at 10% opacity and holds the icon in full primary
    // colour.
    auto *iconBox = new DecoratedBox(row);
    iconBox->setFill(UIData::withOpacity(colors.primary, 0.1));
    iconBox->setRadius(8);
    iconBox->setPadding(QMargins(8, 8, 8, 8));
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(iconBox);
    // The SVG is rendered at the row's device pixel ratio, so the 20 by 20 icon stays sharp on
    // high-DPI screens.
    icon->setPixmap(widgets::renderSvg(QStringLiteral(":/assets/images/icons/sun.svg"), QSize(20, 20),
                                       colors.primary, row->devicePixelRatioF()));
    iconLayout->addWidget(icon);
    layout->addWidget(iconBox);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, {.weight = QFont::Bold}, row));
    texts->addWidget(plainLabel(subtitle, {.color = colors.grey, .size = UIData::sizes().small}, row));
    // The text column takes stretch 1, which pushes the switch to the row's right edge.
    layout->addLayout(texts, 1);
    layout->addWidget(new PreferenceSwitch(row));
    return row;
}

// The users' notifier, held for the whole operation.
auto usersNotifier()
{
    // Each action calls this and keeps the result in a local. A coroutine holds that local across
    // its co_await, so the notifier lives until the update finishes.
    return appContainer().notifier(usersProvider);
}

} // namespace

MyProfilePage::MyProfilePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("myProfilePage"));
    const AppLocalizations &loc = AppLocalizations::of();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The order in which widgets are added must match View (loading 0, error 1, form 2), because
    // view() casts the current index straight to View. The first widget added, the spinner, is the
    // one that shows at the start.
    m_views = new QStackedWidget(this);
    m_views->addWidget(customLoading(m_views));
    QLabel *noUser = plainLabel(loc.pick(u"Aucun utilisateur trouvé", u"No user found"), {}, m_views);
    noUser->setObjectName(QStringLiteral("noUser"));
    noUser->setAlignment(Qt::AlignCenter);
    m_views->addWidget(noUser);
    // buildForm creates m_save and m_changePassword, so it must run before the watches below,
    // which use those buttons.
    m_views->addWidget(buildForm());
    root->addWidget(m_views);

    const state::Container &container = appContainer();
    // A loaded value shows the form even when it holds no user. In that case showUser only clears
    // m_user, and the fields keep what they last showed. A failed read shows the "no user" label.
    const auto showState = [this](const state::AsyncValue<std::optional<UserModel>> &value) {
        value.when(
            [this](const std::optional<UserModel> &user) {
                m_views->setCurrentIndex(int(View::form));
                showUser(user);
            },
            [this](std::exception_ptr) { m_views->setCurrentIndex(int(View::error)); },
            [this] { m_views->setCurrentIndex(int(View::loading)); });
    };
    auto *user = container.watch(authUserProvider, this, showState);
    // Applies the user's current state now, so the page does not stay on its first view until the
    // provider next changes.
    showState(user->value());
    // Each button follows its own provider flag. The flag is read once right away, so a save or
    // password change already running when the page opens shows as busy.
    container.watch(isLoadingProvider, this, [this](bool busy) { m_save->setBusy(busy); });
    m_save->setBusy(container.read(isLoadingProvider));
    container.watch(isChangingUserPwd, this, [this](bool busy) { m_changePassword->setBusy(busy); });
    m_changePassword->setBusy(container.read(isChangingUserPwd));
}

// Valid only because the stacked widget's order matches the enum.
MyProfilePage::View MyProfilePage::view() const
{
    return View(m_views->currentIndex());
}

QWidget *MyProfilePage::buildForm()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *form = new QWidget(m_views);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(loc.pick(u"Mon profil", u"My profile"),
                                 {.size = UIData::sizes().xLarge, .weight = QFont::Bold}, form));
    column->addSpacing(4);
    column->addWidget(plainLabel(loc.pick(u"Gérez vos informations de connexion et vos préférences",
                                          u"Manage your login information and preferences."),
                                 {.color = UIData::colors().grey}, form));
    column->addSpacing(15);

    // The three cards sit in a scroll area, while the Save button stays below it and so stays
    // visible. The final stretch keeps the cards at the top when there is spare height.
    auto *cards = new QWidget;
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 8, 0);
    cardColumn->setSpacing(15);
    cardColumn->addWidget(buildProfileCard());
    cardColumn->addWidget(buildPreferencesCard());
    cardColumn->addWidget(buildSecurityCard());
    cardColumn->addStretch(1);
    column->addWidget(plainScrollArea(cards, form), 1);
    column->addSpacing(10);

    m_save = new BusyButton(loc.pick(u"Enregistrer les modifications", u"Save changes"), form);
    m_save->setObjectName(QStringLiteral("saveProfile"));
    m_save->setCursor(Qt::PointingHandCursor);
    // Clicking only calls saveChanges. The busy check and the confirmation happen there.
    connect(m_save, &QPushButton::clicked, this, [this] { saveChanges(); });
    column->addWidget(m_save, 0, Qt::AlignRight);
    return form;
}

QWidget *MyProfilePage::buildProfileCard()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *card = new CustomContainer;
    card->column()->setSpacing(15);

    auto *pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(15);
    // Square 80 px avatar. Its tap and edit callbacks capture this page, which owns the avatar, so
    // the page outlives them.
    m_avatar = new UserAvatar({.size = 80,
                               .onTap =
                                   [this] {
                                       // A preview opens only for a non-empty picture link. The
                                       // stored bytes are passed too, or an empty array when there
                                       // are none.
                                       if (m_user && m_user->picture && !m_user->picture->isEmpty())
                                           previewDialog(this, *m_user->picture,
                                                         m_user->bytes.value_or(QByteArray()));
                                   },
                               .onEdit = [this] { changePicture(); },
                               .isSquare = true},
                              card);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    pictureRow->addWidget(m_avatar);
    auto *hint = new QVBoxLayout;
    hint->setSpacing(2);
    hint->addStretch(1);
    hint->addWidget(
        plainLabel(loc.pick(u"Importer une image", u"Upload an image"), {.weight = QFont::Bold}, card));
    hint->addWidget(
        plainLabel(loc.pick(u"Format PNG ou JPG.", u"PNG or JPG format."), {.color = colors.grey}, card));
    hint->addWidget(plainLabel(loc.pick(u"Recommandé : 512x512px", u"Recommended: 512x512px"),
                               {.color = colors.grey}, card));
    hint->addStretch(1);
    pictureRow->addLayout(hint, 1);
    card->column()->addLayout(pictureRow);
    card->addWidget(new CustomLine);

    m_fullName = customInput(loc.pick(u"Nom complet", u"Full name"), {}, card);
    // Read-only: the role comes from the stored user through roleLabel and is never sent back by
    // storeProfile.
    m_role = customInput(loc.pick(u"Rôle", u"Role"), {.readOnly = true}, card);
    m_email = customInput(
        QStringLiteral("Email"),
        {.validator = [](const QString &text) { return strValidator(text, AppLocalizations::of()); }}, card);
    m_phone = customInput(loc.pick(u"Téléphone", u"Phone"), {}, card);
    // Two rows of two fields: name with role, and e-mail with phone.
    card->column()->addLayout(fieldRow(m_fullName, m_role));
    card->column()->addLayout(fieldRow(m_email, m_phone));
    return card;
}

QWidget *MyProfilePage::buildPreferencesCard()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *card = new CustomContainer;
    card->column()->setSpacing(15);
    card->addWidget(cardTitle(loc.pick(u"Préférences", u"Preferences"), card));
    card->addWidget(new CustomLine);
    // Both inputs are created and laid out, but showUser and storeProfile never read or fill them.
    m_language = customInput(loc.pick(u"Langue du système", u"System language"), {}, card);
    m_dateFormat = customInput(loc.pick(u"Format de date", u"Date format"), {}, card);
    card->column()->addLayout(fieldRow(m_language, m_dateFormat));
    card->addWidget(preferenceRow(loc.pick(u"Mode sombre", u"Dark mode"),
                                  loc.pick(u"Ajustez l'apparence pour réduire la fatigue visuelle",
                                           u"Adjust the appearance to reduce eye strain."),
                                  card));
    card->addWidget(preferenceRow(loc.pick(u"Notifications de bureau", u"Desktop notifications"),
                                  loc.pick(u"Alertes sonores en temps réel", u"Real-time sound alerts"),
                                  card));
    return card;
}

QWidget *MyProfilePage::buildSecurityCard()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *card = new CustomContainer;
    card->column()->setSpacing(15);
    card->addWidget(cardTitle(loc.pick(u"Sécurité", u"Security"), card));
    card->addWidget(new CustomLine);
    // Only the old password has a validator of its own. The new and confirm fields are checked
    // through the pairing below.
    m_oldPassword = customInput(
        loc.pick(u"Ancien mot de passe", u"Old password"),
        {.validator = [](const QString &text) { return strValidator(text, AppLocalizations::of()); },
         .obscureText = true},
        card);
    m_newPassword =
        customInput(loc.pick(u"Nouveau mot de passe", u"New password"), {.obscureText = true}, card);
    m_confirmPassword =
        customInput(loc.pick(u"Confirmer mot de passe", u"Confirm password"), {.obscureText = true}, card);
    // Ties the confirm field to the new-password field, so validating them fails when the two
    // texts differ.
    pairPasswordInputs(m_newPassword, m_confirmPassword);
    card->addWidget(m_oldPassword);
    card->column()->addLayout(fieldRow(m_newPassword, m_confirmPassword));

    m_changePassword = new BusyButton(loc.pick(u"Changer le mot de passe", u"Change password"), card);
    m_changePassword->setObjectName(QStringLiteral("changePassword"));
    m_changePassword->setFixedWidth(170);
    m_changePassword->setCursor(Qt::PointingHandCursor);
    connect(m_changePassword, &QPushButton::clicked, this, [this] { changePassword(); });
    card->column()->addWidget(m_changePassword, 0, Qt::AlignLeft);
    return card;
}

// The same id as the last fill counts as the same user. A different id, or the first fill,
// overwrites all three fields.
void MyProfilePage::showUser(const std::optional<UserModel> &user)
{
    // Stored before the early return, so a missing user clears m_user. changePicture and
    // saveChanges then return at once.
    m_user = user;
    if (!user)
        return;
    const AppLocalizations &loc = AppLocalizations::of();
    // The same user read again (after a new picture, say): the fields the user has edited keep
    // their edits; the others follow the stored user.
    const bool sameUser = m_filled && m_filled->id == user->id;
    // For the same user, a field is overwritten only when its text still equals the value from the
    // last fill. For example, if the name was filled as "Ana" and the user typed "Anna", and a
    // picture update then reloads the user, the name field keeps "Anna". An untouched phone "123"
    // follows the stored "456".
    const auto refill = [sameUser](CustomInput *input, const std::optional<QString> &before,
                                   const std::optional<QString> &now) {
        if (!sameUser || input->text() == before.value_or(QString()))
            input->setText(now.value_or(QString()));
    };
    refill(m_fullName, m_filled ? m_filled->name : std::nullopt, user->name);
    refill(m_email, m_filled ? m_filled->email : std::nullopt, user->email);
    refill(m_phone, m_filled ? m_filled->phone : std::nullopt, user->phone);
    // Records only the values just compared, so the next reload measures edits against this fill.
    m_filled = UserModel{.id = user->id, .name = user->name, .phone = user->phone, .email = user->email};
    // The role and the avatar are always refreshed, since the user cannot edit them here.
    m_role->setText(roleLabel(user->role, loc));
    m_avatar->setPicture(user->picture.value_or(QString()), user->bytes.value_or(QByteArray()),
                         user->name.value_or(QString()));
}

// Empties all three password fields. Called after a successful profile save or password change.
void MyProfilePage::clearPasswords()
{
    for (CustomInput *input : {m_oldPassword, m_newPassword, m_confirmPassword})
        input->setText(QString());
}

void MyProfilePage::changePicture()
{
    // Does nothing with no user loaded or while a profile save is running, so a picture update
    // cannot overlap a save.
    if (!m_user || m_save->isBusy())
        return;
    // Returns nothing when the user cancels or the file is refused, and then no update starts. The
    // size limit is maxUserPictureBytes.
    std::optional<QByteArray> picture = pickAcceptedPicture(this, maxUserPictureBytes, userPictureKeep);
    if (picture)
        fireAndForget(storePicture(std::move(*picture)));
}

QCoro::Task<void> MyProfilePage::storePicture(QByteArray bytes)
{
    if (!m_user)
        co_return;
    // The change sets only the bytes. copyWith builds the update from the user stored when the
    // coroutine started, and that happens before the await, so later changes to m_user do not
    // affect it.
    const UserCopy change{.bytes = std::optional<QByteArray>(std::move(bytes))};
    const UserModel updated = m_user->copyWith(change);
    // The new picture shows once the signed-in user is read again; a failure says why.
    const auto users = usersNotifier();
    // No success toast here: the new picture appears once the user is read again. succeededOrToast
    // shows the failure, if any.
    co_await succeededOrToast(users->updateUser(updated));
}

void MyProfilePage::saveChanges()
{
    // Ignores presses with no user loaded or while a save is already running.
    if (!m_user || m_save->isBusy())
        return;
    // Without an e-mail the account could no longer sign in.
    if (!m_email->validate())
        return;
    // The save runs only after confirmation. The callback holds a QPointer because the page may be
    // destroyed before the dialog is answered.
    customConfirmDialog(this,
                        AppLocalizations::of().pick(u"Voulez-vous effectuer cette modification ?",
                                                    u"Do you want to perform this update ?"),
                        [self = QPointer<MyProfilePage>(this)] {
                            if (self)
                                fireAndForget(self->storeProfile());
                        });
}

// Rechecked because the user may have gone between the confirmation and this call.
QCoro::Task<void> MyProfilePage::storeProfile()
{
    if (!m_user)
        co_return;
    // Only the name, phone and e-mail are set in the change, read from the fields as they are now.
    // The role and the picture come from m_user.
    const UserCopy change{.name = std::optional<QString>(m_fullName->text()),
                          .phone = std::optional<QString>(m_phone->text()),
                          .email = std::optional<QString>(m_email->text())};
    const UserModel updated = m_user->copyWith(change);
    // Captured before the await. If the page is destroyed while the update runs, self is null
    // afterwards and the page's widgets are not touched.
    QPointer<MyProfilePage> self(this);
    const auto users = usersNotifier();
    if (!co_await succeededOrToast(users->updateUser(updated)))
        co_return;
    // The toast does not depend on the page, so it shows even if the page has closed.
    displayToast(AppLocalizations::of().pick(u"Mise à jour effectuée avec succès", u"Update successful"));
    if (self)
        clearPasswords();
}

void MyProfilePage::changePassword()
{
    // Only the button's busy state blocks a press. Having a loaded user is not checked here.
    if (m_changePassword->isBusy())
        return;
    // All three fields are validated together: the old password is required, and the new and
    // confirm fields must match through their pairing.
    if (!CustomInput::validateAll({m_oldPassword, m_newPassword, m_confirmPassword}))
        return;
    customConfirmDialog(
        this,
        AppLocalizations::of().pick(u"Veuillez confirmer la modification de votre mot de passe",
                                    u"Please confirm the password change"),
        [self = QPointer<MyProfilePage>(this)] {
            if (self)
                fireAndForget(self->storePassword());
        });
}

QCoro::Task<void> MyProfilePage::storePassword()
{
    // Read now: the fields may change while the check runs.
    const QString next = m_newPassword->text();
    const QString current = m_oldPassword->text();
    // With no user loaded, the id sent is an empty text.
    const QString userId = m_user ? m_user->id.value_or(QString()) : QString();
    QPointer<MyProfilePage> self(this);
    const auto users = usersNotifier();
    // On failure the fields keep their contents so the user can retry. On success the page, if it
    // still exists, is cleared below.
    if (!co_await succeededOrToast(users->changeUserPwd(next, current, userId)))
        co_return;
    displayToast(
        AppLocalizations::of().pick(u"Mot de passe modifié avec succès", u"Password changed successfully"));
    if (self)
        clearPasswords();
}

} // namespace quelmo
