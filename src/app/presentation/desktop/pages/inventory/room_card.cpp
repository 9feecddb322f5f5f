/*
 * Builds one room's card and keeps it current. A top row holds the picture, the number badge, the
 * delete and edit buttons, the type and the amenity badges; below it sit read-only rate, capacity
 * and floor fields, all inside a plain scroll area. The constructor fills the fixed texts from the
 * stored RoomModel. It then watches the room's image and amenity providers, keyed by the room id.
 * Each callback, and one direct call with the current value, switches a stacked widget between its
 * loading, error and content pages. Delete goes through a confirmation dialog to a fire-and-forget
 * coroutine that asks the rooms notifier, and edit opens the room form.
 */
#include "app/presentation/desktop/pages/inventory/room_card.h"

#include "app/presentation/desktop/common/asset_images.h"
#include "app/presentation/desktop/common/badge.h"
#include "app/presentation/desktop/common/confirm_dialog.h"
#include "app/presentation/desktop/common/custom_input.h"
#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/elided_label.h"
#include "app/presentation/desktop/common/loading.h"
#include "app/presentation/desktop/common/plain_scroll_area.h"
#include "app/presentation/desktop/common/text_style.h"
#include "app/presentation/desktop/common/toasts.h"
#include "app/presentation/desktop/pages/inventory/images_gallery.h"
#include "app/presentation/desktop/pages/inventory/room_form.h"
#include "app/presentation/desktop/pages/inventory/room_picture.h"
#include "app/providers/app_container.h"
#include "app/providers/room_amenity_provider.h"
#include "app/providers/room_image_provider.h"
#include "app/providers/room_provider.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "utils/helpers.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/spinner.h"
#include "platform/widgets/svg_icon.h"
#include "utils/ex_to_string.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// The id is taken by value, so the coroutine frame holds its own copy after the caller has
// returned.
QCoro::Task<void> deleteRoom(QString roomId)
{
    // A failure in either the notifier lookup or the deletion is captured here and reported after
    // the try block, so each run shows exactly one toast: an error or a success.
    std::exception_ptr failure;
    try {
        // Named first: the notifier stays alive through the deletion.
        const auto rooms = appContainer().notifier(roomsProvider(std::nullopt));
        co_await rooms->deleteRoom(roomId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        displayErrorToast(failure);
        co_return;
    }
    // Reached only when no exception was captured.
    displayToast(AppLocalizations::of().pick(u"Suppression effectuée avec succès", u"Delete successful"));
}

// A flat, borderless tool button with a hand cursor. The caller places it in a layout and connects
// its click.
QToolButton *iconButton(const QString &objectName, const QIcon &icon, QSize size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon);
    button->setIconSize(size);
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    return button;
}

// The text is set once here, so these fields show the values the card was built with and do not
// follow later provider changes.
CustomInput *readOnlyField(const QString &label, const QString &text)
{
    auto *field = customInput(label, {.readOnly = true, .labelSpacing = 3});
    field->setText(text);
    return field;
}

} // namespace

// The card keeps its own copy of the room. Every text below, and the id used for the watches,
// deletion and edit, comes from that copy.
RoomCard::RoomCard(RoomModel room, QWidget *parent)
    : DecoratedBox(parent)
    , m_room(std::move(room))
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    setObjectName(QStringLiteral("roomCard"));
    setFill(colors.white);
    setBorder(colors.lightGrey, 1);
    setRadius(10);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The column sits inside a scroll area, so content taller than the card can still be reached.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    // buildTop must run before the watches below, because showPicture and showAmenities use the
    // stacks and labels it creates.
    column->addWidget(buildTop());
    column->addSpacing(10);
    column->addWidget(new CustomLine);
    column->addSpacing(10);
    m_price = readOnlyField(loc.pick(u"Tarif", u"Rate") + QStringLiteral(" / ") + loc.pick(u"Nuit", u"Night"),
                            formatDecimal(m_room.price, 1));
    column->addWidget(m_price);
    column->addSpacing(6);
    auto *sizes = new QHBoxLayout;
    sizes->setSpacing(10);
    // A missing capacity or floor shows an empty field, not a zero.
    m_capacity = readOnlyField(loc.pick(u"Capacité", u"Capacity"),
                               m_room.capacity ? QString::number(*m_room.capacity) : QString());
    m_floor = readOnlyField(loc.floor(),
                            m_room.floor ? QString::number(*m_room.floor) : QString());
    sizes->addWidget(m_capacity, 1);
    sizes->addWidget(m_floor, 1);
    column->addLayout(sizes);
    column->addStretch(1);
    outer->addWidget(plainScrollArea(content, this));

    const QString id = m_room.id.value_or(QString());
    const state::Container &container = appContainer();
    // The watch calls back on later changes with this card as its context. The direct call that
    // follows sets the first page from the current value without waiting for a notification.
    auto *picture =
        container.watch(roomImageProvider(id), this, [this](const auto &value) { showPicture(value); });
    showPicture(picture->value());
    auto *amenities =
        container.watch(roomAmenitiesProvider(id), this, [this](const auto &value) { showAmenities(value); });
    showAmenities(amenities->value());
}

QWidget *RoomCard::buildTop()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // Page 0 is the loading indicator and page 1 the picture. showPicture and isPictureLoading
    // depend on these indices.
    m_pictureStack = new QStackedWidget(top);
    m_pictureStack->setFixedSize(110, 110);
    m_pictureStack->addWidget(customLoading());
    m_picture = new RoomPicture(QSize(110, 110), false, m_pictureStack);
    m_picture->setObjectName(QStringLiteral("roomPicture"));
    // The picture receives taps even when empty, so the tap is ignored unless showPicture found a
    // picture.
    connect(m_picture, &TappableWidget::tapped, this, [this] {
        if (m_hasPicture)
            ImagesGallery::open(m_room.id.value_or(QString()), window());
    });
    m_pictureStack->addWidget(m_picture);
    row->addWidget(m_pictureStack, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    side->setSpacing(6);
    auto *box = new DecoratedBox(top);
    box->setFill(colors.background);
    box->setRadius(10);
    box->setPadding(QMargins(8, 8, 8, 8));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(6);
    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(5);
    // The badge label is "No " followed by the number, or just "No " when the room has no number.
    DecoratedBox *badge = customBadge({.label = QStringLiteral("No ") + m_room.number.value_or(QString()),
                                       .backColor = UIData::withOpacity(colors.primary, 0.15),
                                       .foreColor = colors.primary,
                                       .isOutline = false,
                                       .showBorder = false});
    // The label is looked up by object name inside the badge and may be null, which numberText
    // handles.
    m_number = badge->findChild<QLabel *>(QStringLiteral("badgeLabel"));
    badgeRow->addWidget(badge, 0, Qt::AlignTop);
    badgeRow->addStretch(1);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    m_delete = iconButton(QStringLiteral("deleteRoom"),
                          widgets::svgIcon(QStringLiteral(":/assets/images/icons/trash.svg"), colors.danger),
                          QSize(18, 18), box);
    // The click only asks for confirmation; deletion happens in the dialog's callback.
    connect(m_delete, &QAbstractButton::clicked, this, [this] { confirmDelete(); });
    m_edit = iconButton(QStringLiteral("editRoom"), widgets::svgIcon(assetImage(u"edit_2.png")),
                        QSize(20, 20), box);
    connect(m_edit, &QAbstractButton::clicked, this, [this] { edit(); });
    buttons->addWidget(m_delete);
    buttons->addWidget(m_edit);
    badgeRow->addLayout(buttons);
    boxColumn->addLayout(badgeRow);
    // The label is empty when the room has no type or the type has no label.
    m_type = new ElidedLabel(m_room.roomType ? m_room.roomType->label.value_or(QString()) : QString(), box);
    m_type->setObjectName(QStringLiteral("roomType"));
    setTextStyle(m_type, {.color = colors.primary, .weight = QFont::Medium});
    boxColumn->addWidget(m_type);
    side->addWidget(box);

    auto *amenitiesTitle = new QLabel(loc.pick(u"Équipements", u"Amenities"), top);
    setTextStyle(amenitiesTitle, {.size = UIData::sizes().small, .weight = QFont::Medium});
    side->addWidget(amenitiesTitle);
    // Page 0 is the spinner, then the error label, then the badge box. showAmenities selects the
    // first by index and the others by widget.
    m_amenityStack = new QStackedWidget(top);
    auto *spinnerBox = new QWidget(m_amenityStack);
    auto *spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(customBtnLoading(colors.primary, spinnerBox));
    spinnerRow->addStretch(1);
    m_amenityStack->addWidget(spinnerBox);
    m_amenityError = new QLabel(m_amenityStack);
    // Plain text, so an error message is never read as markup.
    m_amenityError->setTextFormat(Qt::PlainText);
    m_amenityError->setWordWrap(true);
    m_amenityStack->addWidget(m_amenityError);
    m_amenityBox = new QWidget(m_amenityStack);
    m_amenityLayout = new widgets::FlowLayout(m_amenityBox, 5, 5);
    m_amenityLayout->setContentsMargins(0, 0, 0, 0);
    m_amenityStack->addWidget(m_amenityBox);
    side->addWidget(m_amenityStack);
    side->addStretch(1);
    row->addLayout(side, 1);
    return top;
}

// While neither a value nor an error has arrived, the loading page shows. A failed load and a room
// without an image both show an empty, non-tappable picture, not an error.
void RoomCard::showPicture(const state::AsyncValue<std::optional<RoomImageModel>> &picture)
{
    if (!picture.hasValue() && !picture.hasError()) {
        m_pictureStack->setCurrentIndex(0);
        return;
    }
    // For example, a loaded value of nullopt gives has = false, so the picture is cleared and taps
    // are ignored.
    const bool has = !picture.hasError() && picture.value().has_value();
    m_hasPicture = has;
    m_picture->setPicture(has ? *picture.value() : RoomImageModel());
    m_picture->setTappable(has);
    m_pictureStack->setCurrentIndex(1);
}

// Checks are made in order: an error shows its message, no value shows the spinner, and a value
// rebuilds the badges.
void RoomCard::showAmenities(const state::AsyncValue<QList<AmenityModel>> &amenities)
{
    // An error wins only once loading has stopped. During a refresh that follows an error, the
    // code below shows the spinner, or the last value if one is still held.
    if (amenities.hasError() && !amenities.isLoading()) {
        m_amenityError->setText(exToString(AppLocalizations::of(), amenities.error()));
        m_amenityStack->setCurrentWidget(m_amenityError);
        return;
    }
    if (!amenities.hasValue()) {
        m_amenityStack->setCurrentIndex(0);
        return;
    }
    // takeAt(0) is repeated until the layout is empty. Old badges are freed with deleteLater, and
    // the layout item itself is deleted at once.
    while (QLayoutItem *item = m_amenityLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Mirrors the badges in the same order, so amenityLabels reports what is shown.
    m_amenityLabels.clear();
    const UIData::Colors &colors = UIData::colors();
    for (const AmenityModel &amenity : amenities.value()) {
        const QString label = amenity.label.value_or(QString());
        m_amenityLabels.append(label);
        m_amenityLayout->addWidget(customBadge({.label = label,
                                                .backColor = UIData::withOpacity(colors.primary, 0.1),
                                                .foreColor = colors.primary,
                                                .isOutline = false,
                                                .showBorder = false,
                                                .textSize = 11}));
    }
    m_amenityStack->setCurrentWidget(m_amenityBox);
}

bool RoomCard::isPictureLoading() const
{
    // Loading means the spinner page (index 0) is current.
    return m_pictureStack->currentIndex() == 0;
}

QString RoomCard::numberText() const
{
    // Empty when the badge had no label with the expected object name.
    return m_number ? m_number->text() : QString();
}

QString RoomCard::typeText() const
{
    return m_type->text();
}

QStringList RoomCard::amenityLabels() const
{
    return m_amenityLabels;
}

QString RoomCard::priceText() const
{
    return m_price->text();
}

QString RoomCard::capacityText() const
{
    return m_capacity->text();
}

QString RoomCard::floorText() const
{
    return m_floor->text();
}

// The dialog callback captures only the id, not the card, so it holds no pointer to this widget
// when it runs.
void RoomCard::confirmDelete()
{
    const QString id = m_room.id.value_or(QString());
    customConfirmDialog(window(),
                        AppLocalizations::of().pick(u"Voulez-vous supprimer cet élément ?",
                                                    u"Do you want to delete this element ?"),
                        [id] { fireAndForget(deleteRoom(id)); });
}

void RoomCard::edit()
{
    // A copy, so filling in amenities for the form does not change the card's own room.
    RoomModel room = m_room;
    // A one-time read of the current amenity state, not a watch, so later loads do not reach the
    // open form.
    const auto amenities = appContainer().read(roomAmenitiesProvider(m_room.id.value_or(QString())));
    // Amenities that have not loaded (or failed) tick nothing.
    if (const QList<AmenityModel> *loaded = amenities.valueOrNull(); loaded && !amenities.hasError())
        room.amenities = *loaded;
    else
        room.amenities = std::nullopt;
    RoomForm::open(room, window());
}

} // namespace quelmo
