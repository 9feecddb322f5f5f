/*
 * Builds the inventory page: a header with an add button, a row of category chips, and a wrapping
 * icon-mode RecordView whose cells are painted as RoomCard. m_category picks which
 * roomCardsProvider is watched. selectCategory rebuilds the chips, deletes the old watch and lets
 * followCategory watch the new one. Card actions go through act to a delete confirmation, RoomForm
 * or ImagesGallery. Resize events of the grid, caught by eventFilter, set the size of the grid
 * cells.
 */
#include "ui/pages/inventory/inventory_page.h"

#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_line.h"
#include "ui/common/record_table.h"
#include "ui/common/select_button.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/pages/inventory/images_gallery.h"
#include "ui/pages/inventory/room_form.h"
#include "state/providers/app_container.h"
#include "state/providers/list_provider.h"
#include "state/providers/room_category_provider.h"
#include "state/providers/room_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quelmo {
namespace {

QCoro::Task<void> deleteRoom(QString roomId)
{
    // The failure is kept and reported after the try block, so exactly one toast shows, either the
    // error or the success.
    std::exception_ptr failure;
    try {
        // Named first: the notifier stays alive through the deletion.
        const auto rooms = appContainer().notifier(roomsProvider(std::nullopt));
        co_await rooms->deleteRoom(roomId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        displayErrorToast(failure);
        co_return;
    }
    displayToast(AppLocalizations::of().pick(u"Suppression effectuée avec succès", u"Delete successful"));
}

// What a card says to the model's readers (its number and type); the card itself is painted.
RowCells cardWords(const RoomModel &room)
{
    // The card reads as "No " followed by the room's number, which is empty when the number is
    // missing, and the room type's label.
    return {Cell::text({.text = QStringLiteral("No ") + room.number.value_or(QString())}),
            Cell::text({.text = room.roomType ? room.roomType->label.value_or(QString()) : QString()})};
}

} // namespace

InventoryPage::InventoryPage(QWidget *parent)
    : QWidget(parent)
    , m_rooms(new RecordRows<RoomModel>(&cardWords, this))
    , m_pictures(new RoomPictures(RoomCard::pictureSize, this))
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

    RowStyle cards;
    cards.separators = false;
    m_table = new RecordTable(m_rooms, cards, {}, {}, this);
    RecordView *view = m_table->view();
    view->setObjectName(QStringLiteral("inventoryGrid"));
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setSpacing(0);
    // The same callback serves painting and layout. With a null painter it only returns the card
    // geometry, and a row without a room gives an empty geometry.
    view->setRecordLayout([this](QPainter *painter, const QRect &cell, int row, std::optional<QPoint> hover) {
        const RoomModel *room = m_rooms->at(row);
        if (!room)
            return RowGeometry();
        const QString id = room->id.value_or(QString());
        const RoomCard card(*room, m_pictures->state(id), cardRect(cell), font());
        if (painter)
            card.paint(*painter, m_pictures->picture(id), hover);
        return card.geometry();
    });
    // The filter catches the grid's resizes so that the cell size follows its width.
    view->installEventFilter(this);
    column->addWidget(m_table, 1);
    connect(m_table, &RecordTable::actionClicked, this,
            [this](int row, const QString &action) { act(row, action); });
    // When pictures arrive, the viewport repaints the cards.
    connect(m_pictures, &RoomPictures::changed, view->viewport(), qOverload<>(&QWidget::update));

    const state::Container &container = appContainer();
    // A change in the categories rebuilds the chips and shows the grid again, because a categories
    // failure is shown in place of the grid.
    container.watch(roomCatsProvider, this, [this] {
        showCategories();
        followCategory();
    });
    showCategories();
    followCategory();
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
    // With no room given, the form opens to create a new space.
    connect(m_addSpace, &QPushButton::clicked, this, [this] { RoomForm::open(std::nullopt, window()); });
    row->addWidget(m_addSpace, 0, Qt::AlignVCenter);
    return header;
}

void InventoryPage::selectCategory(const std::optional<QString> &categoryId)
{
    // Choosing the current category again changes nothing, so the watch is not rebuilt.
    if (m_category == categoryId)
        return;
    m_category = categoryId;
    showCategories();
    // The old watch must be gone before followCategory runs, because it only starts a new watch
    // when m_watch is null.
    delete std::exchange(m_watch, nullptr);
    followCategory();
}

void InventoryPage::showCategories()
{
    for (SelectButton *chip : std::as_const(m_chipButtons)) {
        m_chips->removeWidget(chip);
        // Hiding the chip first makes it disappear at once; deletion waits until later because the
        // clicked chip itself may be running this.
        chip->hide();
        chip->deleteLater();
    }
    m_chipButtons.clear();
    const AppLocalizations &loc = AppLocalizations::of();
    auto add = [this](const QString &label, const std::optional<QString> &id) {
        // A chip shows as selected when its id equals m_category; the "All" chip's id is nullopt.
        SelectButton *chip = selectButton(label, m_category == id, [this, id] { selectCategory(id); });
        chip->setProperty("categoryId", id.value_or(QString()));
        m_chips->addWidget(chip);
        m_chipButtons.append(chip);
    };
    add(loc.pick(u"Tout", u"All"), std::nullopt);
    const auto categories = appContainer().read(roomCatsProvider);
    // Chips for the categories are added only once they have loaded without error. Otherwise only
    // "All" is shown.
    if (categories.hasValue() && !categories.hasError())
        for (const RoomCategoryModel &category : categories.value())
            add(category.label.value_or(QString()), category.id);
}

void InventoryPage::followCategory()
{
    // Only "All" says that there is nothing: a chosen category without rooms is an empty grid.
    m_table->setEmptyText(
        m_category ? QString() : AppLocalizations::of().pick(u"Aucune donnée trouvée", u"No data found"));
    const auto show = [this] {
        // A failure of the categories shows in place of the grid too.
        const auto categories = appContainer().read(roomCatsProvider);
        // A categories error replaces the grid only when the categories are not loading again.
        if (categories.hasError() && !categories.isLoading()) {
            m_rooms->show(state::AsyncValue<Paged<RoomModel>>::error(categories.error()));
            return;
        }
        m_rooms->show(appContainer().read(roomCardsProvider(m_category)));
    };
    if (!m_watch) {
        // This is called only when a new watch starts, that is, the first time or after a category
        // change.
        m_rooms->replaceWithNextLook();
        m_watch = appContainer().watch(roomCardsProvider(m_category), this, show);
    }
    // show also runs now, so the current value appears without waiting for a change.
    show();
}

int InventoryPage::cardCount() const
{
    return m_rooms->rowCount();
}

QRect InventoryPage::cardRect(const QRect &cell) const
{
    // Taking the spacing off the right and bottom of each cell leaves the gap between cards.
    return cell.adjusted(0, 0, -spacing, -spacing);
}

std::optional<RoomCard> InventoryPage::card(int index) const
{
    const RoomModel *room = m_rooms->at(index);
    if (!room)
        return std::nullopt;
    // The card is laid out in the cell the view gives its row, as painting does.
    const QRect cell = grid()->visualRect(m_rooms->index(index));
    return RoomCard(*room, m_pictures->state(room->id.value_or(QString())), cardRect(cell), font());
}

RecordView *InventoryPage::grid() const
{
    return m_table->view();
}

bool InventoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::Resize) {
        // Three cards a row across the grid's width, each 310 high, 10 apart; the scroll bar's room
        // is kept whether it shows or not, so that its coming never moves the cards.
        const int width =
            std::max(3 * 120, grid()->width() - grid()->verticalScrollBar()->sizeHint().width());
        const QSize cell(width / columns, cardHeight + spacing);
        grid()->setGridSize(cell);
        grid()->setRecordSize(cell);
    }
    return QWidget::eventFilter(watched, event);
}

void InventoryPage::act(int index, const QString &action)
{
    const RoomModel *room = m_rooms->at(index);
    if (!room)
        return;
    // Action names other than these three are ignored.
    if (action == RoomCard::deleteAction)
        confirmDelete(*room);
    else if (action == RoomCard::editAction)
        edit(*room);
    else if (action == RoomCard::pictureAction)
        ImagesGallery::open(room->id.value_or(QString()), window());
}

void InventoryPage::confirmDelete(const RoomModel &room)
{
    const QString id = room.id.value_or(QString());
    customConfirmDialog(window(),
                        AppLocalizations::of().pick(u"Voulez-vous supprimer cet élément ?",
                                                    u"Do you want to delete this element ?"),
                        [id] { fireAndForget(deleteRoom(id)); });
}

void InventoryPage::edit(const RoomModel &room)
{
    // The card's amenities are those the form ticks.
    RoomForm::open(room, window());
}

QString InventoryPage::messageText() const
{
    // A message takes precedence over an error, and the result is empty when there is neither.
    if (const QString message = m_table->messageText(); !message.isEmpty())
        return message;
    if (const QString error = m_table->errorText(); !error.isEmpty())
        return error;
    return {};
}

bool InventoryPage::isLoading() const
{
    return m_table->isLoading();
}

} // namespace quelmo
