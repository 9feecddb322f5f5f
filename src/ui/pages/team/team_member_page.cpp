/*
 * Shows the team as a three-column grid of member cards, with a "New user" button shown only to a
 * member who may manage users. TeamMemberPage watches the users, the signed-in user and the hotel;
 * each change calls refresh, which rebuilds every card and selects one of three stacked views:
 * loading, message or grid. Each MemberCard keeps its own UserModel and emits deleteRequested from
 * its trash button. The page then asks for confirmation and deletes through the users notifier;
 * any later change of usersProvider refreshes the grid again.
 */
#include "ui/pages/team/team_member_page.h"

#include "ui/common/badge.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/loading.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/common/user_avatar.h"
#include "ui/pages/team/staff_fields.h"
#include "ui/pages/team/team_roles.h"
#include "ui/pages/team/user_form.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/user_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// This is the number of cards per grid row; refresh places card i at row i / 3, column i % 3.
constexpr int columns = 3;
// Every card has this fixed height; content taller than the card scrolls inside its box.
constexpr int cardHeight = 185;

std::optional<UserModel> signedInUser()
{
    // valueOrNull is null while the user is loading or has failed, and that case is treated as no
    // signed-in user.
    const state::AsyncValue<std::optional<UserModel>> user = appContainer().read(authUserProvider);
    const std::optional<UserModel> *value = user.valueOrNull();
    return value ? *value : std::nullopt;
}

} // namespace

// The member is taken by value and moved in, so the card keeps its own copy even after the users
// list changes.
MemberCard::MemberCard(UserModel member, bool deletable, QWidget *parent)
    : QWidget(parent)
    , m_member(std::move(member))
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("memberCard"));
    setFixedHeight(cardHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new DecoratedBox(this);
    box->setFill(colors.white);
    box->setBorder(colors.lightGrey, 1);
    box->setRadius(10);
    outer->addWidget(box);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);

    // The content is made without a parent and is wrapped by plainScrollArea at the end, so it can
    // scroll inside the fixed-height card.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    const QString name = m_member.name.value_or(QString());
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new UserAvatar({.imageUrl = m_member.picture.value_or(QString()),
                                   .bytes = m_member.bytes.value_or(QByteArray()),
                                   .size = 40,
                                   .name = name,
                                   .isSquare = true},
                                  content));
    auto *identity = new QVBoxLayout;
    identity->setSpacing(2);
    // A long name is cut with its whole text in the tooltip.
    m_name = new ElidedLabel(name, content);
    setTextStyle(m_name, {.weight = QFont::Bold});
    m_role = new ElidedLabel(roleLabel(m_member.role, loc), content);
    setTextStyle(m_role, {.color = colors.grey, .size = UIData::sizes().small});
    // An ignored horizontal policy lets the labels shrink below their text width, so ElidedLabel
    // cuts them instead of widening the card.
    for (QLabel *label : {m_name, m_role})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    identity->addWidget(m_name);
    identity->addWidget(m_role);
    top->addLayout(identity, 1);
    // The trash button is created only when the page passes deletable, so a card may have no
    // delete control at all.
    if (deletable) {
        m_delete = new QToolButton(content);
        m_delete->setObjectName(QStringLiteral("deleteMember"));
        m_delete->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/trash.svg"), colors.danger));
        m_delete->setIconSize(QSize(16, 16));
        m_delete->setFixedSize(28, 28);
        m_delete->setCursor(Qt::PointingHandCursor);
        m_delete->setToolTip(loc.pick(u"Supprimer", u"Delete"));
        connect(m_delete, &QToolButton::clicked, this, &MemberCard::deleteRequested);
        top->addWidget(m_delete, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    auto *access = new QHBoxLayout;
    access->addWidget(plainLabel(loc.pick(u"Rôle & Accès", u"Role & Access"),
                                 {.size = UIData::sizes().small, .weight = QFont::Medium}, content));
    access->addStretch(1);
    // A missing isActive counts as offline.
    const bool online = m_member.isActive.value_or(false);
    m_status = plainLabel(online ? loc.pick(u"En ligne", u"Online") : loc.pick(u"Hors ligne", u"Offline"), {},
                          content);
    access->addWidget(
        customBadge({.child = m_status,
                     .backColor = online ? UIData::withOpacity(colors.green, 0.15) : colors.lightGrey,
                     .foreColor = online ? colors.green : colors.grey,
                     .isOutline = false,
                     .showBorder = false}));
    // The text colour matches the badge's foreground: green when online, grey when offline.
    setTextStyle(m_status, {.color = online ? colors.green : colors.grey, .size = UIData::sizes().small});
    column->addLayout(access);

    // The role is shown in a read-only line edit that takes no focus, so it looks like a field but
    // cannot be edited or tabbed into.
    auto *roleField = new QLineEdit(roleLabel(m_member.role, loc), content);
    roleField->setObjectName(QStringLiteral("roleField"));
    roleField->setReadOnly(true);
    roleField->setFocusPolicy(Qt::NoFocus);
    column->addWidget(roleField);

    // Editing an account is not offered yet: the button keeps its place and does nothing.
    auto *edit = new QPushButton(loc.pick(u"Modifier", u"Edit"), content);
    edit->setObjectName(QStringLiteral("editMember"));
    column->addWidget(edit);
    column->addStretch(1);

    boxLayout->addWidget(plainScrollArea(content, box));
}

QString MemberCard::nameText() const
{
    return m_name->text();
}

QString MemberCard::roleText() const
{
    return m_role->text();
}

QString MemberCard::statusText() const
{
    return m_status->text();
}

TeamMemberPage::TeamMemberPage(QWidget *parent)
    : QWidget(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("teamMemberPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plainLabel(loc.pick(u"Équipe & Permissions", u"Team & Permissions"),
                                 {.size = UIData::sizes().xLarge, .weight = QFont::Bold}, this));
    titles->addWidget(plainLabel(loc.pick(u"Gérez les accès et les rôles de vos collaborateurs en temps réel",
                                          u"Manage your employees access and roles in real time."),
                                 {.color = colors.grey}, this));
    header->addLayout(titles, 1);
    m_newUser = new QPushButton(loc.pick(u"Nouvel utilisateur", u"New user"), this);
    m_newUser->setObjectName(QStringLiteral("newUser"));
    m_newUser->setIcon(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/plus_circle.svg"), colors.white));
    m_newUser->setCursor(Qt::PointingHandCursor);
    // The button stays hidden until refresh finds a signed-in member who manages users.
    m_newUser->hide();
    connect(m_newUser, &QPushButton::clicked, this, [this] { openUserForm(this); });
    header->addWidget(m_newUser, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_views = new QStackedWidget(this);
    // The order of addWidget fixes the indexes to loading, message and grid. View values are cast
    // to these indexes in both directions, so the two must stay aligned.
    m_views->addWidget(customLoading(m_views));
    m_message = plainLabel(QString(), {.color = colors.grey}, m_views);
    m_message->setObjectName(QStringLiteral("teamMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_views->addWidget(m_message);
    m_gridHolder = new QWidget;
    auto *holderColumn = new QVBoxLayout(m_gridHolder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    // Equal stretch keeps all three columns the same width, even when the last row has fewer
    // cards.
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
    holderColumn->addLayout(m_grid);
    // The trailing stretch keeps the cards at the top instead of spreading them down the page.
    holderColumn->addStretch(1);
    m_views->addWidget(plainScrollArea(m_gridHolder, m_views));
    column->addWidget(m_views, 1);

    const state::Container &container = appContainer();
    // The three watchers ignore the value they receive and call refresh, which rereads all three
    // providers.
    container.watch(usersProvider, this, [this] { refresh(); });
    container.watch(authUserProvider, this, [this] { refresh(); });
    container.watch(hotelProvider, this, [this] { refresh(); });
    // The page is filled once now; after that only provider changes refresh it.
    refresh();
}

TeamMemberPage::View TeamMemberPage::view() const
{
    // The current index is cast directly to View, relying on the order the views were added in the
    // constructor.
    return View(m_views->currentIndex());
}

QString TeamMemberPage::messageText() const
{
    return m_message->text();
}

QList<MemberCard *> TeamMemberPage::cards() const
{
    QList<MemberCard *> found;
    // Every grid item is scanned, and items that are not MemberCards are skipped.
    for (int i = 0; i < m_grid->count(); ++i)
        if (auto *card = qobject_cast<MemberCard *>(m_grid->itemAt(i)->widget()))
            found.append(card);
    return found;
}

MemberCard *TeamMemberPage::cardOf(const QString &name) const
{
    for (MemberCard *card : cards())
        if (card->nameText() == name)
            return card;
    return nullptr;
}

void TeamMemberPage::refresh()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const state::Container &container = appContainer();
    const state::AsyncValue<QList<UserModel>> users = container.read(usersProvider);
    const QList<UserModel> team = users.valueOr({});
    // Until the current hotel is known the list is empty for want of a hotel, not for want of
    // staff: the spinner shows rather than "No data found" for a moment.
    const state::AsyncValue<std::optional<HotelModel>> hotel = container.read(hotelProvider);
    // For example, a hotel still loading with no value shows the spinner. Users reloading with a
    // non-empty previous list is not settling, so that list is drawn again.
    const bool settling = (hotel.isLoading() && !hotel.hasValue()) || (users.isLoading() && team.isEmpty());
    // The signed-in user, resolved against the team by actingMember, decides both the button's
    // visibility and which cards may be deleted.
    const std::optional<UserModel> actor = actingMember(signedInUser(), team);
    m_newUser->setVisible(actor && managesUsers(actor->role));

    for (MemberCard *card : cards()) {
        // Each card is taken out of the grid and hidden right away. deleteLater is used instead of
        // delete so a card is not destroyed while one of its own events is still being handled.
        m_grid->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    // The old cards are already gone, so nothing stale is left behind the spinner.
    if (settling) {
        m_views->setCurrentIndex(int(View::loading));
        return;
    }
    // when picks one of three branches: the data, the error or the loading state.
    users.when(
        [&](const QList<UserModel> &list) {
            if (list.isEmpty()) {
                m_message->setText(loc.pick(u"Aucune donnée trouvée", u"No data found"));
                m_views->setCurrentIndex(int(View::message));
                return;
            }
            for (int i = 0; i < list.size(); ++i) {
                // Cards belong to m_gridHolder, and mayDeleteMember decides for each member
                // whether the actor gets a trash button.
                auto *card = new MemberCard(list[i], mayDeleteMember(actor, list[i]), m_gridHolder);
                connect(card, &MemberCard::deleteRequested, this,
                        [this, card] { confirmDeletion(card->member()); });
                // For example, 5 users are placed at (0,0), (0,1), (0,2), (1,0) and (1,1).
                m_grid->addWidget(card, i / columns, i % columns);
            }
            m_views->setCurrentIndex(int(View::grid));
        },
        [&](std::exception_ptr error) {
            // The failure is shown as text in the message view, not as a toast.
            m_message->setText(exToString(loc, error));
            m_views->setCurrentIndex(int(View::message));
        },
        [&] { m_views->setCurrentIndex(int(View::loading)); });
}

void TeamMemberPage::confirmDeletion(const UserModel &member)
{
    // A member without an id cannot be deleted, so no confirmation is asked for.
    if (!member.id)
        return;
    // The id is copied so the confirm callback does not depend on a card that a refresh may delete
    // before the user answers.
    const QString id = *member.id;
    customConfirmDialog(this,
                        AppLocalizations::of().pick(u"Voulez-vous supprimer cet utilisateur ?",
                                                    u"Do you want to delete this user ?"),
                        [this, id] { fireAndForget(deleteMember(id)); });
}

QCoro::Task<void> TeamMemberPage::deleteMember(QString id)
{
    // The notifier is kept in a named variable so it stays alive through the await.
    const auto users = appContainer().notifier(usersProvider);
    // On failure succeededOrToast has already shown the error, so this returns without the success
    // toast.
    if (!co_await succeededOrToast(users->deleteUser(std::move(id))))
        co_return;
    displayToast(AppLocalizations::of().pick(u"Suppression effectuée avec succès", u"Delete successful"));
}

} // namespace quelmo
