#pragma once

#include "app/data/models/room_model.h"
#include "app/presentation/desktop/common/decorated_box.h"
#include "platform/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QStackedWidget;

namespace quelmo {

class CustomInput;
class ElidedLabel;
class RoomPicture;

namespace widgets {
class FlowLayout;
}

// One space of the inventory: its first picture (a tap opens the gallery), its number, type and
// amenities, its rate, capacity and floor, and the delete (asks first) and edit buttons.
class RoomCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomCard)

public:
    explicit RoomCard(RoomModel room, QWidget *parent = nullptr);

    const RoomModel &room() const { return m_room; }
    RoomPicture *picture() const { return m_picture; }
    // Whether the picture loads, or a live picture shows (then a tap opens the gallery).
    bool isPictureLoading() const;
    bool hasPicture() const { return m_hasPicture; }
    QString numberText() const;
    QString typeText() const;
    QStringList amenityLabels() const;
    QString priceText() const;
    QString capacityText() const;
    QString floorText() const;
    QAbstractButton *deleteButton() const { return m_delete; }
    QAbstractButton *editButton() const { return m_edit; }

    // The bin button's action: asks, then deletes the room.
    void confirmDelete();
    // The edit button's action: the room form with this room and its amenities.
    void edit();

private:
    QWidget *buildTop();
    void showPicture(const state::AsyncValue<std::optional<RoomImageModel>> &picture);
    void showAmenities(const state::AsyncValue<QList<AmenityModel>> &amenities);

    RoomModel m_room;
    bool m_hasPicture = false;
    QStackedWidget *m_pictureStack = nullptr;
    RoomPicture *m_picture = nullptr;
    QLabel *m_number = nullptr;
    ElidedLabel *m_type = nullptr;
    QStackedWidget *m_amenityStack = nullptr;
    QLabel *m_amenityError = nullptr;
    QWidget *m_amenityBox = nullptr;
    widgets::FlowLayout *m_amenityLayout = nullptr;
    QStringList m_amenityLabels;
    CustomInput *m_price = nullptr;
    CustomInput *m_capacity = nullptr;
    CustomInput *m_floor = nullptr;
    QAbstractButton *m_delete = nullptr;
    QAbstractButton *m_edit = nullptr;
};

} // namespace quelmo
