/*
 * The inventory page: a header with "Add space", a flow of category chips, and a grid of room
 * cards inside a StatusStack that shows loading, errors or a message instead. It watches the
 * categories and the rooms; either change rebuilds from fresh reads, the chips through
 * showCategories and the grid through showRooms. The chosen category in m_category decides which
 * chip is marked and which rooms are shown, and selectCategory rebuilds both.
 */
#include "app/presentation/desktop/pages/inventory/inventory_page.h"

#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/plain_scroll_area.h"
#include "app/presentation/desktop/common/select_button.h"
#include "app/presentation/desktop/common/text_style.h"
#include "app/presentation/desktop/pages/hotel_info/status_stack.h"
#include "app/presentation/desktop/pages/inventory/room_card.h"
#include "app/presentation/desktop/pages/inventory/room_form.h"
#include "app/providers/app_container.h"
#include "app/providers/room_category_provider.h"
#include "app/providers/room_provider.h"
#include "core/ui_data.h"
#include "l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {
namespace {

constexpr int columns = 3;
constexpr int cardHeight = 310;

} // namespace

InventoryPage::InventoryPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inventoryPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(15);
    m_chipsBox = new QWidget(this);
    m_chips = new widgets::FlowLayout(m_chipsBox, 8, 8);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsBox);
    column->addSpacing(20);
    column->addWidget(new CustomLine);
    column->addSpacing(20);

    m_gridBox = new QWidget;
    auto *gridColumn = new QVBoxLayout(m_gridBox);
    gridColumn->setContentsMargins(0, 0, 10, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    // Equal stretch on the three columns keeps cards the same width even when the last row is
    // short.
    for (int i = 0; i < columns; ++i)
        m_grid->setColumnStretch(i, 1);
    gridColumn->addLayout(m_grid);
    // The stretch below the grid keeps the cards at the top when they do not fill the height.
    gridColumn->addStretch(1);
    m_stack = new StatusStack(plainScrollArea(m_gridBox), this);
    column->addWidget(m_stack, 1);

    const state::Container &container = appContainer();
    // Each watch ignores the value it receives and reads the provider again; the category filter
    // is applied in showRooms, not in the query.
    container.watch(roomCatsProvider, this, [this] { showCategories(); });
    container.watch(roomsProvider(std::nullopt), this, [this] { showRooms(); });
    showCategories();
    showRooms();
}

QWidget *InventoryPage::buildHeader()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(loc.pick(u"Gestion de l'inventaire", u"Inventory management"), header);
    setTextStyle(title, {.size = UIData::sizes().xLarge, .weight = QFont::Bold});
    texts->addWidget(title);
    auto *subtitle = new QLabel(loc.pick(u"Contrôlez l'état de vos chambres et espaces en temps réel",
                                         u"Monitor the status of your rooms and spaces in real time."),
                                header);
    setTextStyle(subtitle, {.color = UIData::colors().grey});
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_addSpace = new QPushButton(loc.pick(u"Ajouter un espace", u"Add space"), header);
    m_addSpace->setObjectName(QStringLiteral("addSpaceButton"));
    m_addSpace->setCursor(Qt::PointingHandCursor);
    // No room opens the form for a new space, over the page's window.
    connect(m_addSpace, &QPushButton::clicked, this, [this] { RoomForm::open(std::nullopt, window()); });
    row->addWidget(m_addSpace, 0, Qt::AlignVCenter);
    return header;
}

void InventoryPage::selectCategory(const std::optional<QString> &categoryId)
{
    // Choosing the category already chosen rebuilds nothing.
    if (m_category == categoryId)
        return;
    m_category = categoryId;
    showCategories();
    showRooms();
}

void InventoryPage::showCategories()
{
    // Old chips leave the layout and are hidden at once but deleted later, since this runs from a
    // chip's own click.
    for (SelectButton *chip : std::as_const(m_chipButtons)) {
        m_chips->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chipButtons.clear();
    const AppLocalizations &loc = AppLocalizations::of();
    auto add = [this](const QString &label, const std::optional<QString> &id) {
        // A chip is marked when its id equals the chosen category; "All" has no id and is marked
        // when none is chosen.
        SelectButton *chip = selectButton(label, m_category == id, [this, id] { selectCategory(id); });
        chip->setProperty("categoryId", id.value_or(QString()));
        m_chips->addWidget(chip);
        m_chipButtons.append(chip);
    };
    add(loc.pick(u"Tout", u"All"), std::nullopt);
    const auto categories = appContainer().read(roomCatsProvider);
    // While the categories load or after they fail, only "All" is listed.
    if (categories.hasValue() && !categories.hasError())
        for (const RoomCategoryModel &category : categories.value())
            add(category.label.value_or(QString()), category.id);
}

void InventoryPage::showRooms()
{
    const auto rooms = appContainer().read(roomsProvider(std::nullopt));
    const auto categories = appContainer().read(roomCatsProvider);
    for (RoomCard *card : std::as_const(m_cards)) {
        m_grid->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    const AppLocalizations &loc = AppLocalizations::of();
    // A failure of the rooms, or of the categories, shows in place of the grid.
    if (categories.hasError() && !categories.isLoading() && !rooms.hasError()) {
        m_stack->showState(categories);
        return;
    }
    // showState returns false when the rooms' state took the stack, and then no grid is built.
    if (!m_stack->showState(rooms))
        return;
    // Only an empty room list shows this message; a category matching no room shows an empty grid.
    if (rooms.value().isEmpty()) {
        m_stack->showMessage(loc.pick(u"Aucune donnée trouvée", u"No data found"));
        return;
    }
    int index = 0;
    for (const RoomModel &room : rooms.value()) {
        // With a category chosen, rooms without a type and rooms of another category are skipped.
        if (m_category && !(room.roomType && room.roomType->categoryId == m_category))
            continue;
        auto *card = new RoomCard(room, m_gridBox);
        card->setFixedHeight(cardHeight);
        // index counts only the cards placed, so the grid has no gaps: the fourth card shown goes
        // to row 1, column 0.
        m_grid->addWidget(card, index / columns, index % columns);
        m_cards.append(card);
        ++index;
    }
    m_stack->showContent();
}

QString InventoryPage::messageText() const
{
    return m_stack->message();
}

bool InventoryPage::isLoading() const
{
    return m_stack->isLoading();
}

} // namespace quelmo
