/*
 * Shows a housekeeping page: four figure tiles, a filter bar, and a grid of room cards that
 * switches between a loading view, an error text and the rooms. Every figure and the grid follow
 * store providers through appContainer().watch. Each watch is read once at once and then again
 * through its callback. Changing a filter replaces the grid's watch with one for the new filter.
 * RoomGrid paints each room as a card, sorts rooms in natural number order, fits the cells to its
 * width and walks the keyboard through each card's actions. A card action reaches act, which opens
 * a status menu, a cleaner menu or a report dialog. A choice marks the card busy or assigned, then
 * runs a write coroutine that undoes that mark when it ends.
 */
#include "ui/pages/house_keeper/house_keeper_page.h"

#include "ui/common/asset_images.h"
#include "ui/common/card_data.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_line.h"
#include "ui/common/decorated_box.h"
#include "ui/common/loading.h"
#include "ui/common/record_table.h"
#include "ui/common/stats_card.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/progress_card.h"
#include "ui/pages/house_keeper/report_breakdown_modal.h"
#include "ui/pages/house_keeper/room_grid_accessible.h"
#include "state/providers/app_container.h"
#include "state/providers/room_provider.h"
#include "state/providers/task_provider.h"
#include "state/providers/user_provider.h"
#include "platform/async/fire_and_forget.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"
#include "base/validators.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quelmo {

namespace {

// cardRect takes gridSpacing off each cell's right and bottom, so a cell is a card plus its
// spacing. A line holds at most gridColumns cells, and a cell is never narrower than
// minimumCellWidth plus the spacing.
constexpr int gridColumns = 6;
constexpr int gridSpacing = 10;
constexpr int cellHeight = 210;
constexpr int minimumCellWidth = 150;

// These values must match the order in which the constructor adds widgets to m_gridStack: the
// loading widget first, then m_error, then m_grid.
enum GridPage { loadingPage = 0, errorPage = 1, roomsPage = 2 };

QLabel *filterLabel(const QString &text)
{
    // Plain text format keeps a label containing markup from being read as rich text.
    auto *label = new QLabel(text + QStringLiteral(": "));
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, {.color = UIData::colors().black, .size = 14, .weight = QFont::Medium});
    return label;
}

// A blue dropdown offering "All" without a value, then every constant with its label and its
// index as value; nothing chosen at first.
template<class E>
FilledComboBox *filterBox(const QString &objectName, int width, const AppLocalizations &loc)
{
    auto *box = new FilledComboBox(UIData::colors().primary, 35);
    box->setObjectName(objectName);
    box->setFixedWidth(width);
    // Index 0, "All", carries no item data. Its itemData is an invalid QVariant, which chosenValue
    // turns into no value.
    box->addItem(loc.pick(u"Tout", u"All"));
    for (E value : enumValues<E>())
        box->addItem(toTranslate(value, loc), int(value));
    // With index -1 the box shows no entry (its placeholder) until the user picks one, even though
    // "All" exists.
    box->setCurrentIndex(-1);
    return box;
}

// Casts the item's int data back to the enum. The "All" entry and an out-of-range index both give
// an invalid QVariant, and so nullopt.
template<class E>
std::optional<E> chosenValue(const FilledComboBox *box, int index)
{
    const QVariant data = box->itemData(index);
    return data.isValid() ? std::optional<E>(E(data.toInt())) : std::nullopt;
}

} // namespace

// The build order matters. watchFigures needs the tiles, and watchGrid calls showRooms, which
// needs m_gridStack, m_error and m_grid. The cleaner and saving callbacks refresh m_grid, so they
// come last.
HouseKeeperPage::HouseKeeperPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("houseKeeperPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *container = new CustomContainer(std::nullopt, false);
    outer->addWidget(container);

    container->addWidget(buildTiles());
    container->column()->addSpacing(15);
    container->addWidget(buildFilterBar());
    container->column()->addSpacing(15);

    // The stack order here is what the GridPage indexes refer to.
    m_gridStack = new QStackedWidget;
    m_gridStack->addWidget(customLoading());
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("gridError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    setTextStyle(m_error, {.color = UIData::colors().danger, .size = 14});
    m_gridStack->addWidget(m_error);
    m_grid = new RoomGrid;
    // The grid asks the page for each card's look whenever it lays out or paints it. Page state
    // changes therefore only need m_grid->refresh(), not a rebuild.
    m_grid->setLookOf([this](const RoomModel &room) { return lookOf(room); });
    connect(m_grid, &RoomGrid::actionClicked, this, &HouseKeeperPage::act);
    m_gridStack->addWidget(m_grid);
    container->addWidget(m_gridStack, 1);

    watchFigures();
    watchGrid();
    // The cleaners the dropdowns offer, and whether a task is being saved (no choice meanwhile).
    const auto showCleaners = [this](const state::AsyncValue<QList<UserModel>> &value) {
        const QList<UserModel> *users = value.dataOrNull();
        m_cleaners = users ? personEntries(*users) : QList<PersonEntry>();
        m_cleanersRead = users != nullptr;
        m_grid->refresh();
    };
    // watch() returns a handle, and its callback covers later changes. The current value is
    // applied at once through the same lambda. m_cleanersRead separates "read and empty" from "not
    // read yet or read failed", so noCleaners is set only in the first case.
    showCleaners(appContainer().watch(filteredUsers(UserRole::housewife), this, showCleaners)->value());
    const auto showSaving = [this](bool saving) {
        m_savingTask = saving;
        m_grid->refresh();
    };
    // Same pattern as the cleaners watch: the current value is applied now, and the callback
    // applies later ones.
    showSaving(appContainer().watch(savingTaskProvider, this, showSaving)->value());
}

QWidget *HouseKeeperPage::buildTiles()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *tiles = new QWidget;
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_progress = new ProgressCard;
    setFlex(m_progress, 1);
    row->addWidget(m_progress);
    // The value starts empty; showFigures fills it from the dirty-room count.
    m_dirtyTile = customStatsCard({.icon = QStringLiteral("danger.png"),
                                   .title = loc.pick(u"Chambres sales", u"Dirty rooms"),
                                   .value = QString(),
                                   .subtitle = loc.pick(u"À traiter d'urgence", u"To address urgently")},
                                  {.themeColor = colors.danger});
    m_dirtyTile->setObjectName(QStringLiteral("dirtyTile"));
    m_inspectTile =
        customStatsCard({.icon = QStringLiteral("eye.png"),
                         .title = loc.pick(u"À inspecter", u"To be inspected"),
                         .value = QString(),
                         .subtitle = loc.pick(u"En attente de validation", u"Pending validation")});
    m_inspectTile->setObjectName(QStringLiteral("inspectTile"));
    m_staffTile = customStatsCard({.icon = QStringLiteral("users.png"),
                                   .title = loc.pick(u"Personnel actif", u"Active personnel"),
                                   .value = QStringLiteral("03")});
    m_staffTile->setObjectName(QStringLiteral("staffTile"));
    // The progress card is added first with flex 1; the three stats tiles follow it in this order.
    for (StatsCard *tile : {m_dirtyTile, m_inspectTile, m_staffTile})
        row->addWidget(tile);
    return tiles;
}

QWidget *HouseKeeperPage::buildFilterBar()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *bar = new DecoratedBox;
    bar->setObjectName(QStringLiteral("filterBar"));
    bar->setFill(colors.white);
    bar->setBorder(colors.lightGrey, 1);
    bar->setRadius(10);
    bar->setPadding(QMargins(15, 8, 15, 8));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    row->addWidget(filterLabel(loc.pick(u"État", u"State")));
    m_stateBox = filterBox<HKStatus>(QStringLiteral("stateFilter"), 200, loc);
    row->addWidget(m_stateBox);
    row->addSpacing(20);

    row->addWidget(filterLabel(loc.pick(u"Statut", u"Status")));
    m_occupancyBox = filterBox<OccupancyStatus>(QStringLiteral("occupancyFilter"), 150, loc);
    row->addWidget(m_occupancyBox);
    row->addSpacing(20);
    // The stretch pushes the floor field, the divider and the assign toggle to the bar's right
    // end.
    row->addStretch(1);

    row->addWidget(filterLabel(loc.floor()));
    m_floorField = new QLineEdit;
    m_floorField->setObjectName(QStringLiteral("floorFilter"));
    m_floorField->setFixedWidth(100);
    m_floorField->setStyleSheet(QStringLiteral("QLineEdit { padding: 6px 10px; }"));
    row->addWidget(m_floorField);
    row->addSpacing(15);
    auto *line = new CustomLine({}, 1, true);
    line->setFixedHeight(30);
    row->addWidget(line);
    row->addSpacing(15);

    m_assignToggle = new QPushButton(loc.pick(u"Assigner", u"Assign"));
    m_assignToggle->setObjectName(QStringLiteral("assignToggle"));
    m_assignToggle->setIcon(widgets::svgIcon(assetImage(u"profile_add.png")));
    m_assignToggle->setIconSize(widgets::svgSize(assetImage(u"profile_add.png"), QSize(0, 15)));
    m_assignToggle->setCursor(Qt::PointingHandCursor);
    // The background is the primary colour at 10% opacity. %2 is used twice, so the text and the
    // border share the primary colour.
    m_assignToggle->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; padding: 8px 14px; }")
            .arg(UIData::css(UIData::withOpacity(colors.primary, 0.1)), UIData::css(colors.primary)));
    row->addWidget(m_assignToggle);

    // activated fires only on a user's choice, so setCurrentIndex(-1) in filterBox starts no
    // filter change. Each box changes only its own field of the copied filter; "All" passes no
    // value.
    connect(m_stateBox, &QComboBox::activated, this, [this](int index) {
        const RoomFilterCopy change{.hkStatus = chosenValue<HKStatus>(m_stateBox, index)};
        setFilter(m_filter.copyWith(change));
    });
    connect(m_occupancyBox, &QComboBox::activated, this, [this](int index) {
        const RoomFilterCopy change{.occStatus = chosenValue<OccupancyStatus>(m_occupancyBox, index)};
        setFilter(m_filter.copyWith(change));
    });
    // The floor criterion is applied on Return only, not on each keystroke.
    connect(m_floorField, &QLineEdit::returnPressed, this, &HouseKeeperPage::submitFloor);
    connect(m_assignToggle, &QPushButton::clicked, this, &HouseKeeperPage::toggleAssignMode);
    return bar;
}

// For example, "3" gives floor 3, while "3a", "abc" and "" give none.
void HouseKeeperPage::submitFloor()
{
    // Anything but a whole number, the empty text included, clears the floor criterion.
    const RoomFilterCopy change{.floor = parseInteger(m_floorField->text())};
    setFilter(m_filter.copyWith(change));
}

void HouseKeeperPage::setFilter(const RoomFilter &filter)
{
    // An equal filter returns early, so the grid keeps its watch and does not fall back to the
    // loading view.
    if (filter == m_filter)
        return;
    m_filter = filter;
    // Re-watching replaces the grid's subscription with one for the new filter.
    watchGrid();
}

void HouseKeeperPage::toggleAssignMode()
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Flips the mode and shows the matching label: "Assign mode" while on, "Assign" while off.
    m_assignMode = !m_assignMode;
    m_assignToggle->setText(m_assignMode ? loc.pick(u"Mode assignation", u"Assign mode")
                                         : loc.pick(u"Assigner", u"Assign"));
    // Each switch shows the cleaner dropdowns afresh, with no choice made.
    m_assigned.clear();
    m_grid->refresh();
}

// Returns the menu last stored by openStatusMenu or openCleanerMenu.
QMenu *HouseKeeperPage::openMenu() const
{
    return m_menu;
}

// Called for every card on each paint, so it reads only page fields. A room without an id is keyed
// by the empty string.
CustomRoomCard::Look HouseKeeperPage::lookOf(const RoomModel &room) const
{
    const QString id = room.id.value_or(QString());
    CustomRoomCard::Look look{.assignMode = m_assignMode,
                              .cleaner = std::nullopt,
                              .statusBusy = m_statusBusy.contains(id),
                              .cleanerBusy = m_savingTask,
                              .noCleaners = m_cleanersRead && m_cleaners.isEmpty(),
                              .focus = std::nullopt};
    // The cleaner's name is shown only in assign mode, and only while the chosen id is still in
    // m_cleaners. A cleaner dropped from the list leaves the card without a name.
    if (const auto chosen = m_assigned.constFind(id); m_assignMode && chosen != m_assigned.constEnd()) {
        const auto entry = std::find_if(m_cleaners.begin(), m_cleaners.end(),
                                        [&](const PersonEntry &cleaner) { return cleaner.id == *chosen; });
        if (entry != m_cleaners.end())
            look.cleaner = entry->name;
    }
    return look;
}

void HouseKeeperPage::act(const RoomModel &room, const QString &action, const QRect &where)
{
    // Rooms without an id are ignored; every menu and write below uses *room.id.
    if (!room.id)
        return;
    // The action rect is in viewport coordinates. The popup goes 2 px below its bottom-left
    // corner, mapped to the screen.
    const QPoint below = m_grid->view()->viewport()->mapToGlobal(where.bottomLeft() + QPoint(0, 2));
    // The cleaner action is acted on only in assign mode; outside it that click does nothing.
    if (action == CustomRoomCard::statusAction)
        openStatusMenu(room, below);
    else if (action == CustomRoomCard::cleanerAction && m_assignMode)
        openCleanerMenu(room, below);
    else if (action == CustomRoomCard::problemAction)
        openReportDialog(room, this);
}

void HouseKeeperPage::openStatusMenu(const RoomModel &room, const QPoint &at)
{
    // The previous popup is deleted first, so at most one menu is open. A room with no status is
    // treated as clean, both for the check mark and for the no-change test.
    delete m_menu;
    const AppLocalizations &loc = AppLocalizations::of();
    const HKStatus current = room.hkStatus.value_or(HKStatus::clean);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("statusMenu"));
    // The menu frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (HKStatus status : enumValues<HKStatus>()) {
        QAction *choice = menu->addAction(toTranslate(status, loc));
        choice->setCheckable(true);
        choice->setChecked(status == current);
        // `current` is captured when the menu opens, so chooseStatus can skip picking the status
        // the card already showed.
        connect(choice, &QAction::triggered, this,
                [this, id = *room.id, current, status] { chooseStatus(id, current, status); });
    }
    m_menu = menu;
    menu->popup(at);
}

void HouseKeeperPage::openCleanerMenu(const RoomModel &room, const QPoint &at)
{
    // One cleaning task at a time: no choice while a task is being saved.
    if (m_savingTask)
        return;
    // No menu without a choice in it: an empty one shows nothing and takes the next click.
    if (m_cleaners.isEmpty()) {
        // Before the list is read, or after a failed read, the click does nothing; the toast comes
        // only when the list was read and is empty.
        if (m_cleanersRead)
            displayToast(CustomRoomCard::cleanersMissingText(), ToastKind::warning);
        return;
    }
    delete m_menu;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cleanerMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // value() gives an empty string for a room with no choice, which is compared against each
    // cleaner's id.
    const QString chosen = m_assigned.value(*room.id);
    for (const PersonEntry &cleaner : std::as_const(m_cleaners)) {
        QAction *choice = menu->addAction(cleaner.name);
        choice->setCheckable(true);
        choice->setChecked(cleaner.id == chosen);
        connect(choice, &QAction::triggered, this,
                [this, id = *room.id, cleaner = cleaner.id] { chooseCleaner(id, cleaner); });
    }
    m_menu = menu;
    menu->popup(at);
}

void HouseKeeperPage::chooseStatus(const QString &roomId, HKStatus current, HKStatus chosen)
{
    // The status the card shows already, or a change of it still running: nothing to write.
    if (chosen == current || m_statusBusy.contains(roomId))
        return;
    // The room is marked busy before the write, and the refresh shows it. A second choice for that
    // room is refused until runStatusChange clears the mark.
    m_statusBusy.insert(roomId);
    m_grid->refresh();
    // The QPointer lets the coroutine see whether the page still exists when the write ends.
    fireAndForget(runStatusChange(QPointer<HouseKeeperPage>(this), roomId, chosen));
}

// The arguments are taken by value because the coroutine outlives its caller. The result of
// changeRoomStatus is not read, so the mark is cleared on success and on failure alike.
QCoro::Task<void> HouseKeeperPage::runStatusChange(QPointer<HouseKeeperPage> page, QString roomId,
                                                   HKStatus status)
{
    co_await changeRoomStatus(roomId, status);
    // The card takes choices again, and shows the room as the grid holds it (changed, or as it
    // was when the change failed).
    if (page) {
        page->m_statusBusy.remove(roomId);
        page->m_grid->refresh();
    }
}

// The choice is stored before the write, so the card shows the name at once; runAssign takes it
// back if nothing was added.
void HouseKeeperPage::chooseCleaner(const QString &roomId, const QString &cleanerId)
{
    // The cleaner the card shows already has the room's cleaning: no second task.
    if (cleanerId.isEmpty() || m_assigned.value(roomId) == cleanerId)
        return;
    // Recording the choice at once also makes a second pick of the same cleaner return early above
    // while the write runs.
    m_assigned.insert(roomId, cleanerId);
    m_grid->refresh();
    fireAndForget(runAssign(QPointer<HouseKeeperPage>(this), roomId, cleanerId));
}

QCoro::Task<void> HouseKeeperPage::runAssign(QPointer<HouseKeeperPage> page, QString roomId,
                                             QString cleanerId)
{
    const bool added = co_await assignCleaning(roomId, cleanerId);
    // Not added (it failed, or another task was being saved): the choice can be made again.
    if (!added && page && page->m_assigned.value(roomId) == cleanerId) {
        page->m_assigned.remove(roomId);
        page->m_grid->refresh();
    }
}

void HouseKeeperPage::watchFigures()
{
    // A count is none while its list has no data: first load, or a failed read (whatever it
    // held before); the next list read counts again.
    const auto countOf = [](const state::AsyncValue<QList<RoomModel>> &rooms) {
        const QList<RoomModel> *list = rooms.dataOrNull();
        return list ? std::optional(list->size()) : std::nullopt;
    };
    // The member pointer picks which count field a given provider updates. The same lambda serves
    // the first read and each later change.
    const auto follow = [this, countOf](std::optional<RoomFilter> filter,
                                        std::optional<qsizetype> HouseKeeperPage::*count) {
        auto *handle =
            appContainer().watch(roomsProvider(filter), this,
                                 [this, count, countOf](const state::AsyncValue<QList<RoomModel>> &rooms) {
                                     this->*count = countOf(rooms);
                                     showFigures();
                                 });
        // Sets the count from the current value now; later changes go through the callback above.
        this->*count = countOf(handle->value());
    };
    // Four watches: all rooms, then clean, dirty and to-inspect rooms.
    follow(std::nullopt, &HouseKeeperPage::m_total);
    follow(RoomFilter{.hkStatus = HKStatus::clean}, &HouseKeeperPage::m_clean);
    follow(RoomFilter{.hkStatus = HKStatus::dirty}, &HouseKeeperPage::m_dirty);
    follow(RoomFilter{.hkStatus = HKStatus::toInspect}, &HouseKeeperPage::m_toInspect);
    // Shown once, after all four counts are set.
    showFigures();
}

void HouseKeeperPage::showFigures()
{
    // An unknown count counts as 0 here; for example, m_clean 12 and m_total 40 give setCounts(12,
    // 40).
    m_progress->setCounts(m_clean.value_or(0), m_total.value_or(0));
    const auto figure = [](const std::optional<qsizetype> &count) {
        // The tiles show an empty value rather than 0 while a count is unknown.
        return count ? QString::number(*count) : QString();
    };
    CardData dirty = m_dirtyTile->data();
    dirty.value = figure(m_dirty);
    m_dirtyTile->setData(dirty);
    CardData inspect = m_inspectTile->data();
    inspect.value = figure(m_toInspect);
    m_inspectTile->setData(inspect);
}

void HouseKeeperPage::watchGrid()
{
    // Deleting the old handle stops callbacks for the previous filter from overwriting the grid.
    delete m_gridWatch;
    auto *handle =
        appContainer().watch(roomsProvider(std::optional(m_filter)), this,
                             [this](const state::AsyncValue<QList<RoomModel>> &rooms) { showRooms(rooms); });
    m_gridWatch = handle;
    // The current value is shown at once, which may be the loading view.
    showRooms(handle->value());
}

void HouseKeeperPage::showRooms(const state::AsyncValue<QList<RoomModel>> &rooms)
{
    // Loading is checked before error, and error before data.
    if (rooms.isLoading()) {
        m_gridStack->setCurrentIndex(loadingPage);
        return;
    }
    if (rooms.hasError()) {
        m_error->setText(exToString(AppLocalizations::of(), rooms.error()));
        m_gridStack->setCurrentIndex(errorPage);
        return;
    }
    m_grid->setRooms(rooms.value());
    m_gridStack->setCurrentIndex(roomsPage);
}

// Builds each row's card as it is laid out now; rows with no room are skipped.
QList<CustomRoomCard> HouseKeeperPage::cards() const
{
    QList<CustomRoomCard> cards;
    for (int row = 0; row < m_grid->count(); ++row)
        if (std::optional<CustomRoomCard> card = m_grid->card(row))
            cards.append(std::move(*card));
    return cards;
}

bool HouseKeeperPage::isShowingLoading() const
{
    return m_gridStack->currentIndex() == loadingPage;
}

QString HouseKeeperPage::errorText() const
{
    // Empty unless the error view is the one shown.
    return m_gridStack->currentIndex() == errorPage ? m_error->text() : QString();
}

// ---- the grid ----

namespace {

// What a card says to the model's readers (its number and type); the card itself is painted.
RowCells cardWords(const RoomModel &room)
{
    // A missing number gives just "No "; a missing type or label gives an empty cell.
    return {Cell::text({.text = QStringLiteral("No ") + room.number.value_or(QString())}),
            Cell::text({.text = room.roomType ? room.roomType->label.value_or(QString()) : QString()})};
}

// Two room numbers in natural order: runs of digits by their value (2 before 10 before 101), the
// other characters by their letter, case ignored.
int naturalCompare(QStringView a, QStringView b)
{
    // i and j advance separately, because runs of digits in a and b can differ in length.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i, startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView runA = a.sliced(startA, i - startA), runB = b.sliced(startB, j - startB);
            // Leading zeros are stripped, keeping at least one digit, so "007" and "7" compare
            // equal and "000" becomes "0".
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.sliced(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.sliced(1);
            // After stripping, the longer run is the larger number. This works for any run length,
            // with no integer conversion.
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            // Runs of equal length compare like numbers when compared character by character.
            if (const int order = runA.compare(runB); order != 0)
                return order;
            continue;
        }
        // Other characters compare by their case-folded code point, so "A" and "a" are equal.
        const char32_t x = QChar::toCaseFolded(a[i].unicode()), y = QChar::toCaseFolded(b[j].unicode());
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // When one side still has characters, it sorts after the other. For example, "10" against
    // "10b" gives 0 - 1 = -1, and equal inputs give 0.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

} // namespace

RoomGrid::RoomGrid(QWidget *parent)
    : QWidget(parent)
    , m_rooms(new RecordRows<RoomModel>(&cardWords, this))
{
    setObjectName(QStringLiteral("roomGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Separators between rows are turned off for this view.
    RowStyle cards;
    cards.separators = false;
    m_view = new RecordView(cards, this);
    m_view->setObjectName(QStringLiteral("roomGridView"));
    m_view->setModel(m_rooms);
    // An icon-mode, wrapping, left-to-right list lays the cells out as a grid. Static movement
    // keeps cards from being dragged, and Adjust lays them out again on resize. Spacing is 0
    // because each cell already includes it.
    m_view->setViewMode(QListView::IconMode);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setMovement(QListView::Static);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setSpacing(0);
    m_view->setRecordLayout(
        [this](QPainter *painter, const QRect &cell, int row, std::optional<QPoint> hover) {
            const RoomModel *room = m_rooms->at(row);
            if (!room)
                return RowGeometry();
            const CustomRoomCard card(*room, cardRect(cell), font(), lookAt(row, *room));
            if (painter)
                card.paint(*painter, hover);
            return card.geometry();
        });
    // The filter handles resizes, key presses and focus changes of the view.
    m_view->installEventFilter(this);
    // The cards are one Tab stop (the rows of the other lists are none: they act by the pointer).
    m_view->setFocusPolicy(Qt::StrongFocus);
    installRoomGridAccessibility();
    m_view->setAccessibleName(AppLocalizations::of().pick(u"Chambres", u"Rooms"));
    layout->addWidget(m_view);
    // The action's rect is passed on so the page can place its menu under it.
    connect(m_view, &RecordView::actionClicked, this, [this](int row, const QString &action) {
        if (const RoomModel *room = m_rooms->at(row))
            Q_EMIT actionClicked(*room, action, m_view->actionRect(row, action));
    });
    // Another card: the keyboard stands on its status dropdown, and the card comes into sight.
    // A press of the pointer makes its card current too, and must not scroll it from under the
    // pointer before the release, which would then fall on another card.
    m_view->setAutoScroll(false);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                const RoomModel *room = m_rooms->at(current.row());
                // The current room's id is kept, so stateChanged can find that room again after
                // the rows move.
                m_focusRoom = room ? room->id.value_or(QString()) : QString();
                // Scrolls only when no mouse button is held, which means the change came from the
                // keyboard.
                if (current.isValid() && QGuiApplication::mouseButtons() == Qt::NoButton)
                    m_view->scrollTo(current);
                moveFocusTo(CustomRoomCard::statusAction);
            });
    // The rooms change places (one comes or goes): the keyboard stays on the same room.
    connect(m_rooms, &RecordsModel::stateChanged, this, [this] {
        const int row = currentRow();
        const RoomModel *room = m_rooms->at(row);
        // Nothing to do when no room was current, or when the current row still holds that room.
        if (m_focusRoom.isEmpty() || (room && room->id == m_focusRoom))
            return;
        for (int other = 0; other < m_rooms->rowCount(); ++other)
            if (const RoomModel *moved = m_rooms->at(other); moved && moved->id == m_focusRoom) {
                // setCurrentIndex fires currentChanged, which resets the focus stop to the status
                // action. The stop is saved first and restored after. If the room is gone, the
                // current row stays as it is.
                const QString stop = m_focusStop;
                m_view->setCurrentIndex(m_rooms->index(other));
                moveFocusTo(stop);
                return;
            }
    });
}

int RoomGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    // -1 when no card is current.
    return current.isValid() ? current.row() : -1;
}

QString RoomGrid::focusedAction() const
{
    const std::optional<CustomRoomCard> shown = card(currentRow());
    // Falls back to the status action when there is no card, or when the stored stop is not
    // offered by the card in its present look.
    return shown && shown->focusStops().contains(m_focusStop) ? m_focusStop : CustomRoomCard::statusAction;
}

CustomRoomCard::Look RoomGrid::lookAt(int row, const RoomModel &room) const
{
    CustomRoomCard::Look look = m_lookOf ? m_lookOf(room) : CustomRoomCard::Look();
    // Only the current card, and only while the view has keyboard focus, gets a focus mark.
    if (row == currentRow() && m_view->hasFocus()) {
        // Laid out once without the focus, to know the actions it offers in this look.
        const CustomRoomCard plain(room, {}, font(), look);
        look.focus = plain.focusStops().contains(m_focusStop) ? m_focusStop : CustomRoomCard::statusAction;
    }
    return look;
}

// Returns false when there is no such row, or when the card's rect for that action is empty (the
// card does not offer it).
bool RoomGrid::activate(int row, const QString &action)
{
    const std::optional<CustomRoomCard> shown = card(row);
    if (!shown || shown->actionRect(action).isEmpty())
        return false;
    Q_EMIT actionClicked(shown->room(), action, shown->actionRect(action));
    return true;
}

void RoomGrid::moveFocusTo(const QString &stop)
{
    // The refresh repaints the focus mark. Assistive tools are told only when the view really has
    // focus.
    m_focusStop = stop;
    refresh();
    if (m_view->hasFocus())
        notifyAccessibleFocus(m_view, currentRow());
}

void RoomGrid::focusEntered(Qt::FocusReason reason)
{
    // Makes the first card current when none is.
    if (currentRow() < 0 && count() > 0)
        m_view->setCurrentIndex(m_rooms->index(0));
    const std::optional<CustomRoomCard> shown = card(currentRow());
    // Coming by Tab, the keyboard stands on the card's first action; by Shift+Tab, on its last.
    if (shown && reason == Qt::TabFocusReason)
        m_focusStop = shown->focusStops().constFirst();
    else if (shown && reason == Qt::BacktabFocusReason)
        m_focusStop = shown->focusStops().constLast();
    moveFocusTo(m_focusStop);
}

bool RoomGrid::keyPressed(const QKeyEvent &event)
{
    const std::optional<CustomRoomCard> shown = card(currentRow());
    // With Ctrl, Alt or Meta held, or with no current card, the key is left to the view.
    if (!shown || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(currentRow(), focusedAction());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Through the card's actions; past the first or the last, out of the grid.
        const QStringList stops = shown->focusStops();
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, so both count as going
        // back.
        const bool back = event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);
        // For example, with stops [a, b, c] and focus on c, Tab gives 3, which is out of range, so
        // false lets the view move focus out of the grid. indexOf gives -1 for an unknown stop, so
        // Tab lands on index 0.
        const qsizetype next = stops.indexOf(focusedAction()) + (back ? -1 : 1);
        if (next < 0 || next >= stops.size())
            return false;
        moveFocusTo(stops.at(next));
        return true;
    }
    default:
        // Other keys, such as the arrows, go to the view, which changes the current card.
        return false;
    }
}

void RoomGrid::setRooms(QList<RoomModel> rooms)
{
    // Natural number order first, then id for equal numbers. The stable sort keeps the input order
    // of rooms equal on both. A room with no number compares as empty and sorts before numbered
    // rooms.
    std::stable_sort(rooms.begin(), rooms.end(), [](const RoomModel &a, const RoomModel &b) {
        const int order = naturalCompare(a.number.value_or(QString()), b.number.value_or(QString()));
        return order != 0 ? order < 0 : a.id.value_or(QString()) < b.id.value_or(QString());
    });
    m_rooms->show(state::AsyncValue<QList<RoomModel>>::data(std::move(rooms)));
}

void RoomGrid::setLookOf(LookOf lookOf)
{
    m_lookOf = std::move(lookOf);
    refresh();
}

void RoomGrid::refresh()
{
    // Only repaints the view. Each card's look is asked for again during the paint, through
    // lookAt.
    m_view->viewport()->update();
}

int RoomGrid::count() const
{
    return m_rooms->rowCount();
}

std::optional<CustomRoomCard> RoomGrid::card(int row) const
{
    const RoomModel *room = m_rooms->at(row);
    if (!room)
        return std::nullopt;
    // The rect is in viewport coordinates, the same space the record layout paints in.
    const QRect cell = m_view->visualRect(m_rooms->index(row));
    return CustomRoomCard(*room, cardRect(cell), font(), lookAt(row, *room));
}

QRect RoomGrid::cardRect(const QRect &cell) const
{
    // For example, a 200×220 cell gives a 190×210 card.
    return cell.adjusted(0, 0, -gridSpacing, -gridSpacing);
}

bool RoomGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Resize:
            sizeCells();
            break;
        case QEvent::KeyPress:
            // A key is consumed only when keyPressed handled it; every other event goes on to the
            // view.
            if (keyPressed(*static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            focusEntered(static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusOut:
            refresh();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RoomGrid::sizeCells()
{
    // Six to a line when they fit; fewer, wider ones when six would cut a card's number, type of
    // status or the choices of its status box (a 1366 px window, French labels). The scroll bar's
    // room is kept whether it shows or not, so that its coming never moves the cards.
    const int narrowest = std::max(minimumCellWidth, CustomRoomCard::minimumWidth(font()));
    // For example, a 1200 px view with a 15 px scroll bar hint leaves 1185 px.
    const int width = m_view->width() - m_view->verticalScrollBar()->sizeHint().width();
    // Each cell is a card and the spacing after it, so that a line of cells fits the width.
    const int columns = std::clamp(width / (narrowest + gridSpacing), 1, gridColumns);
    // Each cell gets an equal share: 1185 / 6 = 197 px, so each card is 187 px wide. The pixels
    // left over by the integer division stay empty at the line's end.
    const QSize cell(std::max(narrowest + gridSpacing, width / columns), cellHeight + gridSpacing);
    m_view->setGridSize(cell);
    m_view->setRecordSize(cell);
}

} // namespace quelmo
