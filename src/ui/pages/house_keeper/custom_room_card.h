#pragma once

#include "data/models/room_model.h"
#include "ui/common/decorated_box.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace quelmo {

class ElidedLabel;
class FilledComboBox;

// The tile of one room on the housekeeping board: number, occupancy, type, floor and housekeeping
// status, tinted in the status colour, with three actions: the status dropdown (stores the room
// with only its status changed), the problem button (opens the report dialog) and, in assign mode,
// the cleaner dropdown (gives the room's cleaning to one of the hotel's housewives). The card
// shows and acts on the room it was built with; the board builds new cards when its list changes.
// The actions run on their own (see housekeeping_actions.h), so a card removed meanwhile loses
// nothing; while one of its status changes runs, its status dropdown takes no other choice.
// Choosing the status, or the cleaner, that the card already shows writes nothing.
class CustomRoomCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomRoomCard)

public:
    explicit CustomRoomCard(RoomModel room, bool isAssignMode = false, QWidget *parent = nullptr);

    const RoomModel &room() const { return m_room; }
    HKStatus status() const;
    QColor statusColor() const;

    bool isAssignMode() const { return m_assignMode; }
    // Outside assign mode the status block ends with "Last check performed"; in assign mode with
    // the cleaner dropdown, built afresh with no selection each time the mode is switched on.
    void setAssignMode(bool assignMode);

    // What the card shows, and its controls, for tests.
    QString numberText() const;
    QString occupancyText() const;
    QString typeText() const;
    QString floorText() const;
    QString statusText() const;
    FilledComboBox *statusBox() const { return m_statusBox; }
    QComboBox *cleanerBox() const { return m_cleanerBox; }
    QAbstractButton *problemButton() const { return m_problemButton; }

private:
    static QCoro::Task<void> runStatusChange(QPointer<CustomRoomCard> card, QString roomId, HKStatus status);
    static QCoro::Task<void> runAssign(QPointer<CustomRoomCard> card, QString roomId, QString cleanerId);
    void chooseStatus(int index);
    void chooseCleaner(int index);
    QWidget *buildTop();
    QWidget *buildStatusBlock();

    RoomModel m_room;
    bool m_assignMode = false;
    QString m_assignedCleaner; // whose cleaning task this card has added (or is adding)
    QLabel *m_number = nullptr;
    QLabel *m_occupancy = nullptr;
    ElidedLabel *m_type = nullptr;
    QLabel *m_floor = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_lastCheck = nullptr;
    QVBoxLayout *m_statusColumn = nullptr;
    QWidget *m_cleanerHolder = nullptr;
    QComboBox *m_cleanerBox = nullptr;
    FilledComboBox *m_statusBox = nullptr;
    QAbstractButton *m_problemButton = nullptr;
};

} // namespace quelmo
