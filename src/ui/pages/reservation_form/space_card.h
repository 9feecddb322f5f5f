#pragma once

#include "data/models/room_model.h"
#include "ui/common/decorated_box.h"
#include "platform/state/async_value.h"
#include "base/helpers.h"

#include <QList>
#include <QWidget>

#include <optional>

class QGridLayout;
class QStackedLayout;

namespace quelmo {

// One free room of the space step: its picture (roomImageProvider), number, housekeeping status,
// type, price per night, amenities (roomAmenitiesProvider) and floor; blue when selected.
// Tapping it, or Space or Enter while it has the focus, emits tapped() (TappableWidget). Screen
// readers see a radio button named by the room, checked when selected.
class SpaceCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpaceCard)

public:
    SpaceCard(RoomModel room, bool isSelected, QWidget *parent = nullptr);

    const RoomModel &room() const { return m_room; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // What the picture square shows: "loading", "default" or "image".
    QString pictureState() const { return m_pictureState; }
    // The amenity labels shown.
    QStringList amenityLabels() const { return m_amenityLabels; }

private:
    void build();
    void showPicture(const QByteArray &bytes);

    RoomModel m_room;
    bool m_selected;
    QString m_pictureState = QStringLiteral("loading");
    QByteArray m_pictureBytes;
    QStringList m_amenityLabels;
    QWidget *m_content = nullptr;
};

// The grid of the space step: the rooms of availableRoomsProvider for the period, two per row,
// each a SpaceCard selected when it is the new reservation's room; a tap makes that room the new
// reservation's. When the period changes (the stay's dates), a room chosen before that is not free
// over the new one is dropped from the new reservation. The spinner while the list loads, the error's
// text when it fails.
//
// The cards are one Tab stop (the selected card, else the first): the arrows move the focus
// between them, left and right, up and down the two columns.
class SpaceGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpaceGrid)

public:
    explicit SpaceGrid(QWidget *parent = nullptr);

    // Watches the free rooms of another period (nothing changes for the same one).
    void setPeriod(const Period &period);
    const std::optional<Period> &period() const { return m_period; }
    QList<SpaceCard *> cards() const { return m_cards; }
    // "loading", "error" or "data".
    QString state() const { return m_state; }
    // Whether the room is listed as free over the period (false while the list loads or failed).
    bool offers(const QString &roomId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue(const state::AsyncValue<QList<RoomModel>> &value);
    // Makes `card` the grid's Tab stop (the others are reached by the arrows).
    void makeTabStop(const SpaceCard *card);
    void show(const QList<RoomModel> &rooms);
    void showMessage(QWidget *widget, const QString &state);
    void select(const RoomModel &room);
    void markSelected();

    std::optional<Period> m_period;
    bool m_periodChanged = false; // no list of the period shown yet
    QObject *m_watch = nullptr;
    QWidget *m_body = nullptr;
    QList<SpaceCard *> m_cards;
    QString m_state = QStringLiteral("loading");
};

} // namespace quelmo
