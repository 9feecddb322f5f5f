#pragma once

#include "data/models/room_model.h"
#include "ui/common/row_painter.h"
#include "platform/state/async_value.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QStringList>

#include <optional>

class QPainter;

namespace quelmo {

// The first picture of each room a card shows, read through roomImageProvider and decoded at the
// card's size, for the cards painted now: a few dozen kept, the oldest let go (and read again when
// its card shows again). Each follows its provider, so a picture added or deleted in the room
// form shows on its card.
class RoomPictures final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomPictures)

public:
    enum class State { loading, none, shown };
    static constexpr int kept = 48;

    explicit RoomPictures(QSize size, QObject *parent = nullptr);

    // The room's picture state, starting its read when it is not kept.
    State state(const QString &roomId);
    // The decoded picture while state() is shown, else null.
    QPixmap picture(const QString &roomId) const;

Q_SIGNALS:
    void changed();

private:
    struct Entry
    {
        QObject *watch = nullptr;
        State state = State::loading;
        QPixmap picture;
    };
    void show(const QString &roomId, const state::AsyncValue<std::optional<RoomImageModel>> &value);
    void decode(const QString &roomId, const QByteArray &bytes);

    QSize m_size;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // least recently asked first
};

// One space of the inventory, as its card paints it: its first picture (a tap opens the gallery),
// its number, type and amenities, its rate, capacity and floor, and the delete and edit buttons.
// The card holds in its cell without scrolling: the number always shows whole, the type too, on
// two lines where needed (past two it ends with an ellipsis and shows whole as a tooltip), and the
// amenities that do not fit are told by
// a "+N" badge whose tooltip lists them.
class RoomCard final
{
public:
    // The actions of a card (RecordView::actionClicked).
    static inline const QString deleteAction = QStringLiteral("delete");
    static inline const QString editAction = QStringLiteral("edit");
    static inline const QString pictureAction = QStringLiteral("picture");
    static constexpr QSize pictureSize{110, 110};
    static constexpr int maxTypeLines = 2;

    // Lays the card of `room` out in `rect` (its cell without the grid's spacing), with its picture
    // in `state`.
    RoomCard(const RoomModel &room, RoomPictures::State state, const QRect &rect, const QFont &font);

    const RoomModel &room() const { return m_room; }
    QString numberText() const;
    QString typeText() const;
    // The type as it shows: on one line, or two where the card is narrow; whole unless even two
    // lines cannot hold it (the last then ends with an ellipsis).
    QStringList typeLines() const { return m_typeLines; }
    QRect typeRect() const { return m_type; }
    QStringList amenityLabels() const;
    // The amenities that show, and those told by the "+N" badge.
    QStringList shownAmenities() const { return m_shownAmenities; }
    QString priceText() const;
    QString capacityText() const;
    QString floorText() const;
    bool hasPicture() const { return m_state == RoomPictures::State::shown; }
    bool isPictureLoading() const { return m_state == RoomPictures::State::loading; }

    const RowGeometry &geometry() const { return m_geometry; }
    QRect pictureRect() const { return m_picture; }
    QRect numberRect() const { return m_number; }
    QRect actionRect(const QString &action) const;
    // The whole card, and how much room its parts took: never more than the card's height.
    QRect rect() const { return m_rect; }
    int contentBottom() const { return m_contentBottom; }

    void paint(QPainter &painter, const QPixmap &picture, std::optional<QPoint> hover) const;

private:
    struct Field
    {
        QString label;
        QString value;
        QRect labelRect;
        QRect box;
    };
    void layOut();

    RoomModel m_room;
    RoomPictures::State m_state;
    QRect m_rect;
    QFont m_font;
    QRect m_picture;
    QRect m_box;
    QRect m_number;
    QStringList m_numberLines;
    QRect m_type;
    QStringList m_typeLines;
    QString m_typeShown;
    QRect m_amenitiesTitle;
    QList<std::pair<QRect, QString>> m_badges;
    QStringList m_shownAmenities;
    int m_lineY = 0;
    QList<Field> m_fields;
    int m_contentBottom = 0;
    RowGeometry m_geometry;
};

} // namespace quelmo
