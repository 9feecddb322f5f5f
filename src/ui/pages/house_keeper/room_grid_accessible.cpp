/*
 * Builds accessibility interfaces for a RecordView whose parent widget is a RoomGrid. A factory
 * gives a GridInterface, a list that makes one CardInterface per row on demand, and each card
 * makes one CardActionInterface per name in its card's focusStops. These interfaces keep only a
 * row and an action name, and they ask the RoomGrid for the shown card on each query. Children are
 * registered in QAccessible's cache, their ids are kept in hashes, and a parent deletes its
 * children's interfaces when it is destroyed. notifyAccessibleFocus sends a Focus event for the
 * card or its focused action.
 */
#include "ui/pages/house_keeper/room_grid_accessible.h"

#include "ui/common/record_table.h"
#include "ui/pages/house_keeper/house_keeper_page.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

#include <mutex>

namespace quelmo {
namespace {

RoomGrid *gridOf(QWidget *view)
{
    // Only a view whose direct parent is a RoomGrid counts. Any other widget, or null, gives null,
    // and callers then treat the card as absent.
    return view ? qobject_cast<RoomGrid *>(view->parentWidget()) : nullptr;
}

// Deletes the interfaces registered under these ids (the cache owns them).
template<class Key>
void dropInterfaces(QHash<Key, QAccessible::Id> &ids)
{
    for (const QAccessible::Id id : std::as_const(ids))
        QAccessible::deleteAccessibleInterface(id);
    // Clearing the hash keeps the same ids from being deleted a second time.
    ids.clear();
}

// One action of a card: a dropdown (opening its menu) or the problem button.
class CardActionInterface final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CardActionInterface(QAccessibleInterface *card, RecordView *view, int row, QString action)
        : m_card(card)
        , m_view(view)
        , m_row(row)
        , m_action(std::move(action))
    {}

    // The interface is valid only while the grid shows a card at m_row that still lists this
    // action. A shorter room list or a change of mode that drops the action makes it invalid.
    bool isValid() const override { return card().has_value(); }
    QObject *object() const override { return nullptr; }
    // m_view is a QPointer, so a destroyed view gives no window here.
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_card; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const std::optional<CustomRoomCard> shown = card();
        if (!shown || t != QAccessible::Name)
            return {};
        return shown->actionName(m_action);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const std::optional<CustomRoomCard> shown = card();
        if (!shown)
            return {};
        const QRect inView = shown->actionRect(m_action);
        // actionRect is in viewport coordinates. Mapping its top-left corner to global coordinates
        // gives the screen rectangle, with the size unchanged.
        return QRect(m_view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }

    QAccessible::Role role() const override
    {
        // The problem action is a plain button; every other action is a dropdown, so it is a menu
        // button.
        return m_action == CustomRoomCard::problemAction ? QAccessible::Button : QAccessible::ButtonMenu;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<CustomRoomCard> shown = card();
        state.focusable = true;
        state.hasPopup = m_action != CustomRoomCard::problemAction;
        // A busy dropdown shows, and takes no choice until its change has run.
        state.disabled = !shown || shown->actionRect(m_action).isEmpty();
        const RoomGrid *grid = gridOf(m_view);
        // The action counts as focused only when the view has keyboard focus, the grid's current
        // row is m_row and the grid's focused action is this one.
        state.focused =
            grid && m_view->hasFocus() && grid->currentRow() == m_row && grid->focusedAction() == m_action;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is exposed; any other type gives null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return {m_action == CustomRoomCard::problemAction ? pressAction() : showMenuAction()};
    }
    void doAction(const QString &name) override
    {
        // Names other than the one actionNames offers are ignored, and nothing happens once the
        // view or its grid is gone.
        if (RoomGrid *grid = gridOf(m_view); grid && actionNames().contains(name))
            grid->activate(m_row, m_action);
    }
    // Every action lists Space as its key.
    QStringList keyBindingsForAction(const QString &) const override { return {QStringLiteral("Space")}; }

private:
    std::optional<CustomRoomCard> card() const
    {
        const RoomGrid *grid = gridOf(m_view);
        if (!grid)
            return std::nullopt;
        std::optional<CustomRoomCard> shown = grid->card(m_row);
        // A card that no longer lists this action counts as absent, which is what makes the
        // interface invalid.
        if (shown && !shown->focusStops().contains(m_action))
            return std::nullopt;
        return shown;
    }

    // m_card is the parent card interface; it is returned by parent() and never deleted here.
    QAccessibleInterface *m_card;
    QPointer<RecordView> m_view;
    int m_row;
    QString m_action;
};

// One room card: a list item whose children are its actions.
class CardInterface final : public QAccessibleInterface
{
public:
    CardInterface(QAccessibleInterface *list, RecordView *view, int row)
        : m_list(list)
        , m_view(view)
        , m_row(row)
    {}
    // Deletes the action interfaces that this card registered.
    ~CardInterface() override { dropInterfaces(m_actions); }

    bool isValid() const override { return card().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return m_list; }

    QAccessibleInterface *child(int index) const override
    {
        const std::optional<CustomRoomCard> shown = card();
        // Indexes outside the card's current focus stops give null.
        if (!shown || index < 0 || index >= shown->focusStops().size())
            return nullptr;
        // The actions a card offers change with the assign mode: each has its own interface,
        // whatever its place.
        const QString action = shown->focusStops().at(index);
        // The cache is keyed by action name, not by place. For example, if the stops change from
        // status and problem to status, cleaner and problem, child(2) returns the interface that
        // child(1) gave before. A cached id whose interface is gone falls through, and a new
        // interface replaces it.
        if (const auto known = m_actions.constFind(action); known != m_actions.cend())
            if (QAccessibleInterface *held = QAccessible::accessibleInterface(*known))
                return held;
        // child() is const, which is why this pointer and m_actions need const_cast and mutable.
        auto *made = new CardActionInterface(const_cast<CardInterface *>(this), m_view, m_row, action);
        // Registering hands the interface to QAccessible's cache; the id is kept so it can be
        // reused and later deleted.
        m_actions.insert(action, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int childCount() const override
    {
        const std::optional<CustomRoomCard> shown = card();
        return shown ? int(shown->focusStops().size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // This is a linear search through child(), which may create missing action interfaces
        // along the way.
        for (int index = 0; index < childCount(); ++index)
            if (this->child(index) == child)
                return index;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index)
            if (QAccessibleInterface *action = child(index); action->rect().contains(x, y))
                return action;
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const std::optional<CustomRoomCard> shown = card();
        return shown && t == QAccessible::Name ? shown->accessibleName() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const std::optional<CustomRoomCard> shown = card();
        if (!shown)
            return {};
        // The card rectangle is in viewport coordinates and is mapped to global coordinates like
        // an action's.
        return QRect(m_view->viewport()->mapToGlobal(shown->rect().topLeft()), shown->rect().size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        const RoomGrid *grid = gridOf(m_view);
        state.focused = grid && m_view->hasFocus() && grid->currentRow() == m_row;
        const QRect shown = rect();
        // A card is invisible when the view is gone, when its rectangle is empty, or when it lies
        // outside the viewport's global rectangle, for example when it is scrolled out of sight.
        state.invisible =
            !m_view || shown.isEmpty() ||
            !QRect(m_view->viewport()->mapToGlobal(QPoint()), m_view->viewport()->size()).intersects(shown);
        return state;
    }

private:
    std::optional<CustomRoomCard> card() const
    {
        const RoomGrid *grid = gridOf(m_view);
        // A row past the end of the grid gives no card, so the interface reads as invalid.
        return grid ? grid->card(m_row) : std::nullopt;
    }

    QAccessibleInterface *m_list;
    QPointer<RecordView> m_view;
    int m_row;
    // This is mutable so that the const child() can fill it.
    mutable QHash<QString, QAccessible::Id> m_actions;
};

// The grid's view: a list of the cards.
class GridInterface final : public QAccessibleWidget
{
public:
    // The interfaces stand for places (rows, and actions of a row) and read the card shown there
    // when asked, so a new list of rooms leaves none stale: those past its end are invalid.
    explicit GridInterface(QWidget *view)
        : QAccessibleWidget(view, QAccessible::List)
    {}
    // Deletes the card interfaces registered by child().
    ~GridInterface() override { dropInterfaces(m_cards); }

    int childCount() const override
    {
        const RoomGrid *grid = gridOf(widget());
        // There is one child per card the grid holds, and none without a RoomGrid parent.
        return grid ? grid->count() : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Cards are cached by row, and a stale id is replaced just as in CardInterface::child.
        if (const auto known = m_cards.constFind(index); known != m_cards.cend())
            if (QAccessibleInterface *held = QAccessible::accessibleInterface(*known))
                return held;
        auto *made =
            new CardInterface(const_cast<GridInterface *>(this), static_cast<RecordView *>(widget()), index);
        m_cards.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only cards already made are searched, so a child never asked for gives -1.
        for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const auto *view = static_cast<const RecordView *>(widget());
        // The global point is mapped into the viewport so that indexAt can find the row under it.
        const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const RoomGrid *grid = gridOf(widget());
        if (!grid || !widget()->hasFocus() || grid->currentRow() < 0)
            return nullptr;
        QAccessibleInterface *card = child(grid->currentRow());
        // When the grid's focused action is one of the card's focus stops, the action is reported.
        // Otherwise the card itself is.
        const qsizetype stop =
            card ? grid->card(grid->currentRow())->focusStops().indexOf(grid->focusedAction()) : -1;
        return stop >= 0 ? card->child(int(stop)) : card;
    }

private:
    mutable QHash<int, QAccessible::Id> m_cards;
};

QAccessibleInterface *roomGridFactory(const QString &key, QObject *object)
{
    auto *view = qobject_cast<RecordView *>(object);
    // Only a RecordView key whose object is a RecordView with a RoomGrid parent gets an interface.
    // Any other object gets null from this factory.
    if (key != QLatin1String(RecordView::staticMetaObject.className()) || !view || !gridOf(view))
        return nullptr;
    return new GridInterface(view);
}

} // namespace

void installRoomGridAccessibility()
{
    static std::once_flag installed;
    // call_once installs the factory a single time, however many grids call this.
    std::call_once(installed, [] { QAccessible::installFactory(&roomGridFactory); });
}

void notifyAccessibleFocus(QWidget *view, int row)
{
    // Nothing is sent when no accessibility client is active or when there is no current row.
    if (!QAccessible::isActive() || row < 0)
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface *card = list ? list->child(row) : nullptr;
    if (!card)
        return;
    QAccessibleInterface *focused = card;
    // If several parts report focus, the last one wins; with none, the event is for the card.
    for (int index = 0; index < card->childCount(); ++index)
        if (QAccessibleInterface *part = card->child(index); part->state().focused)
            focused = part;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace quelmo
