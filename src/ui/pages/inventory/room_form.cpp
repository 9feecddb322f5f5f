/*
 * A dialog that adds a space or edits one, then saves it through the rooms provider. Category,
 * type and amenity choices live in shared app-container providers, not in the widgets: the fields'
 * signals write those providers, and the constructor's watches redraw the fields from them.
 * Editing fills the text inputs in buildBody(); once the dialog shows, applyRoom() writes the
 * room's category, type and amenities into the providers and loads its stored pictures. save() is
 * a coroutine that validates, builds the room, inserts or updates it and closes on success.
 */
#include "ui/pages/inventory/room_form.h"

#include "data/dao/room_image_dao.h"
#include "ui/common/choice_field.h"
#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_input.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/field_message.h"
#include "ui/common/form_header.h"
#include "ui/common/loading.h"
#include "ui/common/picture_file.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/select_button.h"
#include "ui/common/toasts.h"
#include "ui/pages/hotel_info/status_stack.h"
#include "ui/pages/inventory/room_picture.h"
#include "state/providers/amenity_provider.h"
#include "state/providers/app_container.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/room_category_provider.h"
#include "state/providers/room_image_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/room_type_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/flow_layout.h"

#include "platform/widgets/svg_icon.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"
#include "base/helpers.h"
#include "base/validators.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Adapts a checker that needs the localizations to an InputValidator; the localizations are
// fetched on every check, not when the validator is made.
InputValidator validatorOf(std::optional<QString> (*check)(const QString &, const AppLocalizations &))
{
    return [check](const QString &text) { return check(text, AppLocalizations::of()); };
}

// The value of a drop-down for a chosen id: none when nothing is chosen.
QVariant chosenId(const std::optional<QString> &id)
{
    return id ? QVariant(*id) : QVariant();
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so a label is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A picture of the form: the picture 100 x 100 and its red delete button at the top right.
} // namespace

RoomForm::RoomForm(std::optional<RoomModel> room, QWidget *parent)
    : QDialog(parent)
    , m_room(std::move(room))
{
    const AppLocalizations &loc = AppLocalizations::of();
    setObjectName(QStringLiteral("roomForm"));
    const QString title =
        m_room ? loc.pick(u"Modifier l'espace", u"Edit space") : loc.pick(u"Ajouter un espace", u"Add space");
    setWindowTitle(title);
    // Wide enough for seven pictures a row, and as tall as its fields (fitDialogToContent): at
    // 1366 x 768 a room with its fields, amenities and two rows of pictures shows without scrolling.
    setFixedWidth(840);
    // The dialog paints its own white window background, whatever the style's default.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(15);
    column->addWidget(customFormHeader(title, this));
    // The body scrolls between the fixed header and the buttons, and the scroll area takes all the
    // stretch.
    QScrollArea *scroll = plainScrollArea(buildBody(), this);
    column->addWidget(scroll, 1);
    fitDialogToContent(this, scroll, 500);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = textButton(loc.pick(u"Annuler", u"Cancel"), UIData::colors().danger, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new BusyButton(loc.pick(u"Enregistrer", u"Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setMinimumWidth(140);
    // save() takes a guarded pointer because it awaits: the dialog, deleted on close when opened
    // through open(), may be gone when the save ends, and the pointer then reads null.
    connect(m_save, &QPushButton::clicked, this, [this] { fireAndForget(save(QPointer<RoomForm>(this))); });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    setUpDialogKeys(this, m_save);

    const state::Container &container = appContainer();
    // Each watch redraws only the part its provider feeds.
    container.watch(roomCatsProvider, this, [this] { showCategories(); });
    container.watch(selectedRoomCatProvider, this, [this] { showCategories(); });
    container.watch(roomTypesProvider, this, [this] { showTypes(); });
    container.watch(selectedRoomTypeProvider, this, [this] { showTypes(); });
    container.watch(amenitiesProvider, this, [this] { showAmenities(); });
    container.watch(selectedAmenitiesProvider, this, [this] { showChosenAmenities(); });
    container.watch(isSavingRoomProvider, this, [this](bool saving) {
        m_roomSaving = saving;
        updateBusy();
    });
    // Save reads the current hotel: keeping it followed means it is known when Save is pressed.
    container.watch(hotelProvider, this, [] {});
    // The current state is drawn once directly here, so the fields show something before any
    // provider changes.
    m_roomSaving = container.read(isSavingRoomProvider);
    updateBusy();
    showCategories();
    showTypes();
    showAmenities();
    showPictures();

    if (m_room) {
        // The room's own values, once the form shows: its category, type and amenities are the
        // shared selection, and its stored pictures come after.
        QTimer::singleShot(0, this, [this] { applyRoom(); });
    }
}

RoomForm *RoomForm::open(std::optional<RoomModel> room, QWidget *parent)
{
    auto *form = new RoomForm(std::move(room), parent);
    // Deleted on close, so the returned pointer must not be used after the dialog closes;
    // application-modal blocks every other window meanwhile.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    return form;
}

QWidget *RoomForm::buildBody()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 10, 0);
    // The fields' message lines (kept whether a message shows or not) part the rows too.
    column->setSpacing(10);

    m_category = new ChoiceField(loc.pick(u"Catégorie d'espace", u"Space category"), body);
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_category->setRequired(true);
    // Reporting the category already chosen returns early, so the chosen type is kept; only a real
    // change clears it.
    connect(m_category, &ChoiceField::valueChanged, this, [](const QVariant &value) {
        const QString id = value.toString();
        const state::Container &container = appContainer();
        if (container.read(selectedRoomCatProvider) == std::optional<QString>(id))
            return;
        container.set(selectedRoomCatProvider, std::optional<QString>(id));
        // A type belongs to one category: the one chosen before no longer applies.
        container.set(selectedRoomTypeProvider, std::optional<QString>());
    });
    column->addWidget(m_category);

    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(15);
    // The number only needs strValidator here; a taken number is found only when saving
    // (ROOM_NUMBER_TAKEN).
    m_number = customInput(loc.pick(u"Numéro", u"Number"), {.validator = validatorOf(strValidator)}, body);
    m_number->setObjectName(QStringLiteral("numberInput"));
    // The taken-number message goes once the number is changed.
    connect(m_number, &CustomInput::textChanged, this, [this] {
        // Only the taken-number message is cleared; any validator message stays until the input is
        // valid.
        if (m_number->errorText() == exToString(AppLocalizations::of(), QStringLiteral("ROOM_NUMBER_TAKEN")))
            m_number->setErrorText(std::nullopt);
    });
    numberRow->addWidget(m_number, 1);
    m_type = new ChoiceField(QStringLiteral("Type"), body);
    m_type->setObjectName(QStringLiteral("typeField"));
    m_type->setRequired(true);
    // Choosing a type writes the shared selection, and the watch on selectedRoomTypeProvider then
    // redraws the field.
    connect(m_type, &ChoiceField::valueChanged, this, [](const QVariant &value) {
        appContainer().set(selectedRoomTypeProvider, std::optional<QString>(value.toString()));
    });
    numberRow->addWidget(m_type, 1);
    column->addLayout(numberRow);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(15);
    // Capacity and floor take non-negative whole numbers and the price any non-negative number;
    // save() parses the text of all three.
    m_capacity = customInput(loc.pick(u"Capacité", u"Capacity"),
                             {.validator = validatorOf(nonNegativeIntValidator)}, body);
    m_floor = customInput(loc.floor(), {.validator = validatorOf(nonNegativeIntValidator)}, body);
    m_price = customInput(
        loc.pick(u"Prix de base", u"Base price"),
        {.validator = validatorOf(nonNegativeNumValidator), .suffix = QStringLiteral("FCFA")}, body);
    sizeRow->addWidget(m_capacity, 1);
    sizeRow->addWidget(m_floor, 1);
    sizeRow->addWidget(m_price, 1);
    column->addLayout(sizeRow);

    column->addWidget(buildAmenities());
    column->addWidget(buildPictures());
    column->addStretch(1);

    // Editing fills the text inputs now; the shared choices wait for applyRoom().
    if (m_room) {
        m_number->setText(m_room->number.value_or(QString()));
        m_capacity->setText(m_room->capacity ? QString::number(*m_room->capacity) : QString());
        m_floor->setText(m_room->floor ? QString::number(*m_room->floor) : QString());
        // The stored price is shown with one decimal.
        m_price->setText(formatDecimal(m_room->price, 1));
    }
    return body;
}

QWidget *RoomForm::buildAmenities()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(fieldLabel(loc.pick(u"Équipements et services", u"Equipments and services"), box));
    m_chipsBox = new QWidget;
    // Amenity chips flow and wrap with 8 pixels of spacing both ways; the StatusStack shows either
    // the chips or a message in their place.
    m_chips = new widgets::FlowLayout(m_chipsBox, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_amenityStack = new StatusStack(m_chipsBox, box);
    column->addWidget(m_amenityStack);
    return box;
}

void RoomForm::showCategories()
{
    const state::Container &container = appContainer();
    const auto categories = container.read(roomCatsProvider);
    // An error shows only when no new read is under way; a failed list being read again falls
    // through to its value if it has one, else to loading.
    if (categories.hasError() && !categories.isLoading()) {
        m_category->showLoadError(exToString(AppLocalizations::of(), categories.error()));
        return;
    }
    if (!categories.hasValue()) {
        m_category->showLoading();
        return;
    }
    QList<Choice> choices;
    for (const RoomCategoryModel &category : categories.value())
        choices.append({category.label.value_or(QString()), category.id.value_or(QString())});
    // The chosen id comes from the shared selection; none gives a null value, so nothing is
    // chosen.
    m_category->setChoices(choices, chosenId(container.read(selectedRoomCatProvider)));
    // The category, the form's first field, shows once its list is read.
    dialogFieldsArrived(this);
}

void RoomForm::showTypes()
{
    const state::Container &container = appContainer();
    const auto types = container.read(roomTypesProvider);
    if (types.hasError() && !types.isLoading()) {
        m_type->showLoadError(exToString(AppLocalizations::of(), types.error()));
        return;
    }
    if (!types.hasValue()) {
        m_type->showLoading();
        return;
    }
    QList<Choice> choices;
    for (const RoomTypeModel &type : types.value())
        choices.append({type.label.value_or(QString()), type.id.value_or(QString())});
    m_type->setChoices(choices, chosenId(container.read(selectedRoomTypeProvider)));
}

void RoomForm::showAmenities()
{
    const auto amenities = appContainer().read(amenitiesProvider);
    // Chips are rebuilt from scratch on each change of the list: the old ones leave the layout now
    // and are deleted later by the event loop.
    for (SelectButton *chip : std::as_const(m_chipButtons)) {
        m_chips->removeWidget(chip);
        chip->deleteLater();
    }
    m_chipButtons.clear();
    // No chip is made unless showState accepts the value; an empty list shows a message instead of
    // chips.
    if (!m_amenityStack->showState(amenities))
        return;
    if (amenities.value().isEmpty()) {
        m_amenityStack->showMessage(AppLocalizations::of().pick(u"Aucune donnée trouvée", u"No data found"));
        return;
    }
    for (const AmenityModel &amenity : amenities.value()) {
        const std::optional<QString> id = amenity.id;
        // A chip holds no choice of its own: a click toggles its id in the shared selection, and
        // showChosenAmenities() then marks it.
        SelectButton *chip = selectButton(amenity.label.value_or(QString()), false, [id] {
            appContainer().notifier(selectedAmenitiesProvider)->toggle(id);
        });
        // The id is stored on the chip so it can be matched against the selection; an amenity
        // without an id is matched by an empty string.
        chip->setProperty("amenityId", id.value_or(QString()));
        m_chips->addWidget(chip);
        m_chipButtons.append(chip);
    }
    m_amenityStack->showContent();
    // The new chips are marked at once from the current selection.
    showChosenAmenities();
}

void RoomForm::showChosenAmenities()
{
    const QStringList chosen = appContainer().read(selectedAmenitiesProvider);
    for (SelectButton *chip : std::as_const(m_chipButtons))
        chip->setSelected(chosen.contains(chip->property("amenityId").toString()));
}

QList<SelectButton *> RoomForm::amenityChips() const
{
    return m_chipButtons;
}

QString RoomForm::amenitiesMessage() const
{
    return m_amenityStack->message();
}

void RoomForm::applyRoom()
{
    const state::Container &container = appContainer();
    // A room without a type gives no category.
    const std::optional<QString> category = m_room->roomType ? m_room->roomType->categoryId : std::nullopt;
    container.set(selectedRoomCatProvider, category);
    container.set(selectedRoomTypeProvider, m_room->typeId);
    const auto chosen = container.notifier(selectedAmenitiesProvider);
    for (const AmenityModel &amenity : m_room->amenities.value_or(QList<AmenityModel>()))
        chosen->toggle(amenity.id);
    // Only a saved room has stored pictures, so a room without an id loads none.
    if (m_room->id)
        fireAndForget(loadStoredPictures(QPointer<RoomForm>(this), *m_room->id));
}

void RoomForm::setSaving(bool saving)
{
    m_saving = saving;
    updateBusy();
}

void RoomForm::updateBusy()
{
    // An edit raises no saving flag of its own: the form's keeps Save busy meanwhile.
    m_save->setBusy(m_saving || m_roomSaving);
}

QCoro::Task<void> RoomForm::save(QPointer<RoomForm> form)
{
    const state::Container &container = appContainer();
    // Guards against a second press: nothing runs while this form or any room save is under way,
    // or once the dialog is gone.
    if (!form || form->m_saving || container.read(isSavingRoomProvider))
        co_return;
    bool accepted =
        CustomInput::validateAll({form->m_number, form->m_capacity, form->m_floor, form->m_price});
    // validate() comes before each &&, so every field shows its message even after an earlier
    // field failed.
    accepted = form->m_category->validate() && accepted;
    accepted = form->m_type->validate() && accepted;
    if (!accepted)
        co_return;
    const auto hotel = container.read(hotelProvider);
    const std::optional<HotelModel> *current = hotel.valueOrNull();
    // Without a loaded hotel that has an id there is nothing to attach the room to, and Save does
    // nothing.
    if (!current || !*current || !(*current)->id)
        co_return;
    const QString hotelId = *(*current)->id;

    // Numbers are read in the C locale, so "12.5" reads as 12.5 whatever the interface language.
    const QLocale c = QLocale::c();
    RoomCopy values;
    values.number = std::optional<QString>(form->m_number->text());
    values.price = std::optional<double>(c.toDouble(form->m_price->text()));
    values.typeId = container.read(selectedRoomTypeProvider);
    values.capacity = std::optional<qint64>(c.toLongLong(form->m_capacity->text()));
    values.floor = std::optional<qint64>(c.toLongLong(form->m_floor->text()));
    values.hotelId = std::optional<QString>(hotelId);
    values.amenityIds = std::optional<QStringList>(container.read(selectedAmenitiesProvider));
    const bool isNew = !form->m_room;
    // A new or edited space is to be inspected; a new one is free, an edited one keeps the
    // occupancy its stays give it (the update never writes it).
    values.hkStatus = std::optional<HKStatus>(HKStatus::toInspect);
    if (isNew)
        values.occStatus = OccupancyStatus::available;
    // An edit starts from the stored room, so fields the form does not show are kept; a new room
    // starts from an empty model.
    const RoomModel room = isNew ? RoomModel().copyWith(values) : form->m_room->copyWith(values);
    QList<RoomImageModel> pictures = form->m_pictures;
    // On an edit, only pictures without an id, the ones added in this form, are sent; those with
    // an id are already stored.
    if (!isNew)
        pictures.removeIf([](const RoomImageModel &picture) { return picture.id.has_value(); });

    // The form is marked busy before the first await, so the guard above stops a second save.
    form->setSaving(true);
    const AppLocalizations &loc = AppLocalizations::of();
    std::exception_ptr failure;
    bool numberTaken = false;
    try {
        const auto rooms = container.notifier(roomsProvider(std::nullopt));
        if (isNew) {
            co_await rooms->insertRoom(hotelId, room, pictures);
        } else {
            std::optional<QList<RoomImageModel>> added = pictures;
            co_await rooms->updateRoom(room, added);
        }
    } catch (const RoomNumberException &) {
        // A taken number on a new room is shown under the number field; on an edit it is reported
        // by toast like any other failure.
        numberTaken = isNew;
        if (!isNew)
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog may have closed during the await, so every use of form from here on is checked.
    if (form)
        form->setSaving(false);
    if (numberTaken) {
        if (form)
            form->m_number->setErrorText(exToString(loc, QStringLiteral("ROOM_NUMBER_TAKEN")));
        co_return;
    }
    if (failure) {
        displayErrorToast(failure);
        co_return;
    }
    // The success toast shows even if the dialog is gone; accept() then closes it.
    displayToast(isNew ? loc.itemAdded()
                       : loc.pick(u"Mise à jour effectuée avec succès", u"Update successful"));
    if (form)
        form->accept();
}

} // namespace quelmo
