/*
 * Builds the header bar from three blocks whose widths follow stretch factors 1, 3 and 1, with the
 * sign-in notice below them. It keeps the bar current from three sources: the sync control's
 * status, the online stream and the signed-in user. Each watch callback calls one or more refresh
 * methods, and the constructor calls all three once so the bar is filled before any change
 * arrives. refreshSync drives the sign-in notice and, on any status other than syncing, a fresh
 * read of the held-record counts. Presses of the sync button and the held-records dialog's
 * callback both start a run through manualSync, which hands any failure to reportSyncFailure.
 */
#include "ui/common/custom_header.h"

#include "data/models/enums.h"
#include "base/log_service.h"
#include "ui/common/asset_images.h"
#include "ui/common/clock_notice.h"
#include "ui/common/elided_label.h"
#include "ui/common/held_records_dialog.h"
#include "ui/common/sign_in_again.h"
#include "ui/common/sync_button.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/common/user_avatar.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/connectivity_provider.h"
#include "state/providers/nav_provider.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/net/http_error.h"
#include "platform/widgets/svg_icon.h"
#include "platform/widgets/toast_overlay.h"
#include "base/ex_to_string.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The avatar's square side and the dot's diameter, px; the dot is moved to avatarSize - dotSize on
// both axes, so (30, 30) inside the 40 px box, which puts it over the avatar's bottom-right
// corner.
constexpr int avatarSize = 40;
constexpr int dotSize = 10;

// The records' button: a dark red on a pale red while records wait, a slate on a pale grey once
// they are set aside.
const QColor heldWaitingText(0xB4, 0x23, 0x18);
const QColor heldWaitingFill(0xFD, 0xEC, 0xEB);
const QColor heldAsideText(0x4B, 0x55, 0x63);
const QColor heldAsideFill(0xF1, 0xF3, 0xF5);

// The online dot: a 10 px disc with a 1 px white border.
class OnlineDot final : public QWidget
{
public:
    // Fixed at dotSize on both axes; mouse events pass through it to the widget beneath, so a
    // press on the dot reaches the avatar it overlaps.
    explicit OnlineDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(dotSize, dotSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QColor color() const { return m_color; }
    // update() schedules a repaint, so the new colour shows at the next paint.
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(m_color);
        // Inset by half a pixel on each side so the 1 px pen, centred on the outline, stays inside
        // the widget: on the 10 px widget the ellipse spans 0.5 to 9.5.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    // Default-constructed until the first setColor; the header sets it in refreshOnline during its
    // own construction, and onlineDotColor reads it back.
    QColor m_color;
};

// One of the header's three blocks: a row 10 px apart that keeps its share of the width, even
// below its content's width.
QHBoxLayout *headerBlock(QWidget *parent, QWidget *&block)
{
    // The block is handed back through `block` and its row returned, so the caller fills the row
    // and then returns the block.
    block = new QWidget(parent);
    // An Ignored horizontal policy lets the outer row's stretch factors alone decide the block's
    // width, whatever its content asks for.
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    return row;
}

// A press of the synchronisation button: one run, its failure reported.
QCoro::Task<void> manualSync(std::function<QCoro::Task<void>()> trySync)
{
    // The exception is kept and handled after the try block, so a failure that reportSyncFailure
    // does not show, and rethrows, leaves this coroutine rather than being swallowed here.
    std::exception_ptr failure;
    try {
        co_await trySync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        CustomHeader::reportSyncFailure(failure);
}

} // namespace

CustomHeader::CustomHeader(SyncControl sync, QWidget *parent)
    : QWidget(parent)
    , m_sync(std::move(sync))
{
    setObjectName(QStringLiteral("customHeader"));
    // Its buttons and the user's name stay visible and clickable under a toast.
    widgets::ToastOverlay::keepClear(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UIData::colors().white);
    setPalette(palette);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    // With a 1280 px wide header, the 80 px side margins leave 1120 px; after the 10 px spacing,
    // stretch 1, 3, 1 splits 1110 px into 222, 666 and 222, though the actions block never goes
    // below its content's width.
    column->setContentsMargins(80, 20, 80, 20);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(buildLogo(), 1);
    row->addWidget(buildMiddle(), 3);
    row->addSpacing(10);
    row->addWidget(buildActions(), 1);
    column->addLayout(row);
    m_signInNotice = new SyncSignInNotice(this);
    m_signInNotice->hide();
    column->addWidget(m_signInNotice);

    const state::Container &container = appContainer();
    // The watches are set before the first refreshes, so no change arriving after this point is
    // missed. The online watch also refreshes sync because the sync button's state takes m_online.
    m_sync.watch(this, [this] { refreshSync(); });
    container.watch(isOnlineStreamProvider, this, [this] {
        refreshOnline();
        refreshSync();
    });
    container.watch(authUserProvider, this, [this] { refreshUser(); });
    // refreshOnline comes first so refreshSync hands the sync button the current m_online rather
    // than its false default.
    refreshOnline();
    refreshSync();
    refreshUser();
}

QWidget *CustomHeader::buildLogo()
{
    QWidget *block = nullptr;
    QHBoxLayout *row = headerBlock(this, block);
    row->addWidget(assetImageLabel(u"app_logo.png", 30, block));
    row->addWidget(assetImageLabel(u"logo_name.png", 15, block));
    row->addStretch(1);
    return block;
}

QWidget *CustomHeader::buildMiddle()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    QWidget *block = nullptr;
    QHBoxLayout *row = headerBlock(this, block);

    m_search = new QLineEdit(block);
    m_search->setObjectName(QStringLiteral("headerSearch"));
    m_search->setPlaceholderText(loc.pick(u"Recherche", u"Search"));
    m_search->addAction(widgets::svgIcon(QStringLiteral(":/assets/images/icons/search.svg"), colors.primary),
                        QLineEdit::LeadingPosition);
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::PlaceholderText, colors.grey);
    m_search->setPalette(searchPalette);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit#headerSearch { border: 1px solid %1; border-radius: 10px;"
                       " padding: 12px 12px 12px 2px; }")
            .arg(UIData::css(colors.primary)));
    // Stretch 1 gives the search field all the row's width left beside the 220 px button.
    row->addWidget(m_search, 1);

    m_newReservation = new QPushButton(loc.pick(u"Nouvelle réservation", u"New reservation"), block);
    m_newReservation->setObjectName(QStringLiteral("newReservation"));
    m_newReservation->setIcon(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/plus.svg"), colors.white));
    m_newReservation->setIconSize(QSize(18, 18));
    m_newReservation->setFixedWidth(220);
    m_newReservation->setCursor(Qt::PointingHandCursor);
    m_newReservation->setStyleSheet(QStringLiteral(
        "QPushButton#newReservation { border-radius: 10px; padding: 20px 0px; font-size: 14px; }"));
    connect(m_newReservation, &QPushButton::clicked, this, [] {
        // The form already showing is not pushed again: a second one over it would show the same
        // reservation being entered, and closing it would lead back to the first.
        const QString form = QStringLiteral("/reservation_form");
        if (appRouter().location() != form)
            fireAndForget(appRouter().push(form));
    });
    row->addWidget(m_newReservation);
    return block;
}

QWidget *CustomHeader::buildActions()
{
    const UIData::Colors &colors = UIData::colors();
    QWidget *block = nullptr;
    QHBoxLayout *row = headerBlock(this, block);
    // Never narrower than what it holds: the user's name stays whole beside the records' button,
    // the search field in the middle giving up the width.
    block->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

    m_syncButton = new SyncButton(block);
    connect(m_syncButton, &QAbstractButton::clicked, this,
            [this] { fireAndForget(manualSync(m_sync.trySync)); });
    row->addWidget(m_syncButton);

    m_heldButton = new QPushButton(block);
    m_heldButton->setObjectName(QStringLiteral("heldRecordsButton"));
    m_heldButton->setFlat(true);
    m_heldButton->setCursor(Qt::PointingHandCursor);
    m_heldButton->setAutoDefault(false);
    // Hidden until refreshHeld reads counts whose total() is above zero.
    m_heldButton->hide();
    connect(m_heldButton, &QPushButton::clicked, this, [this] { openHeldRecords(); });
    row->addWidget(m_heldButton);

    // A fixed box holds the avatar and the dot as free children with no layout, so the dot can
    // overlap the avatar's corner.
    auto *avatarBox = new QWidget(block);
    avatarBox->setFixedSize(avatarSize, avatarSize);
    m_avatar = new UserAvatar({.size = avatarSize, .onTap = [this] { openProfile(); }}, avatarBox);
    m_avatar->setObjectName(QStringLiteral("headerAvatar"));
    m_avatar->move(0, 0);
    m_dot = new OnlineDot(avatarBox);
    m_dot->move(avatarSize - dotSize, avatarSize - dotSize);
    row->addWidget(avatarBox);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The stretches above and below centre the name and role vertically beside the 40 px avatar.
    texts->addStretch(1);
    m_name = new ElidedLabel(QString(), block);
    m_name->setObjectName(QStringLiteral("headerUserName"));
    setTextStyle(m_name, {.weight = QFont::Medium});
    texts->addWidget(m_name);
    m_role = new ElidedLabel(QString(), block);
    m_role->setObjectName(QStringLiteral("headerUserRole"));
    setTextStyle(m_role, {.color = colors.darkGrey, .size = UIData::sizes().small});
    texts->addWidget(m_role);
    texts->addStretch(1);
    // Stretch 1 gives the two labels whatever width the block has left after the buttons and the
    // avatar.
    row->addLayout(texts, 1);
    return block;
}

void CustomHeader::refreshSync()
{
    const SyncStatus status = m_sync.status();
    m_syncButton->setState(status, m_online);
    // signInCause is optional in SyncControl; without it the notice falls back to
    // SignInCause::sessionRefused.
    if (status == SyncStatus::signInRequired)
        m_signInNotice->setCause(m_sync.signInCause ? m_sync.signInCause() : SignInCause::sessionRefused);
    m_signInNotice->setVisible(status == SyncStatus::signInRequired);
    // Held counts and the clock notice are refreshed on every call whose status is not syncing,
    // including the first call from the constructor.
    if (status != SyncStatus::syncing) {
        refreshHeld();
        noticeClockOffsetOnce();
    }
}

void CustomHeader::refreshHeld()
{
    // Without a heldCounts source, the held button stays hidden, as set in buildActions.
    if (!m_sync.heldCounts)
        return;
    // The coroutine has no captures and takes a QPointer and a copy of the SyncControl as
    // parameters, so its frame owns all it uses; after the await it checks that the header still
    // exists before touching its button.
    auto read = [](QPointer<CustomHeader> header, SyncControl sync) -> QCoro::Task<void> {
        const HeldRecordCounts counts = co_await sync.heldCounts();
        if (!header)
            co_return;
        const AppLocalizations &loc = AppLocalizations::of();
        QPushButton *button = header->m_heldButton;
        // With waiting 3 the text reads "3 waiting" in the red pair; with waiting 0 and setAside
        // 2, "2 set aside" in the grey pair; the button shows only while total() is above zero.
        button->setVisible(counts.total() > 0);
        button->setText(counts.waiting > 0 ? loc.pick(u"%1 en attente", u"%1 waiting").arg(counts.waiting)
                                           : loc.pick(u"%1 mis de côté", u"%1 set aside").arg(counts.setAside));
        // Dark text on a pale tint of its colour: both states read at 4.5:1 or more (the theme's
        // red or grey on the buttons' blue did not).
        const bool waiting = counts.waiting > 0;
        button->setStyleSheet(QStringLiteral("QPushButton#heldRecordsButton { border: none; border-radius: 8px;"
                                             " padding: 4px 8px; background-color: %1; color: %2;"
                                             " font-weight: 600; }")
                                  .arg(UIData::css(waiting ? heldWaitingFill : heldAsideFill),
                                       UIData::css(waiting ? heldWaitingText : heldAsideText)));
        button->setToolTip(loc.pick(u"Enregistrements en attente : reçus du serveur mais pas enregistrés, ou "
                                    u"modifications refusées par le serveur",
                                    u"Records waiting: received from the server but not stored, or changes "
                                    u"the server refused"));
    };
    fireAndForget(read(this, m_sync));
}

void CustomHeader::openHeldRecords()
{
    // A QPointer, because the dialog belongs to the window and its callback may run after this
    // header is gone.
    QPointer<CustomHeader> self(this);
    auto *dialog = new HeldRecordsDialog(
        m_sync,
        [self] {
            // The count now, and a run at once: the indicator then shows what is left.
            if (!self)
                return;
            self->refreshHeld();
            fireAndForget(manualSync(self->m_sync.trySync));
        },
        window());
    // WA_DeleteOnClose frees the dialog when it closes, since no pointer to it is kept; setModal
    // blocks input to the rest of the window while show() returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
}

void CustomHeader::refreshOnline()
{
    const state::AsyncValue<bool> online = appContainer().read(isOnlineStreamProvider);
    const bool *latest = online.valueOrNull();
    // The button keeps the last value received after a failure; the dot turns grey then.
    m_online = latest && *latest;
    // Green only for a true latest value with no error; no value, false, or an error all give
    // grey. m_dot is always built as an OnlineDot in buildActions, which is what makes the cast
    // hold.
    static_cast<OnlineDot *>(m_dot)->setColor(m_online && !online.hasError() ? UIData::colors().success
                                                                             : UIData::colors().grey);
}

void CustomHeader::refreshUser()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const auto value = appContainer().read(authUserProvider);
    // While reloading, and after a failure, the user held before still shows.
    const std::optional<UserModel> *held = value.valueOrNull();
    // Empty both when no value has arrived yet and when the value holds no user.
    const std::optional<UserModel> user = held ? *held : std::nullopt;
    if (!user) {
        // With no user, the picture, name and role are all cleared, so nothing of a previous user
        // stays.
        m_avatar->setPicture(QString(), QByteArray(), QString());
        m_name->setText(QString());
        m_role->setText(QString());
        return;
    }
    m_avatar->setPicture(user->picture.value_or(QString()), user->bytes.value_or(QByteArray()),
                         user->name.value_or(QString()));
    m_name->setText(user->name.value_or(QString()));
    // A user without a role shows an empty role line.
    m_role->setText(user->role ? toTranslate(*user->role, loc) : QString());
}

void CustomHeader::openProfile()
{
    const state::Container &container = appContainer();
    container.set(navPathProvider, QStringLiteral("/settings"));
    container.set(settingsNavPathProvider, QStringLiteral("/my_profile"));
}

QColor CustomHeader::onlineDotColor() const
{
    // The same cast as in refreshOnline, resting on m_dot being built as an OnlineDot.
    return static_cast<OnlineDot *>(m_dot)->color();
}

QString CustomHeader::userName() const
{
    return m_name->text();
}

QString CustomHeader::userRole() const
{
    return m_role->text();
}

void CustomHeader::reportSyncFailure(std::exception_ptr failure)
{
    const AppLocalizations &loc = AppLocalizations::of();
    try {
        // Rethrowing sends the stored exception to the handler that matches its type; one not
        // derived from std::exception matches neither and leaves the function.
        std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        if (error.causeIs<net::SpillError>()) {
            // This machine's fault, not the server's: the person can put it right, so it is told.
            displayToast(loc.pick(u"Échec de la synchronisation", u"Sync failed") + QStringLiteral(": ") +
                             exToString(loc, error),
                         ToastKind::error);
            // The log call is guarded so a logging failure cannot escape once the toast has been
            // shown.
            try {
                printError(QStringLiteral("Sync failed: ") + QString::fromUtf8(error.what()) +
                           QStringLiteral(" (") + error.causeText() + QLatin1Char(')'));
            } catch (...) {
            }
            return;
        }
        // throw; sends the HttpError out of the function: the std::exception handler below belongs
        // to the same try and does not catch it.
        if (!error.response() || error.response()->statusCode != 401)
            throw;
        displayToast(loc.pick(u"Requête non autorisée", u"Unauthorized request"), ToastKind::error);
    } catch (const std::exception &error) {
        // Any std::exception that is not an HttpError: the toast shows its localised message when
        // localFaultMessage gives one, else its raw text.
        const QString text = QString::fromUtf8(error.what());
        // A fault of the local database is told in the user's language; its raw text is logged.
        const QString shown = localFaultMessage(loc, error).value_or(text);
        displayToast(loc.pick(u"Échec de la synchronisation", u"Sync failed") + QStringLiteral(": ") + shown,
                     ToastKind::error);
        try {
            printError(QStringLiteral("Sync failed: ") + text);
        } catch (...) {
            // No log yet (before start-up has opened it): the toast has told it.
        }
    }
}

} // namespace quelmo
