#include "ui/pages/reception/room_list.h"

#include "ui/common/custom_container.h"
#include "ui/common/record_table.h"
#include "ui/common/text_style.h"
#include "ui/pages/reception/reception_support.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_provider.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/day_clock.h"
#include "base/ex_to_string.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quelmo {

namespace {

const QString reservationFormPath = QStringLiteral("/reservation_form");

// Shows the reservation form over the current screen and, once it is left (saved or not), puts
// the reservation being entered back to its blank start. It needs nothing of the list, so the
// reset happens even if the list is gone by then.
QCoro::Task<void> openReservationForm()
{
    try {
        co_await appRouter().push(reservationFormPath);
    } catch (...) {
        appContainer().invalidate(newReservationProvider);
        throw;
    }
    appContainer().invalidate(newReservationProvider);
}

// Made on whichever thread paints the row: reads only its record and what any thread may read.
RowCells roomCells(const RoomModel &room)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    return {
        Cell::text({.text = room.number.value_or(QString()), .lines = 2, .whole = true}),
        Cell::text(
            {.text = room.roomType ? room.roomType->label.value_or(QString()) : QString(), .lines = 2}),
        Cell::text({.text = room.floor ? QString::number(*room.floor) : QString(), .lines = 2}),
        Cell::text({.text = room.capacity ? QString::number(*room.capacity) : QString(), .whole = true}),
        Cell::text({.text = room.price ? fcfaText(room.price) : QString(), .lines = 2, .whole = true}),
        Cell::badge({.label = loc.pick(u"Réserver", u"Book"),
                     .foreColor = colors.white,
                     .backColor = colors.primary,
                     .border = true,
                     .action = RoomList::bookAction}),
    };
}

RowStyle roomRows(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(UIData::sizes().small);
    const auto whole = [&](const QString &sample) {
        return ListColumn{.share = 1, .minimumWidth = longestWordWidth(font, {sample})};
    };
    return RowStyle{
        .columns = {whole(QStringLiteral("0000")), ListColumn{}, ListColumn{}, whole(QStringLiteral("00")),
                    whole(QStringLiteral("999999999 FCFA")), ListColumn{}},
        .padding = QMargins(tableSideMargin, 8, tableSideMargin, 8),
        .spacing = tableSpacing,
        .textSize = UIData::sizes().small,
        .height = rowHeightFor(base, UIData::sizes().small, 2, QMargins(0, 8, 0, 8)),
    };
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

    m_rooms = new RecordRows<RoomModel>(&roomCells, RecordsModel::CellsThread::any, this);
    m_table = new RecordTable(m_rooms, roomRows(font()),
                              {loc.pick(u"N° de chambre", u"Room number"),
                               loc.pick(u"Type de chambre", u"Room type"), loc.floor(),
                               loc.pick(u"Capacité", u"Capacity"), loc.pick(u"Prix de base", u"Base price"),
                               QStringLiteral("Actions")},
                              RecordTable::greyHeader(), card);
    card->addWidget(m_table, 1);
    // The row itself has no action; only its badge has.
    connect(m_table, &RecordTable::actionClicked, this, [this](int row, const QString &action) {
        if (const RoomModel *room = m_rooms->at(row); room && action == bookAction)
            book(*room);
    });

    watchNight();
    followDay(this, [this] { watchNight(); });
}

Period RoomList::comingNight()
{
    // Calendar days, whatever daylight saving does to the 24 hours between them.
    return Period{.from = today(), .to = today(36)};
}

void RoomList::watchNight()
{
    m_period = comingNight();
    m_rooms->follow(availableRoomsProvider(m_period));
}

void RoomList::book(const RoomModel &room)
{
    // A second press before the form shows would stack a second form over the first.
    if (appRouter().location() == reservationFormPath)
        return;
    ReservationModel reservation{.discount = 0, .isCancelled = false, .roomId = room.id, .room = room};
    appContainer().set(newReservationProvider, std::move(reservation));
    fireAndForget(openReservationForm());
}

bool RoomList::isLoading() const
{
    return m_table->isLoading();
}

QString RoomList::errorText() const
{
    return m_table->errorText();
}

QStringList RoomList::rowTexts(int index) const
{
    return m_rooms->cellTexts(index);
}

} // namespace quelmo
