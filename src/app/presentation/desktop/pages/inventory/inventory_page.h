#pragma once

#include "app/data/models/room_model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace quelmo {

class RoomCard;
class StatusStack;
class SelectButton;

namespace widgets {
class FlowLayout;
}

// "/inventory": the spaces of the current hotel as cards, three a row, narrowed by a row of
// category chips ("All" first). The chosen category belongs to this page alone: each new page
// starts from "All". "Add space" opens the room form; the cards edit and delete their room.
class InventoryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryPage)

public:
    explicit InventoryPage(QWidget *parent = nullptr);

    std::optional<QString> selectedCategory() const { return m_category; }
    // Chooses a category (none: "All"), as the chips do.
    void selectCategory(const std::optional<QString> &categoryId);
    QList<SelectButton *> chips() const { return m_chipButtons; }
    QList<RoomCard *> cards() const { return m_cards; }
    // The message shown in place of the grid (no room, an error), or a null text.
    QString messageText() const;
    bool isLoading() const;
    QPushButton *addSpaceButton() const { return m_addSpace; }

private:
    QWidget *buildHeader();
    void showCategories();
    void showRooms();

    std::optional<QString> m_category;
    QPushButton *m_addSpace = nullptr;
    QWidget *m_chipsBox = nullptr;
    widgets::FlowLayout *m_chips = nullptr;
    QList<SelectButton *> m_chipButtons;
    StatusStack *m_stack = nullptr;
    QWidget *m_gridBox = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<RoomCard *> m_cards;
};

} // namespace quelmo
