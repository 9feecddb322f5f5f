/*
 * Builds the two profile widgets of the profile selection screen. ProfileTile is a tappable card
 * in the list with avatar, name, role and a bin button; SelectedProfileCard shows a picked profile
 * with a back link, avatar, name, role, password field and sign-in button. Absent optional fields
 * of the UserModel become empty strings, and both cards take their look from setCardLook. The
 * widgets only emit signals or expose their controls; the page wires them up.
 */
#include "ui/pages/auth/profile_widgets.h"

#include "data/models/enums.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "ui/common/user_avatar.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "base/validators.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

QString roleOf(const UserModel &profile)
{
    // A profile without a role gets an empty role line; otherwise toTranslate gives the role's
    // localized name.
    return profile.role ? toTranslate(*profile.role, AppLocalizations::of()) : QString();
}

// Gives both cards a white fill, the given corner radius, equal padding on all four sides and one
// border-coloured shadow with a blur of 1.
void setCardLook(DecoratedBox *box, qreal radius, int padding)
{
    box->setFill(UIData::colors().white);
    box->setRadius(radius);
    box->setPadding(QMargins(padding, padding, padding, padding));
    box->setShadows({{.color = UIData::colors().border, .blur = 1}});
}

// "Back" after a left arrow in a circle, in black.
class BackLink final : public TappableWidget
{
public:
    explicit BackLink(QWidget *parent)
        : TappableWidget(parent)
    {
        setObjectName(QStringLiteral("backLink"));
        setTappable(true);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 6, 2);
        row->setSpacing(5);
        auto *icon = new QLabel(this);
        icon->setPixmap(widgets::renderSvg(QStringLiteral(":/assets/images/icons/arrow_left_circle.svg"),
                                           QSize(18, 18), UIData::colors().black, devicePixelRatioF()));
        row->addWidget(icon);
        auto *label = new QLabel(AppLocalizations::of().pick(u"Retour", u"Back"), this);
        setTextStyle(label, {.color = UIData::colors().black});
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        // The rounded rectangle, radius 6, is the shape handed to paintFeedback.
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        paintFeedback(painter, shape);
    }
};

} // namespace

// The avatar gets the picture's address, the stored bytes and the name, each empty when absent, at
// a size of 45 and square.
ProfileTile::ProfileTile(const UserModel &profile, QWidget *parent)
    : DecoratedBox(parent)
    , m_profile(profile)
    , m_avatar(new UserAvatar({.imageUrl = profile.picture.value_or(QString()),
                               .bytes = profile.bytes.value_or(QByteArray()),
                               .size = 45,
                               .name = profile.name.value_or(QString()),
                               .isSquare = true},
                              this))
    , m_name(new ElidedLabel(profile.name.value_or(QString()), this))
    , m_role(new ElidedLabel(roleOf(profile), this))
    , m_delete(new QToolButton(this))
{
    setObjectName(QStringLiteral("profileTile"));
    setCardLook(this, 8, 8);
    setTappable(true);
    // A fixed vertical policy keeps every tile at its own height in the scrolling column instead
    // of stretching to fill it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The avatar is part of the tile: a tap on it picks the profile too.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_avatar);
    row->addSpacing(15);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    setTextStyle(m_name, {.weight = QFont::Bold});
    setTextStyle(m_role, {.color = UIData::colors().grey, .size = UIData::sizes().small});
    texts->addWidget(m_name);
    texts->addWidget(m_role);
    row->addLayout(texts, 1);
    row->addSpacing(10);

    m_delete->setObjectName(QStringLiteral("removeProfile"));
    m_delete->setIcon(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/trash.svg"), UIData::colors().danger));
    m_delete->setIconSize(QSize(15, 15));
    m_delete->setFixedSize(28, 28);
    m_delete->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_delete);
    row->addSpacing(15);
    // A click on the bin only emits removeRequested; the page asks for confirmation before
    // anything is forgotten.
    connect(m_delete, &QToolButton::clicked, this, &ProfileTile::removeRequested);
}

QString ProfileTile::nameText() const
{
    return m_name->text();
}

QString ProfileTile::roleText() const
{
    return m_role->text();
}

SelectedProfileCard::SelectedProfileCard(const UserModel &profile, QWidget *parent)
    : DecoratedBox(parent)
    , m_back(new BackLink(this))
    // Only the name: the card always shows the initials, or the person icon.
    , m_avatar(new UserAvatar({.size = 50, .name = profile.name.value_or(QString()), .isSquare = true}, this))
    , m_name(new ElidedLabel(profile.name.value_or(QString()), this))
    , m_role(new ElidedLabel(roleOf(profile), this))
    , m_password(customInput(
          AppLocalizations::of().pick(u"Mot de passe", u"Password"),
          {.validator = [](const QString &text) { return strValidator(text, AppLocalizations::of()); },
           .obscureText = true,
           .eyeColor = UIData::colors().darkGrey},
          this))
    , m_signIn(new BusyButton(AppLocalizations::of().pick(u"Se connecter", u"Sign in"), this))
{
    setObjectName(QStringLiteral("selectedProfileCard"));
    setCardLook(this, 10, 15);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The back link and the avatar share cell 0,0: the link sits on the left while the avatar is
    // centred across the whole width, whatever the link's size.
    auto *top = new QGridLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(m_avatar, 0, 0, Qt::AlignCenter);
    column->addLayout(top);
    column->addSpacing(10);

    setTextStyle(m_name, {.size = UIData::sizes().medium, .weight = QFont::Bold});
    // Name and role are centred under the avatar.
    m_name->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_name);
    column->addSpacing(2);
    setTextStyle(m_role, {.color = UIData::colors().grey, .size = UIData::sizes().small});
    m_role->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_role);
    column->addSpacing(20);

    m_password->setObjectName(QStringLiteral("profilePassword"));
    column->addWidget(m_password);
    column->addSpacing(15);
    m_signIn->setObjectName(QStringLiteral("profileSignIn"));
    m_signIn->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_signIn);
}

QString SelectedProfileCard::nameText() const
{
    return m_name->text();
}

QString SelectedProfileCard::roleText() const
{
    return m_role->text();
}

} // namespace quelmo
