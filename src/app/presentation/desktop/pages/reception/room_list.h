#pragma once

#include "app/data/models/room_model.h"
#include "platform/state/state.h"
#include "utils/helpers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quelmo {

class DecoratedBox;
class TableBody;

// The rooms of the current hotel free for the coming night (today 12:00 to tomorrow 12:00; the next
// night once midnight has passed), each with "Book", which starts the reservation form with that
// room.
//     body->addWidget(new RoomList);
class RoomList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoomList)

public:
    explicit RoomList(QWidget *parent = nullptr);

    // The night the list shows: from today at 12:00 to tomorrow at 12:00.
    const Period &period() const { return m_period; }
    // That night for the current day.
    static Period comingNight();

    QLineEdit *searchField() const { return m_search; }
    bool isLoading() const;
    // The error's text while the list failed, else empty.
    QString errorText() const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    DecoratedBox *row(int index) const { return m_rows.value(index); }
    // The six cells' texts of a row, the badge's label last.
    QStringList rowTexts(int index) const;
    // The row's "Book" badge.
    DecoratedBox *bookBadge(int index) const { return m_badges.value(index); }

    // What "Book" does: the room into a new reservation in newReservationProvider, then the
    // reservation form; once the form is left, the reservation being entered is reset.
    void book(const RoomModel &room);

private:
    void watchNight();
    void showRooms(const state::AsyncValue<QList<RoomModel>> &value);

    Period m_period;
    QObject *m_watch = nullptr;
    QLineEdit *m_search = nullptr;
    TableBody *m_body = nullptr;
    QList<DecoratedBox *> m_rows;
    QList<DecoratedBox *> m_badges;
};

} // namespace quelmo
