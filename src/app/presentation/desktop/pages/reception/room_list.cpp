/*
 * Lists the rooms free for the coming night in a table card, each row with a Book badge.
 * watchNight computes the night, replaces the provider subscription and shows its current value;
 * followDay runs it again when the day changes, so the list moves on to the next night. showRooms
 * lets TableBody choose the spinner, the error or the rows, and rebuilds the row and badge lists
 * the accessors read. book stores a new reservation for the room in newReservationProvider and
 * opens the reservation form, which resets that provider once the form is left.
 */
#include "app/presentation/desktop/pages/reception/room_list.h"

#include "app/presentation/desktop/common/badge.h"
#include "app/presentation/desktop/common/custom_container.h"
#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/decorated_box.h"
#include "app/presentation/desktop/common/loading.h"
#include "app/presentation/desktop/common/plain_scroll_area.h"
#include "app/presentation/desktop/common/text_style.h"
#include "app/presentation/desktop/pages/reception/reception_support.h"
#include "app/providers/app_container.h"
#include "app/providers/reservation_provider.h"
#include "app/providers/room_provider.h"
#include "core/app_router.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/day_clock.h"
#include "utils/ex_to_string.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quelmo {

namespace {

const QString reservationFormPath = QStringLiteral("/reservation_form");

// Shows the reservation form over the current screen and, once it is left (saved or not), puts
// the reservation being entered back to its blank start. It needs nothing of the list, so the
// reset happens even if the list is gone by then.
QCoro::Task<void> openReservationForm()
{
    // The provider is reset whether the push ends normally or throws; in the second case the
    // exception is then passed on.
    try {
        co_await appRouter().push(reservationFormPath);
    } catch (...) {
        appContainer().invalidate(newReservationProvider);
        throw;
    }
    appContainer().invalidate(newReservationProvider);
}

} // namespace

RoomList::RoomList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("roomList"));
    const AppLocalizations &loc = AppLocalizations::of();
    const auto &colors = UIData::colors();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer(std::nullopt, true, this);
    outer->addWidget(card);
    card->column()->setSpacing(12);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(loc.pick(u"Chambres disponibles", u"Available rooms"));
    setTextStyle(title, {.color = colors.primary, .size = UIData::sizes().medium, .weight = QFont::Bold});
    top->addWidget(title);
    top->addStretch(1);
    // The search field is shown as on the other lists; it does not narrow the rooms.
    m_search = tableSearchField(card);
    top->addWidget(m_search);
    card->column()->addLayout(top);

    card->addWidget(greyListHeader({loc.pick(u"N° de chambre", u"Room number"),
                                    loc.pick(u"Type de chambre", u"Room type"), loc.floor(),
                                    loc.pick(u"Capacité", u"Capacity"),
                                    loc.pick(u"Prix de base", u"Base price"), QStringLiteral("Actions")}));

    m_body = new TableBody(card);
    card->addWidget(m_body, 1);

    watchNight();
    // Each new day recomputes the night and watches again, so the list never stays on a past
    // night.
    followDay(this, [this] { watchNight(); });
}

Period RoomList::comingNight()
{
    // Calendar days, whatever daylight saving does to the 24 hours between them.
    return Period{.from = today(), .to = today(36)};
}

void RoomList::watchNight()
{
    // The old subscription goes first, so its callback cannot fill the table with the previous
    // night's rooms.
    delete m_watch;
    m_period = comingNight();
    auto *watch =
        appContainer().watch(availableRoomsProvider(m_period), this,
                             [this](const state::AsyncValue<QList<RoomModel>> &value) { showRooms(value); });
    m_watch = watch;
    showRooms(watch->value());
}

void RoomList::showRooms(const state::AsyncValue<QList<RoomModel>> &value)
{
    const QList<RoomModel> *list = m_body->show(value);
    if (!list)
        return;
    // Both lists are rebuilt in step with the rows TableBody just cleared, so index i in each
    // refers to the i-th row drawn.
    m_rows.clear();
    m_badges.clear();

    const AppLocalizations &loc = AppLocalizations::of();
    for (const RoomModel &room : *list) {
        QHBoxLayout *cells = nullptr;
        DecoratedBox *row = tableRow(QStringLiteral("roomRow"), cells);
        cells->addWidget(tableCell(room.number.value_or(QString())), 1);
        cells->addWidget(tableCell(room.roomType ? room.roomType->label.value_or(QString()) : QString()), 1);
        // The floor cell is the only one that allows two lines.
        cells->addWidget(tableCell(room.floor ? QString::number(*room.floor) : QString(), 2), 1);
        cells->addWidget(tableCell(room.capacity ? QString::number(*room.capacity) : QString()), 1);
        cells->addWidget(tableCell(plainPriceText(room.price)), 1);
        DecoratedBox *badge = customBadge({.label = loc.pick(u"Réserver", u"Book"), .isOutline = false});
        badge->setObjectName(QStringLiteral("bookBadge"));
        badge->setTappable(true);
        // The lambda holds its own copy of the room, so the badge books the room as it was when
        // its row was built.
        connect(badge, &DecoratedBox::tapped, this, [this, room] { book(room); });
        cells->addWidget(badgeCell(badge), 1);
        m_body->appendRow(row);
        m_rows.append(row);
        m_badges.append(badge);
    }
}

void RoomList::book(const RoomModel &room)
{
    // A second press before the form shows would stack a second form over the first.
    if (appRouter().location() == reservationFormPath)
        return;
    // The discount starts at 0 and the stay starts uncancelled; the room goes in both as an id and
    // as the whole model.
    ReservationModel reservation{.discount = 0, .isCancelled = false, .roomId = room.id, .room = room};
    appContainer().set(newReservationProvider, std::move(reservation));
    // book returns at once; leaving the form and resetting the provider happen later, inside the
    // task.
    fireAndForget(openReservationForm());
}

bool RoomList::isLoading() const
{
    return m_body->isLoading();
}

QString RoomList::errorText() const
{
    return m_body->errorText();
}

QStringList RoomList::rowTexts(int index) const
{
    // QList::value gives a null row for an index out of range, and rowCellTexts then returns an
    // empty list.
    return rowCellTexts(row(index));
}

} // namespace quelmo
