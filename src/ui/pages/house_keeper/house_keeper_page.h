#pragma once

#include "data/models/room_model.h"
#include "ui/common/records_model.h"
#include "ui/pages/house_keeper/custom_room_card.h"
#include "ui/pages/house_keeper/housekeeping_actions.h"
#include "platform/state/state.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace quelmo {

class FilledComboBox;
class RecordView;
class ProgressCard;
class RoomGrid;
class StatsCard;

// The housekeeping board ("/house_keeper"): the share of rooms that are ready, the dirty and
// to-inspect counts, a filter bar (housekeeping status, occupancy, floor, and the assign-mode
// toggle) and the grid of room cards of the current hotel that match the filter. A card's status
// dropdown and, in assign mode, its cleaner dropdown open a menu of the choices; its problem
// button opens the report dialog (the writes are those of housekeeping_actions.h). Its filter and
// assign mode belong to the page object, so a new page starts with the empty filter and assign
// mode off; switching assign mode on shows every cleaner dropdown with no choice made.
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
    // Every card of the grid, in its order, as laid out now.
    QList<CustomRoomCard> cards() const;
    RoomGrid *grid() const { return m_grid; }
    // The menu of a dropdown while it is open, else null.
    QMenu *openMenu() const;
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
    CustomRoomCard::Look lookOf(const RoomModel &room) const;
    void act(const RoomModel &room, const QString &action, const QRect &where);
    void openStatusMenu(const RoomModel &room, const QPoint &at);
    void openCleanerMenu(const RoomModel &room, const QPoint &at);
    void chooseStatus(const QString &roomId, HKStatus current, HKStatus chosen);
    void chooseCleaner(const QString &roomId, const QString &cleanerId);
    static QCoro::Task<void> runStatusChange(QPointer<HouseKeeperPage> page, QString roomId, HKStatus status);
    static QCoro::Task<void> runAssign(QPointer<HouseKeeperPage> page, QString roomId, QString cleanerId);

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
    QPointer<QMenu> m_menu;
    // The housewives the cleaner dropdowns offer (none while their list has no data).
    QList<PersonEntry> m_cleaners;
    bool m_cleanersRead = false;
    bool m_savingTask = false;
    // The rooms whose status change runs, and the cleaner chosen per room in this assign mode.
    QSet<QString> m_statusBusy;
    QHash<QString, QString> m_assigned;
};

// The grid of painted room cards (one painted view, no widget per card): six to a line (fewer
// when six would not leave each card its whole number, status and status choices), 10 apart, each
// 210 high, in number order (natural: 2, 10, 101; by id between equal numbers), so that a room
// keeps its place when it changes. A press on a card's action gives actionClicked.
//
// The keyboard reaches the cards as one Tab stop: the arrows move between cards, Tab and
// Shift+Tab between the focused card's actions (CustomRoomCard::focusStops) and out of the grid
// past the first or last, Enter or Space acts as a press on the focused action. Screen readers see
// the view as a list with a child per card and a child per action (room_grid_accessible.h).
class RoomGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomGrid)

public:
    // What a card shows besides its room; none: the card's default look.
    using LookOf = std::function<CustomRoomCard::Look(const RoomModel &room)>;

    explicit RoomGrid(QWidget *parent = nullptr);

    // Shows these rooms in number order; the rows scrolled to stay where they are.
    void setRooms(QList<RoomModel> rooms);
    void setLookOf(LookOf lookOf);
    // Paints the cards again (their looks changed).
    void refresh();

    int count() const;
    // The card of a row as it is laid out now, or none without such a row.
    std::optional<CustomRoomCard> card(int row) const;
    RecordView *view() const { return m_view; }

    // The card the keyboard stands on (-1: none), and its action that Enter or Space presses (the
    // status dropdown when the action it stood on went, as the cleaner's with the assign mode).
    int currentRow() const;
    QString focusedAction() const;
    // Acts as a press on a card's action; false when the card, as it shows, offers none.
    bool activate(int row, const QString &action);

Q_SIGNALS:
    void actionClicked(const RoomModel &room, const QString &action, const QRect &where);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sizeCells();
    QRect cardRect(const QRect &cell) const;
    CustomRoomCard::Look lookAt(int row, const RoomModel &room) const;
    bool keyPressed(const QKeyEvent &event);
    void focusEntered(Qt::FocusReason reason);
    void moveFocusTo(const QString &stop);

    RecordRows<RoomModel> *m_rooms;
    RecordView *m_view;
    LookOf m_lookOf;
    QString m_focusStop = CustomRoomCard::statusAction;
    // The room of the card the keyboard stands on, kept when the rooms change places.
    QString m_focusRoom;
};

} // namespace quelmo
