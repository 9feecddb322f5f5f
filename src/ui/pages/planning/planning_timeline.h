#pragma once

// The planning calendar's timeline of one month: a row per room, a column per day, and a tile per
// reservation from its check-in to its check-out, in the colour of its payment status and labelled
// with the client's name. One widget paints it all (room headers on the left and day labels on
// top stay in place while the grid scrolls) and finds the tile under a tap, so a month of hundreds
// of rooms and thousands of reservations stays smooth.

#include "data/models/reservation_model.h"
#include "data/models/room_model.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace quelmo {

class PlanningTimeline final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanningTimeline)

public:
    static constexpr int roomColumnWidth = 200;
    static constexpr int dayWidth = 60;
    static constexpr int titleHeight = 40;
    static constexpr int dayLabelHeight = 44;
    static constexpr int visibleRooms = 12;
    static constexpr int minimumRowHeight = 44;

    // A row: the room's id and the room of the first reservation of that room in the list.
    struct RoomRow
    {
        QString roomId;
        std::optional<RoomModel> room;
    };

    explicit PlanningTimeline(QWidget *parent = nullptr);

    // Shows the month of `date`.
    void setMonth(const QDate &date);
    // Shows the month of `date`, scrolled so that the day before it is the first column (the
    // view keeps that place through resizes until the user scrolls).
    void showDate(const QDate &date);
    QDate month() const { return m_month; }

    // One row per distinct room id, in the order of each room's first reservation; a tile per
    // reservation whose stay overlaps the month. Reservations without a room or a date have none.
    void setReservations(QList<ReservationModel> reservations);
    // The rows as given, and a tile per reservation of a room among them whose stay overlaps the
    // month: the rows of a whole period with the stays of the month alone.
    void setContent(QList<RoomRow> rows, QList<ReservationModel> reservations);
    const QList<ReservationModel> &reservations() const { return m_reservations; }
    const QList<RoomRow> &rows() const { return m_rows; }

    // The indexes (in reservations()) of the reservations drawn in the displayed month.
    QList<int> tiledReservations() const;
    // Where the tile of that reservation is drawn, in viewport coordinates, scrolled as it is now
    // (it may lie outside the viewport); empty when it has no tile this month.
    QRect tileRect(int reservationIndex) const;
    // The colour of that reservation's tile (its payment status); invalid when it has no tile.
    QColor tileColor(int reservationIndex) const;
    // The reservation whose tile is at that viewport point, if any.
    std::optional<int> reservationAt(const QPoint &viewportPoint) const;
    // The tooltip at that viewport point: the guest's name over a tile, the room's number and
    // type over the room column; empty elsewhere.
    QString toolTipAt(const QPoint &viewportPoint) const;
    int rowHeight() const;

Q_SIGNALS:
    void reservationTapped(const ReservationModel &reservation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Tile
    {
        int reservation = 0;
        int row = 0;
        int lane = 0;
        double startDay = 0; // days from the first of the month, the time of day as a fraction
        double endDay = 0;
        QColor color;
        QString label;
    };

    const Tile *tileOf(int reservationIndex) const;
    void layoutTiles();
    void updateScrollBars();
    void scrollToAnchor();
    int headerHeight() const { return titleHeight + dayLabelHeight; }
    int dayCount() const { return m_month.daysInMonth(); }
    double dayOffset(const QDateTime &time) const;
    // The tile's rectangle in content coordinates of the grid (origin at the first day of the
    // first row).
    QRectF contentRect(const Tile &tile, int rowHeight) const;
    void paintGrid(QPainter &painter, const QRect &grid, int rowHeight) const;
    void paintDayLabels(QPainter &painter) const;
    void paintRoomHeaders(QPainter &painter, int rowHeight) const;

    QDate m_month;
    QList<ReservationModel> m_reservations;
    QList<RoomRow> m_rows;
    QList<Tile> m_tiles;
    QList<QList<int>> m_rowTiles; // tile indexes of each row
    QList<int> m_rowLanes;        // lanes of each row (overlapping stays are stacked)
    std::optional<int> m_pressed;
    std::optional<int> m_anchorDay; // 0-based day of the month to keep in view
};

} // namespace quelmo
