/*
 * Draws the free rooms of a stay as selectable cards and keeps the draft reservation's room choice
 * in step with them. SpaceGrid watches availableRoomsProvider for the period given to setPeriod
 * and fills its body with a loading widget, an error message or a two-column grid of SpaceCard
 * widgets. Tapping a card writes its room into newReservationProvider, and the grid's watch on
 * that provider then re-marks every card. Each SpaceCard watches its room's picture and amenities
 * and rebuilds all its content on every change or selection. The grid also keeps a single card as
 * the Tab stop, moves focus with the arrow keys, and screen readers see each card as a radio
 * button.
 */
#include "ui/pages/reservation_form/space_card.h"

#include "ui/common/badge.h"
#include "ui/common/custom_line.h"
#include "ui/common/lines_label.h"
#include "ui/common/loading.h"
#include "ui/common/text_style.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "state/providers/room_amenity_provider.h"
#include "state/providers/room_image_provider.h"
#include "state/providers/room_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/picture_loader.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"

#include <QAccessibleWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <utility>

namespace quelmo {
namespace {

// The picture is a square as high as the card, inside its padding: at 1366 px two cards of the
// grid are about 265 px wide, and a larger picture would leave the details no room.
constexpr int pictureSize = 90;

// The room's price for one night, in the currency every amount is written in: "20000 FCFA / Night".
QString perNightText(const RoomModel &room, const AppLocalizations &loc)
{
    // When room.price tests false the amount is left out and the text starts at the slash.
    return (room.price ? fcfaText(room.price) : QString()) + QStringLiteral(" / ") +
           loc.pick(u"Nuit", u"Night");
}

QPixmap roundedCover(const QByteArray &bytes, int size, qreal dpr)
{
    // All the work is done in device pixels: 90 px at a ratio of 1.5 gives a 135 px square.
    const int device = qRound(size * dpr);
    // Decoded at the card's size, not the photo's.
    const QImage scaled = widgets::loadPicture(bytes, QSize(device, device), widgets::PictureFit::cover);
    // An image that cannot be decoded gives an empty pixmap, and build() then shows the
    // placeholder icon.
    if (scaled.isNull())
        return {};
    QPixmap result(device, device);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The corner radius is 10 logical pixels, scaled by the ratio like the square.
    clip.addRoundedRect(QRectF(0, 0, device, device), 10 * dpr, 10 * dpr);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled to cover the square and centred; whatever overhangs is cut by the clip
    // and the pixmap's edges.
    const QSizeF drawn = QSizeF(scaled.size()).scaled(device, device, Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(QPointF((device - drawn.width()) / 2, (device - drawn.height()) / 2), drawn),
                      scaled);
    painter.end();
    // With the ratio set, the label shows the pixmap at its logical size of size x size.
    result.setDevicePixelRatio(dpr);
    return result;
}

// A room card as screen readers see it: a radio button among the free rooms.
class SpaceCardAccessible final : public QAccessibleWidget
{
public:
    explicit SpaceCardAccessible(SpaceCard *card)
        : QAccessibleWidget(card, QAccessible::RadioButton)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        // The checked state is read from the card at each query, so it reflects the latest
        // setSelected.
        state.checked = static_cast<SpaceCard *>(widget())->isSelected();
        return state;
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString &name) override
    {
        // A press from a screen reader emits tapped, the signal the grid turns into select(), so
        // it chooses the room like a click.
        if (name == pressAction())
            Q_EMIT static_cast<SpaceCard *>(widget())->tapped();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *spaceCardFactory(const QString &key, QObject *object)
{
    auto *card = qobject_cast<SpaceCard *>(object);
    // Only the exact SpaceCard class key gets this interface; any other key returns null and is
    // left to other factories or the default.
    return card && key == QLatin1String(SpaceCard::staticMetaObject.className())
               ? new SpaceCardAccessible(card)
               : nullptr;
}

} // namespace

SpaceCard::SpaceCard(RoomModel room, bool isSelected, QWidget *parent)
    : DecoratedBox(parent)
    , m_room(std::move(room))
    , m_selected(isSelected)
{
    setObjectName(QStringLiteral("spaceCard"));
    setRadius(10);
    setPadding(QMargins(10, 10, 10, 10));
    setTappable(true);
    setFocusPolicy(Qt::ClickFocus);
    static std::once_flag accessible;
    // The factory is installed once per process, when the first card is built.
    std::call_once(accessible, [] { QAccessible::installFactory(&spaceCardFactory); });
    // Two cards share the grid's width equally, whatever their texts; a card is as tall as its
    // details need at that width (the type's two lines, the price, the amenities), at least as
    // tall as its picture.
    setMinimumHeight(pictureSize + 22);
    // An ignored width lets the grid split its width evenly whatever the texts, and heightForWidth
    // lets the height follow that width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const state::Container &container = appContainer();
    // A room without an id has nothing to watch and always shows the placeholder, with no
    // amenities.
    if (m_room.id) {
        // Each watch gives the changes only: the value held now (a picture read already for
        // another card of the same room) is taken at once.
        auto showPicture = [this](const state::AsyncValue<std::optional<RoomImageModel>> &value) {
            // An error shows the placeholder only when no reload is running. A present value shows
            // the image when it has bytes and the placeholder otherwise. A value still missing
            // leaves the state as it was.
            if (value.hasError() && !value.isLoading()) {
                m_pictureState = QStringLiteral("default");
            } else if (const auto *image = value.valueOrNull()) {
                const bool has = *image && (*image)->image && !(*image)->image->isEmpty();
                m_pictureState = has ? QStringLiteral("image") : QStringLiteral("default");
                m_pictureBytes = has ? *(*image)->image : QByteArray();
            }
        };
        auto showAmenities = [this](const state::AsyncValue<QList<AmenityModel>> &value) {
            // The labels are rebuilt from scratch: with no value yet or an error there are none,
            // and an amenity without a label gives an empty chip.
            m_amenityLabels.clear();
            if (const auto *amenities = value.valueOrNull(); amenities && !value.hasError())
                for (const AmenityModel &amenity : *amenities)
                    m_amenityLabels.append(amenity.label.value_or(QString()));
        };
        auto *picture =
            container.watch(roomImageProvider(*m_room.id), this, [this, showPicture](const auto &value) {
                showPicture(value);
                build();
            });
        auto *amenities = container.watch(roomAmenitiesProvider(*m_room.id), this,
                                          [this, showAmenities](const auto &value) {
                                              showAmenities(value);
                                              build();
                                          });
        // The values already held are applied before the first build below.
        showPicture(picture->value());
        showAmenities(amenities->value());
    } else {
        m_pictureState = QStringLiteral("default");
    }
    build();
}

void SpaceCard::setSelected(bool selected)
{
    // Rebuilds only on a real change, since build() replaces all the content.
    if (selected == m_selected)
        return;
    m_selected = selected;
    build();
}

void SpaceCard::build()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // A selected card is filled with the primary colour and has no border; any other card has no
    // fill and a 1 px light grey border.
    setFill(m_selected ? QBrush(colors.primary) : QBrush(Qt::NoBrush));
    setBorder(colors.lightGrey, m_selected ? 0 : 1);
    const QColor text = m_selected ? colors.background : palette().color(QPalette::WindowText);
    // The accessible name lists the number, type, status, price and floor in that order, joined by
    // commas; missing parts stay as empty entries.
    const QStringList named{QStringLiteral("No ") + m_room.number.value_or(QString()),
                            m_room.roomType ? m_room.roomType->label.value_or(QString()) : QString(),
                            m_room.hkStatus ? toTranslate(*m_room.hkStatus, loc) : QString(),
                            perNightText(m_room, loc),
                            loc.floor() + u' ' + (m_room.floor ? QString::number(*m_room.floor) : QString())};
    setAccessibleName(named.join(u", "));

    // All the content is replaced on every build, so no pointer into the previous content may be
    // kept.
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    QWidget *picture = nullptr;
    // The loading state shows a spinner. Any other state shows a label with the cover, or with a
    // 70 px icon when there is no image or it failed to decode.
    if (m_pictureState == QStringLiteral("loading")) {
        picture = customLoading(m_content);
    } else {
        auto *label = new QLabel(m_content);
        label->setAlignment(Qt::AlignCenter);
        if (m_pictureState == QStringLiteral("image"))
            label->setPixmap(roundedCover(m_pictureBytes, pictureSize, devicePixelRatioF()));
        if (label->pixmap().isNull())
            label->setPixmap(widgets::renderSvg(QStringLiteral(":/assets/images/icons/image.svg"), {70, 70},
                                                colors.paleGrey, devicePixelRatioF()));
        picture = label;
    }
    // The picture is always 90 px square and pinned to the top, however tall the details make the
    // card.
    picture->setFixedSize(pictureSize, pictureSize);
    row->addWidget(picture, 0, Qt::AlignTop);

    // The number, the status and the price are never shortened: the status goes under the number
    // when both do not fit on one line, and the type takes up to two lines, then is cut with its
    // whole text in the tooltip.
    auto *details = new QVBoxLayout;
    details->setSpacing(0);
    auto *badges = new QWidget(m_content);
    auto *badgeFlow = new widgets::FlowLayout(badges, 5, 4);
    badgeFlow->setContentsMargins(0, 0, 0, 0);
    // On a selected card the number badge's colours are swapped: primary text on white.
    badgeFlow->addWidget(customBadge({.label = QStringLiteral("No ") + m_room.number.value_or(QString()),
                                      .backColor = m_selected ? colors.white : colors.primary,
                                      .foreColor = m_selected ? colors.primary : colors.white,
                                      .isOutline = false,
                                      .wholeText = true}));
    if (m_room.hkStatus) {
        // On a selected card the status badge has a white background; on others, a 10 % tint of
        // the status colour.
        const QColor status = getColor(*m_room.hkStatus);
        badgeFlow->addWidget(
            customBadge({.label = toTranslate(*m_room.hkStatus, loc),
                         .backColor = m_selected ? colors.white : UIData::withOpacity(status, 0.1),
                         .foreColor = status,
                         .isOutline = false,
                         .wholeText = true}));
    }
    details->addWidget(badges);
    details->addSpacing(8);

    auto *type = new LinesLabel(m_room.roomType ? m_room.roomType->label.value_or(QString()) : QString(), 2,
                                m_content);
    type->setObjectName(QStringLiteral("spaceType"));
    type->setReservedLines(2);
    setTextStyle(type, {.color = text});
    details->addWidget(type);
    details->addSpacing(2);
    auto *price = new QLabel(perNightText(m_room, loc), m_content);
    price->setObjectName(QStringLiteral("spacePrice"));
    price->setTextFormat(Qt::PlainText);
    price->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextStyle(price, {.color = text, .weight = QFont::DemiBold});
    details->addWidget(price);
    details->addSpacing(5);
    // The separator takes the background colour on a selected card; otherwise no colour is given.
    details->addWidget(new CustomLine(m_selected ? std::optional<QColor>(colors.background) : std::nullopt, 1,
                                      false, m_content));
    details->addSpacing(5);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(5);
    auto *chips = new QWidget(m_content);
    auto *flow = new widgets::FlowLayout(chips, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    // One small chip per amenity label, wrapping onto more lines as the width requires.
    for (const QString &label : std::as_const(m_amenityLabels))
        flow->addWidget(customBadge({.label = label,
                                     .backColor = m_selected ? colors.background : colors.lightGrey,
                                     .foreColor = m_selected ? colors.white : colors.grey,
                                     .isOutline = false,
                                     .textSize = UIData::sizes().xSmall}));
    // The chips take the spare width, and the floor label stays at the right on the bottom line.
    bottom->addWidget(chips, 1);
    auto *floor = new QLabel(loc.floor() + u' ' + (m_room.floor ? QString::number(*m_room.floor) : QString()),
                             m_content);
    floor->setObjectName(QStringLiteral("spaceFloor"));
    setTextStyle(floor, {.color = text, .size = UIData::sizes().small});
    bottom->addWidget(floor, 0, Qt::AlignBottom);
    details->addLayout(bottom);
    details->addStretch(1);
    row->addLayout(details, 1);
}

SpaceGrid::SpaceGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("spaceGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Any change of the draft reservation re-marks the cards, including the grid's own select()
    // and the clearing in show().
    appContainer().watch(newReservationProvider, this, [this] { markSelected(); });
}

void SpaceGrid::setPeriod(const Period &period)
{
    // The same period keeps the current watch and cards.
    if (m_period == period)
        return;
    m_period = period;
    // Marks the next data as belonging to new dates, so show() can drop a chosen room that is no
    // longer free.
    m_periodChanged = true;
    // The old period's watch is deleted so that its updates stop replacing the body.
    delete m_watch;
    using Rooms = state::AsyncValue<QList<RoomModel>>;
    auto *watch = appContainer().watch(availableRoomsProvider(period), this,
                                       [this](const Rooms &value) { showValue(value); });
    m_watch = watch;
    // The value held now is shown at once, since the watch only brings later changes.
    showValue(watch->value());
}

void SpaceGrid::showValue(const state::AsyncValue<QList<RoomModel>> &value)
{
    // Data builds the cards, an error shows its message as text, and loading shows a spinner.
    value.when([this](const QList<RoomModel> &rooms) { show(rooms); },
               [this](std::exception_ptr error) {
                   auto *label = new QLabel(exToString(AppLocalizations::of(), error));
                   label->setObjectName(QStringLiteral("spaceError"));
                   label->setWordWrap(true);
                   label->setAlignment(Qt::AlignCenter);
                   showMessage(label, QStringLiteral("error"));
               },
               [this] { showMessage(customLoading(), QStringLiteral("loading")); });
}

// Clearing m_cards makes offers() false while a message is shown, so Next on the room step refuses
// until rooms arrive.
void SpaceGrid::showMessage(QWidget *widget, const QString &state)
{
    delete m_body;
    m_cards.clear();
    m_body = widget;
    m_body->setParent(this);
    // The message takes at least 120 px of height.
    m_body->setMinimumHeight(120);
    layout()->addWidget(m_body);
    m_state = state;
}

void SpaceGrid::show(const QList<RoomModel> &rooms)
{
    delete m_body;
    m_cards.clear();
    m_state = QStringLiteral("data");
    m_body = new QWidget(this);
    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const std::optional<QString> chosen = appContainer().read(newReservationProvider).roomId;
    // Dates changed since the room was chosen, and it is not free over the new ones. (A room
    // taken by another desk over the same dates stays chosen: the save then says why it fails.)
    const bool newPeriod = std::exchange(m_periodChanged, false);
    // Only the first data after a period change can clear the choice, since the flag is reset on
    // reading. The update triggers markSelected, which finds no cards at that point.
    if (newPeriod && chosen &&
        std::none_of(rooms.cbegin(), rooms.cend(), [&](const RoomModel &room) { return room.id == chosen; }))
        appContainer().update(newReservationProvider, [](ReservationModel reservation) {
            reservation.roomId = std::nullopt;
            reservation.room = std::nullopt;
            return reservation;
        });
    // The Tab stop is the first card, replaced by the selected card when there is one.
    const SpaceCard *stop = nullptr;
    for (const RoomModel &room : rooms) {
        auto *card = new SpaceCard(room, room.id && room.id == chosen, m_body);
        connect(card, &SpaceCard::tapped, this, [this, card] { select(card->room()); });
        card->installEventFilter(this);
        // Cards fill two columns from left to right: the fifth card (index 4) goes to row 2,
        // column 0.
        grid->addWidget(card, int(m_cards.size()) / 2, int(m_cards.size()) % 2);
        m_cards.append(card);
        if (!stop || card->isSelected())
            stop = card;
    }
    makeTabStop(stop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // With 5 cards, rows 0 to 2 hold cards and row (5 + 1) / 2 = 3, left empty, takes the spare
    // height.
    grid->setRowStretch(int(m_cards.size() + 1) / 2, 1); // the rows stand at the top
    layout()->addWidget(m_body);
}

bool SpaceGrid::offers(const QString &roomId) const
{
    // Only the cards shown now count: a room missing from the latest data is not offered, and
    // neither is any room while loading or after an error.
    return std::any_of(m_cards.cbegin(), m_cards.cend(),
                       [&](const SpaceCard *card) { return card->room().id == roomId; });
}

void SpaceGrid::select(const RoomModel &room)
{
    // The chosen room is stored both by id and as the full model.
    appContainer().update(newReservationProvider, [&](ReservationModel reservation) {
        reservation.roomId = room.id;
        reservation.room = room;
        return reservation;
    });
}

void SpaceGrid::markSelected()
{
    const std::optional<QString> chosen = appContainer().read(newReservationProvider).roomId;
    for (SpaceCard *card : std::as_const(m_cards)) {
        // A card without an id is never selected, even when the draft has no room either.
        card->setSelected(card->room().id && card->room().id == chosen);
        // When no card is selected, the previous Tab stop stays.
        if (card->isSelected())
            makeTabStop(card);
    }
}

void SpaceGrid::makeTabStop(const SpaceCard *stop)
{
    // The stop takes Tab focus (StrongFocus) and every other card takes focus only on click, so
    // Tab enters the grid at one card; a null stop leaves no card reachable by Tab.
    for (SpaceCard *card : std::as_const(m_cards))
        card->setFocusPolicy(card == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool SpaceGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<SpaceCard *>(watched);
    const qsizetype at = card ? m_cards.indexOf(card) : -1;
    // Events of other objects, and of cards no longer in the grid, are passed on unchanged.
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // The focused card becomes the Tab stop, so tabbing back into the grid returns to it.
        makeTabStop(card);
        // The card the keyboard reaches comes into sight in the step's scroll area.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                // The nearest enclosing scroll area is scrolled to show the card with a 10 px
                // vertical margin.
                scroll->ensureWidgetVisible(card, 0, 10);
                break;
            }
    } else if (event->type() == QEvent::KeyPress) {
        // Two to a row: left and right one card, up and down one row.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Left from index 2 goes to index 1, the end of the previous row; Down from index 1 goes
        // to index 3.
        const qsizetype step = key->key() == Qt::Key_Left    ? -1
                               : key->key() == Qt::Key_Right ? 1
                               : key->key() == Qt::Key_Up    ? -2
                               : key->key() == Qt::Key_Down  ? 2
                                                             : 0;
        // Only plain arrows, keypad ones included, move focus. An arrow that would leave the grid
        // is still consumed, so nothing happens.
        if (step != 0 && !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (const qsizetype next = at + step; next >= 0 && next < m_cards.size())
                m_cards.at(next)->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelmo
