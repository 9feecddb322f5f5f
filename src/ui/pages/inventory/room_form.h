#pragma once

#include "data/models/room_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QList>
#include <QString>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quelmo {

class BusyButton;
class ChoiceField;
class CustomInput;
class SelectButton;
class StatusStack;

namespace widgets {
class FlowLayout;
}

// The dialog in which a space of the current hotel is created (no room) or edited: category and
// type, number, capacity, floor, amenities, base price and pictures. The choice of category, type
// and amenities lives in selectedRoomCatProvider, selectedRoomTypeProvider and
// selectedAmenitiesProvider. Save checks every field, then inserts the room (a taken number shows
// under Number) or updates it with the pictures added here; it ignores presses while a save runs.
// Every saved room becomes available and to be inspected. Deleting a stored picture asks first.
//     RoomForm::open(std::nullopt, this);            // Add space
//     RoomForm::open(room, this);                    // edit, room.amenities ticked
class RoomForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomForm)

public:
    explicit RoomForm(std::optional<RoomModel> room, QWidget *parent = nullptr);
    // Shows a new form, modal, deleted once closed.
    static RoomForm *open(std::optional<RoomModel> room, QWidget *parent);

    CustomInput *numberInput() const { return m_number; }
    CustomInput *capacityInput() const { return m_capacity; }
    CustomInput *floorInput() const { return m_floor; }
    CustomInput *priceInput() const { return m_price; }
    ChoiceField *categoryField() const { return m_category; }
    ChoiceField *typeField() const { return m_type; }
    QList<SelectButton *> amenityChips() const;
    // The message shown in place of the amenities (none, an error), or a null text.
    QString amenitiesMessage() const;
    const QList<RoomImageModel> &pictures() const { return m_pictures; }
    QList<QAbstractButton *> pictureDeleteButtons() const;
    QPushButton *addImageButton() const { return m_addImage; }
    BusyButton *saveButton() const { return m_save; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    // Picks an image file and appends it (Add image).
    void addPicture();
    // The delete button of the picture at `index`.
    void removePicture(int index);

private:
    QWidget *buildBody();
    QWidget *buildAmenities();
    QWidget *buildPictures();
    void showCategories();
    void showTypes();
    void showAmenities();
    void showChosenAmenities();
    void showPictures();
    void applyRoom();
    void appendPictures(const QList<RoomImageModel> &pictures);
    void forgetPicture(const QString &id);
    void setSaving(bool saving);
    void updateBusy();

    // These outlive the form when it closes meanwhile: they take what they need by value.
    static QCoro::Task<void> loadStoredPictures(QPointer<RoomForm> form, QString roomId);
    static QCoro::Task<void> deleteStoredPicture(QPointer<RoomForm> form, QString pictureId);
    static QCoro::Task<void> save(QPointer<RoomForm> form);

    std::optional<RoomModel> m_room;
    QList<RoomImageModel> m_pictures;
    bool m_saving = false;
    bool m_roomSaving = false;

    ChoiceField *m_category = nullptr;
    ChoiceField *m_type = nullptr;
    CustomInput *m_number = nullptr;
    CustomInput *m_capacity = nullptr;
    CustomInput *m_floor = nullptr;
    CustomInput *m_price = nullptr;
    StatusStack *m_amenityStack = nullptr;
    QWidget *m_chipsBox = nullptr;
    widgets::FlowLayout *m_chips = nullptr;
    QList<SelectButton *> m_chipButtons;
    QWidget *m_tilesBox = nullptr;
    widgets::FlowLayout *m_tiles = nullptr;
    QList<QAbstractButton *> m_tileDeletes;
    QPushButton *m_addImage = nullptr;
    BusyButton *m_save = nullptr;
    QAbstractButton *m_cancel = nullptr;
};

} // namespace quelmo
