#pragma once

#include "data/models/room_model.h"
#include "ui/common/records_model.h"
#include "platform/state/state.h"
#include "base/helpers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quelmo {

class RecordTable;

// The rooms of the current hotel free for the coming night (today 12:00 to tomorrow 12:00; the next
// night once midnight has passed), as painted rows, each with "Book", which starts the reservation
// form with that room.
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
    int rowCount() const { return m_rooms->rowCount(); }
    // The six cells' texts of a row, the badge's label last.
    QStringList rowTexts(int index) const;
    RecordTable *table() const { return m_table; }
    // The action of a row's "Book" badge.
    static inline const QString bookAction = QStringLiteral("book");

    // What "Book" does: the room into a new reservation in newReservationProvider, then the
    // reservation form; once the form is left, the reservation being entered is reset.
    void book(const RoomModel &room);

private:
    void watchNight();

    Period m_period;
    QLineEdit *m_search = nullptr;
    RecordRows<RoomModel> *m_rooms = nullptr;
    RecordTable *m_table = nullptr;
};

} // namespace quelmo
