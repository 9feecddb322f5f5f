#include "ui/pages/house_keeper/house_keeper_page.h"

#include "ui/common/asset_images.h"
#include "ui/common/card_data.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_line.h"
#include "ui/common/decorated_box.h"
#include "ui/common/loading.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/stats_card.h"
#include "ui/common/text_style.h"
#include "ui/pages/house_keeper/custom_room_card.h"
#include "ui/pages/house_keeper/filled_combo_box.h"
#include "ui/pages/house_keeper/progress_card.h"
#include "state/providers/app_container.h"
#include "state/providers/room_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quelmo {

namespace {

constexpr int gridColumns = 6;
constexpr int gridSpacing = 10;
constexpr int cellHeight = 210;
constexpr int minimumCellWidth = 150;

enum GridPage { loadingPage = 0, errorPage = 1, roomsPage = 2 };

QLabel *filterLabel(const QString &text)
{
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
    box->addItem(loc.pick(u"Tout", u"All"));
    for (E value : enumValues<E>())
        box->addItem(toTranslate(value, loc), int(value));
    box->setCurrentIndex(-1);
    return box;
}

template<class E>
std::optional<E> chosenValue(const FilledComboBox *box, int index)
{
    const QVariant data = box->itemData(index);
    return data.isValid() ? std::optional<E>(E(data.toInt())) : std::nullopt;
}

} // namespace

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
    QScrollArea *scroll = plainScrollArea(m_grid);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridStack->addWidget(scroll);
    container->addWidget(m_gridStack, 1);

    watchFigures();
    watchGrid();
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
    m_assignToggle->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; padding: 8px 14px; }")
            .arg(UIData::css(UIData::withOpacity(colors.primary, 0.1)), UIData::css(colors.primary)));
    row->addWidget(m_assignToggle);

    connect(m_stateBox, &QComboBox::activated, this, [this](int index) {
        const RoomFilterCopy change{.hkStatus = chosenValue<HKStatus>(m_stateBox, index)};
        setFilter(m_filter.copyWith(change));
    });
    connect(m_occupancyBox, &QComboBox::activated, this, [this](int index) {
        const RoomFilterCopy change{.occStatus = chosenValue<OccupancyStatus>(m_occupancyBox, index)};
        setFilter(m_filter.copyWith(change));
    });
    connect(m_floorField, &QLineEdit::returnPressed, this, &HouseKeeperPage::submitFloor);
    connect(m_assignToggle, &QPushButton::clicked, this, &HouseKeeperPage::toggleAssignMode);
    return bar;
}

void HouseKeeperPage::submitFloor()
{
    // Anything but a whole number, the empty text included, clears the floor criterion.
    const RoomFilterCopy change{.floor = parseInteger(m_floorField->text())};
    setFilter(m_filter.copyWith(change));
}

void HouseKeeperPage::setFilter(const RoomFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    watchGrid();
}

void HouseKeeperPage::toggleAssignMode()
{
    const AppLocalizations &loc = AppLocalizations::of();
    m_assignMode = !m_assignMode;
    m_assignToggle->setText(m_assignMode ? loc.pick(u"Mode assignation", u"Assign mode")
                                         : loc.pick(u"Assigner", u"Assign"));
    m_grid->setAssignMode(m_assignMode);
}

void HouseKeeperPage::watchFigures()
{
    // A count is none while its list has no data: first load, or a failed read (whatever it
    // held before); the next list read counts again.
    const auto countOf = [](const state::AsyncValue<QList<RoomModel>> &rooms) {
        const QList<RoomModel> *list = rooms.dataOrNull();
        return list ? std::optional(list->size()) : std::nullopt;
    };
    const auto follow = [this, countOf](std::optional<RoomFilter> filter,
                                        std::optional<qsizetype> HouseKeeperPage::*count) {
        auto *handle =
            appContainer().watch(roomsProvider(filter), this,
                                 [this, count, countOf](const state::AsyncValue<QList<RoomModel>> &rooms) {
                                     this->*count = countOf(rooms);
                                     showFigures();
                                 });
        this->*count = countOf(handle->value());
    };
    follow(std::nullopt, &HouseKeeperPage::m_total);
    follow(RoomFilter{.hkStatus = HKStatus::clean}, &HouseKeeperPage::m_clean);
    follow(RoomFilter{.hkStatus = HKStatus::dirty}, &HouseKeeperPage::m_dirty);
    follow(RoomFilter{.hkStatus = HKStatus::toInspect}, &HouseKeeperPage::m_toInspect);
    showFigures();
}

void HouseKeeperPage::showFigures()
{
    m_progress->setCounts(m_clean.value_or(0), m_total.value_or(0));
    const auto figure = [](const std::optional<qsizetype> &count) {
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
    delete m_gridWatch;
    auto *handle =
        appContainer().watch(roomsProvider(std::optional(m_filter)), this,
                             [this](const state::AsyncValue<QList<RoomModel>> &rooms) { showRooms(rooms); });
    m_gridWatch = handle;
    showRooms(handle->value());
}

void HouseKeeperPage::showRooms(const state::AsyncValue<QList<RoomModel>> &rooms)
{
    if (rooms.isLoading()) {
        m_gridStack->setCurrentIndex(loadingPage);
        return;
    }
    if (rooms.hasError()) {
        m_error->setText(exToString(AppLocalizations::of(), rooms.error()));
        m_gridStack->setCurrentIndex(errorPage);
        return;
    }
    m_grid->setRooms(rooms.value(), m_assignMode);
    m_gridStack->setCurrentIndex(roomsPage);
}

QList<CustomRoomCard *> HouseKeeperPage::cards() const
{
    return m_grid->cards();
}

bool HouseKeeperPage::isShowingLoading() const
{
    return m_gridStack->currentIndex() == loadingPage;
}

QString HouseKeeperPage::errorText() const
{
    return m_gridStack->currentIndex() == errorPage ? m_error->text() : QString();
}

RoomGrid::RoomGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("roomGrid"));
    new widgets::FlowLayout(this, gridSpacing, gridSpacing);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void RoomGrid::setRooms(const QList<RoomModel> &rooms, bool assignMode)
{
    // The old cards may be the senders of what is running now: they go at the next turn.
    for (CustomRoomCard *card : std::as_const(m_cards)) {
        layout()->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const RoomModel &room : rooms) {
        auto *card = new CustomRoomCard(room, assignMode, this);
        layout()->addWidget(card);
        m_cards.append(card);
    }
    sizeCards();
    for (CustomRoomCard *card : std::as_const(m_cards))
        card->show();
}

void RoomGrid::setAssignMode(bool assignMode)
{
    for (CustomRoomCard *card : std::as_const(m_cards))
        card->setAssignMode(assignMode);
}

void RoomGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeCards();
}

void RoomGrid::sizeCards()
{
    // Six to a line when they fit; fewer, wider ones when six would cut a card's number, type of
    // status or the choices of its status box (a 1366 px window, French labels).
    int narrowest = minimumCellWidth;
    for (const CustomRoomCard *card : std::as_const(m_cards))
        narrowest = std::max(narrowest, card->minimumSizeHint().width());
    const int columns = std::clamp((width() + gridSpacing) / (narrowest + gridSpacing), 1, gridColumns);
    const int cellWidth = std::max(narrowest, (width() - (columns - 1) * gridSpacing) / columns);
    for (CustomRoomCard *card : std::as_const(m_cards))
        card->setFixedSize(cellWidth, cellHeight);
}

} // namespace quelmo
