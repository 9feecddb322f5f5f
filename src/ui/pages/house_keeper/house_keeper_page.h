#pragma once

#include "data/models/room_model.h"
#include "platform/state/state.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quelmo {

class CustomRoomCard;
class FilledComboBox;
class ProgressCard;
class RoomGrid;
class StatsCard;

// The housekeeping board ("/house_keeper"): the share of rooms that are ready, the dirty and
// to-inspect counts, a filter bar (housekeeping status, occupancy, floor, and the assign-mode
// toggle) and the grid of room cards of the current hotel that match the filter. The page writes
// nothing itself: its cards do. Its filter and assign mode belong to the page object, so a new
// page starts with the empty filter and assign mode off.
class HouseKeeperPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HouseKeeperPage)

public:
    explicit HouseKeeperPage(QWidget *parent = nullptr);

    const RoomFilter &filter() const { return m_filter; }
    // Lists the rooms of another filter (its first load shows the spinner).
    void setFilter(const RoomFilter &filter);
    bool isAssignMode() const { return m_assignMode; }
    void toggleAssignMode();

    // The parts, for tests.
    ProgressCard *progressCard() const { return m_progress; }
    StatsCard *dirtyTile() const { return m_dirtyTile; }
    StatsCard *inspectTile() const { return m_inspectTile; }
    StatsCard *staffTile() const { return m_staffTile; }
    FilledComboBox *stateBox() const { return m_stateBox; }
    FilledComboBox *occupancyBox() const { return m_occupancyBox; }
    QLineEdit *floorField() const { return m_floorField; }
    QPushButton *assignToggle() const { return m_assignToggle; }
    QList<CustomRoomCard *> cards() const;
    bool isShowingLoading() const;
    // The message shown in place of the grid after a failed query; empty otherwise.
    QString errorText() const;

private:
    QWidget *buildTiles();
    QWidget *buildFilterBar();
    void watchFigures();
    void watchGrid();
    void showRooms(const state::AsyncValue<QList<RoomModel>> &rooms);
    void showFigures();
    void submitFloor();

    RoomFilter m_filter;
    bool m_assignMode = false;
    std::optional<qsizetype> m_total, m_clean, m_dirty, m_toInspect;
    ProgressCard *m_progress = nullptr;
    StatsCard *m_dirtyTile = nullptr;
    StatsCard *m_inspectTile = nullptr;
    StatsCard *m_staffTile = nullptr;
    FilledComboBox *m_stateBox = nullptr;
    FilledComboBox *m_occupancyBox = nullptr;
    QLineEdit *m_floorField = nullptr;
    QPushButton *m_assignToggle = nullptr;
    QStackedWidget *m_gridStack = nullptr;
    QLabel *m_error = nullptr;
    RoomGrid *m_grid = nullptr;
    QObject *m_gridWatch = nullptr;
};

// The grid of room cards: six to a line (fewer when six would not leave each card its whole
// number, status and status choices), 10 apart, each 210 high, in the order given.
class RoomGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomGrid)

public:
    explicit RoomGrid(QWidget *parent = nullptr);

    // Replaces every card by a new one per room.
    void setRooms(const QList<RoomModel> &rooms, bool assignMode);
    void setAssignMode(bool assignMode);
    const QList<CustomRoomCard *> &cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizeCards();

    QList<CustomRoomCard *> m_cards;
};

} // namespace quelmo
