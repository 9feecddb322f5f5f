#pragma once

#include "data/models/room_model.h"
#include "ui/common/row_painter.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace quelmo {

// What a room card of the housekeeping board shows besides its room.
struct RoomCardLook
{
    bool assignMode = false;
    // The name of the cleaner chosen for the room in assign mode; none: "Assign to".
    std::optional<QString> cleaner;
    // The status dropdown takes no choice while a change of it runs; the cleaner dropdown none
    // while a task is being saved.
    bool statusBusy = false;
    bool cleanerBusy = false;
    // In assign mode, the team holds no cleaner: the cleaner dropdown reads so, greyed, and its
    // tooltip says why (cleanersMissingText()).
    bool noCleaners = false;
    // The action that holds the keyboard focus (the status dropdown stands for the card); none
    // while the card has no focus. The card and that action are drawn with a focus ring.
    std::optional<QString> focus;
};

// The tile of one room on the housekeeping board, as its cell paints it: number, occupancy, type,
// floor and housekeeping status, tinted in the status colour, with three actions
// (RecordView::actionClicked): the status dropdown, the problem button and, in assign mode, the
// cleaner dropdown in place of the line "Last check performed". The board acts on them. The type
// that does not fit ends with an ellipsis and reads whole as a tooltip.
class CustomRoomCard final
{
public:
    static inline const QString statusAction = QStringLiteral("status");
    static inline const QString problemAction = QStringLiteral("problem");
    static inline const QString cleanerAction = QStringLiteral("cleaner");
    static constexpr int height = 210;

    using Look = RoomCardLook;

    // Lays the card of `room` out in `rect` (its cell without the grid's spacing).
    CustomRoomCard(RoomModel room, const QRect &rect, const QFont &font, Look look = {});

    // The narrowest card that shows its number, its status and every status choice whole (the
    // widest in either language).
    static int minimumWidth(const QFont &font);
    // Why no cleaner can be assigned when the team has none, and where to add one.
    static QString cleanersMissingText();

    const RoomModel &room() const { return m_room; }
    HKStatus status() const;
    QColor statusColor() const;
    bool isAssignMode() const { return m_look.assignMode; }
    const Look &look() const { return m_look; }

    QString numberText() const;
    QString occupancyText() const;
    QString typeText() const;
    QString floorText() const;
    QString statusText() const;
    // What the bottom line of the status block reads: "Last check performed", or in assign mode
    // the chosen cleaner or "Assign to".
    QString checkText() const;

    // The texts that do not show whole in their places, the type apart (it gives way, whole in
    // its tooltip): none on a card at least minimumWidth() wide.
    QStringList cutTexts() const;

    // The actions the keyboard stops at, in order: the status dropdown, the cleaner dropdown in
    // assign mode, the problem button (busy ones included: they show, and take no choice).
    QStringList focusStops() const;
    // What a screen reader says of the card, and of one of its actions.
    QString accessibleName() const;
    QString actionName(const QString &action) const;

    QRect rect() const { return m_rect; }
    const RowGeometry &geometry() const { return m_geometry; }
    // Where an action lies; empty when the card, as it shows, has none.
    QRect actionRect(const QString &action) const;

    void paint(QPainter &painter, std::optional<QPoint> hover) const;

private:
    void layOut();

    RoomModel m_room;
    QRect m_rect;
    QFont m_font;
    Look m_look;
    QRect m_top;
    QRect m_number;
    QRect m_badge;
    QRect m_type;
    QString m_typeShown;
    QRect m_floor;
    QRect m_block;
    QRect m_icon;
    QRect m_status;
    QRect m_check;
    QRect m_statusBox;
    QRect m_problem;
    RowGeometry m_geometry;
};

} // namespace quelmo
