#pragma once

#include "data/models/room_model.h"
#include "ui/common/records_model.h"
#include "ui/pages/inventory/room_card.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace quelmo {

class RecordTable;
class RecordView;
class SelectButton;

namespace widgets {
class FlowLayout;
}

// "/inventory": the spaces of the current hotel as painted cards, three a row, in the order of
// their numbers, narrowed by a row of category chips ("All" first; the rooms of the category are
// read, not filtered here). The chosen category belongs to this page alone: each new page starts
// from "All". "Add space" opens the room form; a card's buttons edit and delete its room, a tap on
// its picture opens the gallery. Cards are read a page at a time as the grid scrolls; no widget is
// made per card.
class InventoryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryPage)

public:
    static constexpr int columns = 3;
    static constexpr int cardHeight = 310;
    static constexpr int spacing = 10;

    explicit InventoryPage(QWidget *parent = nullptr);

    std::optional<QString> selectedCategory() const { return m_category; }
    // Chooses a category (none: "All"), as the chips do.
    void selectCategory(const std::optional<QString> &categoryId);
    QList<SelectButton *> chips() const { return m_chipButtons; }
    // The cards known, and each as it shows (null while its page is read).
    int cardCount() const;
    std::optional<RoomCard> card(int index) const;
    RecordView *grid() const;
    // The message shown in place of the grid (no room, an error), or a null text.
    QString messageText() const;
    bool isLoading() const;
    QPushButton *addSpaceButton() const { return m_addSpace; }

    // A card's actions: asks, then deletes the room; the room form with the room and its
    // amenities; the gallery of its pictures.
    void confirmDelete(const RoomModel &room);
    void edit(const RoomModel &room);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void showCategories();
    void followCategory();
    void act(int index, const QString &action);
    QRect cardRect(const QRect &cell) const;

    std::optional<QString> m_category;
    QPushButton *m_addSpace = nullptr;
    QWidget *m_chipsBox = nullptr;
    widgets::FlowLayout *m_chips = nullptr;
    QList<SelectButton *> m_chipButtons;
    RecordRows<RoomModel> *m_rooms = nullptr;
    RoomPictures *m_pictures = nullptr;
    RecordTable *m_table = nullptr;
    QObject *m_watch = nullptr;
};

} // namespace quelmo
