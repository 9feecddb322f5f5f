/*
 * Draws one month as a scrollable grid, with a title and day-label band across the top, a fixed
 * room column on the left, fixed-width day columns and one row per room. setContent stores the
 * rows and reservations. layoutTiles then turns each reservation into a Tile placed in fractional
 * days from m_month, and stacks overlapping tiles of one row into lanes. Painting, hit testing,
 * tooltips and tileRect all take their geometry from contentRect, offset by the room column, the
 * header and the scroll values. A tile refers to its reservation by index into m_reservations.
 * showDate sets the month plus an anchor day that scrolling keeps in view until the user moves the
 * horizontal bar.
 */
#include "ui/pages/planning/planning_timeline.h"

#include "data/models/enums.h"
#include "ui/common/free_elsewhere.h"
#include "ui/pages/planning/date_patterns.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/helpers.h"

#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace quelmo {

namespace {

constexpr int tileInset = 4; // between a row's edge and its tiles
constexpr qreal tileRadius = 5;
constexpr qreal minimumTileWidth = 6;
const QColor headerBackground(0xEB, 0xF5, 0xFF);
const QColor weekendBackground(0xF6, 0xF7, 0xF9);

QFont sizedFont(const QFont &base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    // Copies the widget font so that family and style are kept, and only size and weight change.
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

PlanningTimeline::PlanningTimeline(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_month(today().date().addDays(1 - today().date().day()))
{
    setFrameShape(QFrame::NoFrame);
    // Lets mouseMoveEvent run without a pressed button, so the cursor changes while hovering over
    // tiles.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // One arrow step moves by one day.
    horizontalScrollBar()->setSingleStep(dayWidth);
    verticalScrollBar()->setSingleStep(minimumRowHeight);
    // A user action on the horizontal bar drops the anchor, so later resizes no longer pull the
    // view back. The setValue in scrollToAnchor does not emit actionTriggered, so it keeps the
    // anchor.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_anchorDay.reset(); });
}

void PlanningTimeline::setMonth(const QDate &date)
{
    if (!date.isValid())
        return;
    // Any day of a month becomes its 1st. Picking the same month again keeps the tiles and the
    // scroll position.
    const QDate first(date.year(), date.month(), 1);
    if (first == m_month)
        return;
    m_month = first;
    // Tiles are laid out again because their day offsets count from m_month. The scroll bars are
    // updated because the month's length changes the content width.
    layoutTiles();
    updateScrollBars();
    viewport()->update();
}

void PlanningTimeline::showDate(const QDate &date)
{
    if (!date.isValid())
        return;
    setMonth(date);
    // The anchor is a zero-based day index: the 10th gives 9.
    m_anchorDay = date.day() - 1;
    scrollToAnchor();
}

void PlanningTimeline::scrollToAnchor()
{
    if (m_anchorDay)
        horizontalScrollBar()->setValue(std::max(0, *m_anchorDay - 1) * dayWidth);
}

void PlanningTimeline::setReservations(QList<ReservationModel> reservations)
{
    QList<RoomRow> rows;
    QSet<QString> seen;
    // Makes one row per distinct room id, in the order first met. Reservations without a room id
    // get no row, and layoutTiles gives them no tile either.
    for (const ReservationModel &reservation : std::as_const(reservations)) {
        if (!reservation.roomId || seen.contains(*reservation.roomId))
            continue;
        seen.insert(*reservation.roomId);
        // The row's room is taken from the first reservation of that room.
        rows.append(RoomRow{.roomId = *reservation.roomId, .room = reservation.room});
    }
    setContent(std::move(rows), std::move(reservations));
}

void PlanningTimeline::setContent(QList<RoomRow> rows, QList<ReservationModel> reservations)
{
    // std::exchange keeps the previous lists alive until they are freed below.
    QList<RoomRow> replacedRows = std::exchange(m_rows, std::move(rows));
    QList<ReservationModel> replaced = std::exchange(m_reservations, std::move(reservations));
    layoutTiles();
    // The month shown before, thousands of stays that its provider no longer holds (a refresh, a
    // month turned), is freed away from the GUI thread; after the layout, whose old tiles shared
    // the guests' names with it.
    freeElsewhere(std::move(replaced));
    freeElsewhere(std::move(replacedRows));
    updateScrollBars();
    viewport()->update();
}

double PlanningTimeline::dayOffset(const QDateTime &time) const
{
    // For example, with m_month on 1 March, a check-in on 3 March at 18:00 gives 2 + 0.75 = 2.75.
    // Times before the month give negative values.
    return double(m_month.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86'400'000.0;
}

void PlanningTimeline::layoutTiles()
{
    // Rebuilt from scratch each time. m_rowTiles and m_rowLanes are sized to the rows, and every
    // row starts with one lane.
    m_tiles.clear();
    m_tiles.reserve(m_reservations.size());
    m_rowTiles = QList<QList<int>>(m_rows.size());
    m_rowLanes = QList<int>(m_rows.size(), 1);
    QHash<QString, int> rowOf;
    rowOf.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        rowOf.insert(std::as_const(m_rows)[i].roomId, i);
    const double days = dayCount();
    // Read through a const view: the list is shared with the provider's value, and a write access
    // would copy every reservation.
    const QList<ReservationModel> &reservations = m_reservations;
    // The stays of one room share the text of its id (the data access decodes it once per room):
    // a text met before finds its row by where it lies, and a room's id is hashed once, not once
    // per stay. Equal places hold equal texts while the list lives.
    QHash<std::pair<const QChar *, qsizetype>, int> rowOfText;
    const auto rowOfRoom = [&](const QString &roomId) {
        const std::pair<const QChar *, qsizetype> place(roomId.constData(), roomId.size());
        auto known = rowOfText.constFind(place);
        if (known == rowOfText.cend())
            known = rowOfText.insert(place, rowOf.value(roomId, -1));
        return *known;
    };
    for (int i = 0; i < reservations.size(); ++i) {
        const ReservationModel &reservation = reservations[i];
        // Reservations missing a room, a check-in or a check-out get no tile.
        if (!reservation.roomId || !reservation.checkIn || !reservation.checkOut)
            continue;
        const int row = rowOfRoom(*reservation.roomId);
        if (row < 0)
            continue;
        const double start = dayOffset(*reservation.checkIn);
        // A check-out before the check-in is raised to the check-in, which gives a zero-length
        // tile drawn at minimum width.
        const double end = std::max(dayOffset(*reservation.checkOut), start);
        // Stays that end at or before the month's first instant, or start at or after its end, are
        // outside the month. A check-out at midnight on the 1st gives end 0 and no tile.
        if (end <= 0 || start >= days)
            continue;
        // Bounds are clipped to the month: a stay from 28 Feb at 14:00 has a start of about -0.42
        // and begins at 0. The colour comes from the payment status, pending when unset, and the
        // label is the client's name or empty.
        Tile tile{.reservation = i,
                  .row = row,
                  .startDay = std::max(start, 0.0),
                  .endDay = std::min(end, days),
                  .color = toColor(reservation.paymentStatus.value_or(PaymentStatus::pending)),
                  .label =
                      reservation.client && reservation.client->name ? *reservation.client->name : QString()};
        // m_rowTiles holds indexes into m_tiles, not copies of the tiles.
        m_rowTiles[tile.row].append(int(m_tiles.size()));
        m_tiles.append(std::move(tile));
    }
    // Stays of one room that overlap (a double booking) are stacked in lanes rather than drawn over
    // each other.
    QVarLengthArray<double, 8> laneEnds;
    for (int row = 0; row < m_rowTiles.size(); ++row) {
        QList<int> &indexes = m_rowTiles[row];
        // The stable sort keeps reservation order among equal starts, and that order then decides
        // their lanes.
        std::stable_sort(indexes.begin(), indexes.end(),
                         [this](int a, int b) { return m_tiles[a].startDay < m_tiles[b].startDay; });
        laneEnds.clear();
        for (int index : std::as_const(indexes)) {
            Tile &tile = m_tiles[index];
            // Each tile takes the lowest lane whose last tile ended by its start, or else opens a
            // new lane. For example, [0,3], [1,4] and [3,5] go to lanes 0, 1 and 0, giving two
            // lanes. Because the test is <=, a check-out and a check-in at the same instant share
            // a lane.
            auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                                     [&tile](double laneEnd) { return laneEnd <= tile.startDay; });
            if (free == laneEnds.end()) {
                tile.lane = int(laneEnds.size());
                laneEnds.append(tile.endDay);
            } else {
                tile.lane = int(free - laneEnds.begin());
                *free = tile.endDay;
            }
        }
        // A row without tiles keeps one lane, so contentRect never divides by zero.
        m_rowLanes[row] = std::max(1, int(laneEnds.size()));
    }
}

int PlanningTimeline::rowHeight() const
{
    const int available = viewport()->height() - headerHeight();
    // Divides the height below the header among visibleRooms rows, dropping any remainder. It
    // never goes below minimumRowHeight; past that point, vertical scrolling takes over.
    return std::max(minimumRowHeight, available / visibleRooms);
}

void PlanningTimeline::updateScrollBars()
{
    const QSize size = viewport()->size();
    const int contentWidth = roomColumnWidth + dayCount() * dayWidth;
    const int contentHeight = headerHeight() + int(m_rows.size()) * rowHeight();
    // The range is how far the content exceeds the viewport. It is 0 when everything fits, and
    // then no scrolling is possible.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - size.width()));
    // A page step moves by the width of the day area, not including the room column.
    horizontalScrollBar()->setPageStep(std::max(1, size.width() - roomColumnWidth));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - size.height()));
    verticalScrollBar()->setPageStep(std::max(1, size.height() - headerHeight()));
    // A vertical arrow step moves by one row, and row height changes with the viewport.
    verticalScrollBar()->setSingleStep(rowHeight());
    // Applied again because the new range may have clamped the value; with no anchor, nothing
    // moves.
    scrollToAnchor();
}

QRectF PlanningTimeline::contentRect(const Tile &tile, int rowHeight) const
{
    const int lanes = m_rowLanes.value(tile.row, 1);
    // Works in content coordinates, before scrolling and offsets. A 48-pixel row with 2 lanes
    // gives lanes of (48 - 8) / 2 = 20. Lane 1 then starts at row * 48 + 4 + 20 and is 19 high,
    // leaving a 1-pixel gap.
    const qreal laneHeight = qreal(rowHeight - 2 * tileInset) / lanes;
    const qreal left = tile.startDay * dayWidth;
    // The minimum width keeps zero-length and very short stays visible and clickable.
    const qreal width = std::max(minimumTileWidth, (tile.endDay - tile.startDay) * dayWidth);
    const qreal top = qreal(tile.row) * rowHeight + tileInset + tile.lane * laneHeight;
    return QRectF(left, top, width, laneHeight - (lanes > 1 ? 1 : 0));
}

QList<int> PlanningTimeline::tiledReservations() const
{
    // Tiles are made in reservation order, so the indexes ascend. Reservations without a tile do
    // not appear.
    QList<int> indexes;
    indexes.reserve(m_tiles.size());
    for (const Tile &tile : m_tiles)
        indexes.append(tile.reservation);
    return indexes;
}

const PlanningTimeline::Tile *PlanningTimeline::tileOf(int reservationIndex) const
{
    // A linear search; layoutTiles makes at most one tile per reservation.
    const auto tile = std::find_if(m_tiles.begin(), m_tiles.end(), [reservationIndex](const Tile &t) {
        return t.reservation == reservationIndex;
    });
    return tile == m_tiles.end() ? nullptr : &*tile;
}

QColor PlanningTimeline::tileColor(int reservationIndex) const
{
    const Tile *tile = tileOf(reservationIndex);
    // Returns an invalid QColor for a reservation without a tile.
    return tile ? tile->color : QColor();
}

QRect PlanningTimeline::tileRect(int reservationIndex) const
{
    const Tile *tile = tileOf(reservationIndex);
    if (!tile)
        return {};
    // Converts to viewport coordinates, and toAlignedRect rounds outward to whole pixels.
    const QPointF origin(roomColumnWidth - horizontalScrollBar()->value(),
                         headerHeight() - verticalScrollBar()->value());
    return contentRect(*tile, rowHeight()).translated(origin).toAlignedRect();
}

std::optional<int> PlanningTimeline::reservationAt(const QPoint &point) const
{
    // The header and the room column never hit a tile, even where a tile is scrolled beneath them.
    if (point.x() < roomColumnWidth || point.y() < headerHeight())
        return std::nullopt;
    const int height = rowHeight();
    const QPointF content(point.x() - roomColumnWidth + horizontalScrollBar()->value(),
                          point.y() - headerHeight() + verticalScrollBar()->value());
    const int row = int(std::floor(content.y() / height));
    // Points below the last row are rejected here.
    if (row < 0 || row >= m_rowTiles.size())
        return std::nullopt;
    // Only that row's tiles are tested. Where minimum widths make tiles overlap, the one that
    // starts first wins.
    for (int index : m_rowTiles[row])
        if (contentRect(m_tiles[index], height).contains(content))
            return m_tiles[index].reservation;
    return std::nullopt;
}

void PlanningTimeline::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The background is painted here because the viewport does not fill its own.
    painter.fillRect(viewport()->rect(), Qt::white);
    const int height = rowHeight();
    const QRect grid(roomColumnWidth, headerHeight(), viewport()->width() - roomColumnWidth,
                     viewport()->height() - headerHeight());
    // Paints the grid, then the header band, then the room column, whose corner is painted last.
    paintGrid(painter, grid, height);
    paintDayLabels(painter);
    paintRoomHeaders(painter, height);
}

void PlanningTimeline::paintGrid(QPainter &painter, const QRect &grid, int height) const
{
    // For example, when the viewport is no taller than the header.
    if (grid.isEmpty())
        return;
    const UIData::Colors &colors = UIData::colors();
    const int sx = horizontalScrollBar()->value();
    const int sy = verticalScrollBar()->value();
    // These are the viewport positions of the content origin, which become negative as the view
    // scrolls.
    const int left = grid.left() - sx; // x of the first day
    const int top = grid.top() - sy;   // y of the first row
    painter.save();
    painter.setClipRect(grid);
    // Only visible days are drawn, and lastDay is clamped to the month's last day.
    const int firstDay = std::max(0, sx / dayWidth);
    const int lastDay = std::min(dayCount() - 1, (sx + grid.width()) / dayWidth);
    for (int day = firstDay; day <= lastDay; ++day) {
        const int dayOfWeek = m_month.addDays(day).dayOfWeek();
        if (dayOfWeek == Qt::Saturday || dayOfWeek == Qt::Sunday)
            painter.fillRect(QRect(left + day * dayWidth, grid.top(), dayWidth, grid.height()),
                             weekendBackground);
    }
    painter.setPen(QPen(colors.lightGrey, 1));
    // Going up to lastDay + 1 draws the line on the right side of the last visible column.
    for (int day = firstDay; day <= lastDay + 1; ++day) {
        const int x = left + day * dayWidth;
        painter.drawLine(x, grid.top(), x, grid.bottom());
    }
    const int firstRow = std::max(0, sy / height);
    const int lastRow = std::min(int(m_rows.size()) - 1, (sy + grid.height()) / height);
    // Row lines stop at the month's end when the month is narrower than the viewport.
    const int gridRight = std::min(grid.right(), left + dayCount() * dayWidth);
    // The m_rows.size() bound draws the last row's bottom line but nothing past it; with no rows,
    // only the top line is drawn.
    for (int row = firstRow; row <= lastRow + 1 && row <= m_rows.size(); ++row) {
        const int y = top + row * height;
        painter.drawLine(grid.left(), y, gridRight, y);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = sizedFont(font(), 12);
    painter.setFont(labelFont);
    const QFontMetrics metrics(labelFont);
    // Moves the visible area into content coordinates, so tiles can be tested without translating
    // each one.
    const QRectF visible = QRectF(grid).translated(-left, -top);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int index : m_rowTiles[row]) {
            const Tile &tile = m_tiles[index];
            const QRectF rect = contentRect(tile, height);
            if (!rect.intersects(visible))
                continue;
            const QRectF shown = rect.translated(left, top);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tile.color);
            painter.drawRoundedRect(shown, tileRadius, tileRadius);
            const qreal textWidth = shown.width() - 16;
            // The name is drawn only when the space inside the 8-pixel padding holds more than an
            // ellipsis. Narrower tiles show just their colour, and the tooltip gives the name.
            if (textWidth > metrics.horizontalAdvance(QChar(0x2026)) && !tile.label.isEmpty()) {
                painter.setPen(Qt::white);
                painter.drawText(shown.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(tile.label, Qt::ElideRight, int(textWidth)));
            }
        }
    }
    painter.restore();
}

void PlanningTimeline::paintDayLabels(QPainter &painter) const
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    const int width = viewport()->width();
    painter.save();
    // The title bar: the month, at the start.
    painter.fillRect(QRect(0, 0, width, titleHeight), headerBackground);
    painter.setPen(colors.black);
    painter.setFont(sizedFont(font(), 16, QFont::DemiBold));
    painter.drawText(QRect(15, 0, width - 30, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     formatDate(m_month, DatePattern::monthTitle, loc));
    // The day labels: the day of the month over the abbreviated weekday.
    const QRect labels(roomColumnWidth, titleHeight, width - roomColumnWidth, dayLabelHeight);
    painter.fillRect(QRect(0, titleHeight, width, dayLabelHeight), headerBackground);
    painter.setPen(QPen(colors.lightGrey, 1));
    painter.drawLine(0, headerHeight() - 1, width, headerHeight() - 1);
    // The clip keeps day cells scrolled to the left from being drawn over the corner above the
    // room column.
    painter.setClipRect(labels);
    const int sx = horizontalScrollBar()->value();
    const int firstDay = std::max(0, sx / dayWidth);
    const int lastDay = std::min(dayCount() - 1, (sx + labels.width()) / dayWidth);
    const QFont dayFont = sizedFont(font(), 13, QFont::DemiBold);
    const QFont weekdayFont = sizedFont(font(), 11);
    for (int day = firstDay; day <= lastDay; ++day) {
        const QDate date = m_month.addDays(day);
        // Cells follow the horizontal scroll, but their y is fixed, so the band stays in place
        // while rows scroll vertically.
        const QRect cell(roomColumnWidth - sx + day * dayWidth, titleHeight, dayWidth, dayLabelHeight);
        const bool weekend = date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday;
        // Weekend days are drawn in grey, matching the shaded weekend columns of the grid.
        painter.setPen(weekend ? colors.grey : colors.black);
        painter.setFont(dayFont);
        // The day number goes in the upper half of the cell and the weekday in the lower half,
        // each 4 pixels from its outer edge.
        painter.drawText(cell.adjusted(0, 4, 0, -dayLabelHeight / 2), Qt::AlignCenter,
                         QString::number(date.day()));
        painter.setFont(weekdayFont);
        painter.drawText(cell.adjusted(0, dayLabelHeight / 2, 0, -4), Qt::AlignCenter,
                         formatDate(date, DatePattern::shortWeekday, loc));
    }
    painter.restore();
}

void PlanningTimeline::paintRoomHeaders(QPainter &painter, int height) const
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // The column stays fixed horizontally and scrolls vertically with the rows.
    const QRect column(0, headerHeight(), roomColumnWidth, viewport()->height() - headerHeight());
    painter.save();
    painter.fillRect(column, Qt::white);
    painter.setPen(QPen(colors.lightGrey, 1));
    painter.drawLine(column.right(), column.top(), column.right(), column.bottom());
    painter.setClipRect(column);
    painter.setRenderHint(QPainter::Antialiasing);
    const int sy = verticalScrollBar()->value();
    const int firstRow = std::max(0, sy / height);
    const int lastRow = std::min(int(m_rows.size()) - 1, (sy + column.height()) / height);
    const QFont numberFont = sizedFont(font(), 13, QFont::DemiBold);
    const QFont typeFont = sizedFont(font(), 14);
    const QFont floorFont = sizedFont(font(), 12);
    const QFontMetrics numberMetrics(numberFont);
    const QFontMetrics typeMetrics(typeFont);
    const QFontMetrics floorMetrics(floorFont);
    // Rows without a room are drawn from a default RoomModel, which gives an empty number, type
    // and floor.
    static const RoomModel noRoom;
    for (int row = firstRow; row <= lastRow; ++row) {
        const RoomModel &room = m_rows[row].room ? *m_rows[row].room : noRoom;
        const int top = column.top() - sy + row * height;
        painter.setPen(QPen(colors.lightGrey, 1));
        painter.drawLine(0, top + height, column.right(), top + height);
        // The number in a blue box, 15 px from the left edge, never shortened: the box takes its
        // width (the type beside it gives way, whole in the tooltip).
        const QString number = room.number.value_or(QString());
        // The box is at least 24 pixels wide; otherwise it is the number plus 6 pixels on each
        // side.
        const int boxWidth = std::max(24, numberMetrics.horizontalAdvance(number) + 12);
        const QRectF box(15, top + (height - (numberMetrics.height() + 10)) / 2.0, boxWidth,
                         numberMetrics.height() + 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(box, 5, 5);
        painter.setPen(Qt::white);
        painter.setFont(numberFont);
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, number);
        // The type over the floor, in the remaining width.
        const int textLeft = int(box.right()) + 8;
        // The text runs from 8 pixels right of the box to 8 pixels before the column's edge, so a
        // wider box narrows it.
        const int textWidth = roomColumnWidth - textLeft - 8;
        const QString type = room.roomType && room.roomType->label ? *room.roomType->label : QString();
        // Without a floor, only the label and a space remain.
        const QString floor =
            loc.floor() + QLatin1Char(' ') + (room.floor ? QString::number(*room.floor) : QString());
        // The type and floor lines are centred together in the row.
        const int textTop = top + (height - typeMetrics.height() - floorMetrics.height()) / 2;
        painter.setPen(colors.black);
        painter.setFont(typeFont);
        painter.drawText(QRect(textLeft, textTop, textWidth, typeMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         typeMetrics.elidedText(type, Qt::ElideRight, textWidth));
        painter.setPen(colors.grey);
        painter.setFont(floorFont);
        painter.drawText(QRect(textLeft, textTop + typeMetrics.height(), textWidth, floorMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         floorMetrics.elidedText(floor, Qt::ElideRight, textWidth));
    }
    painter.restore();
    // The corner above the room column.
    painter.fillRect(QRect(0, titleHeight, roomColumnWidth, dayLabelHeight - 1), headerBackground);
}

QString PlanningTimeline::toolTipAt(const QPoint &point) const
{
    // The header band has no tooltip.
    if (point.y() < headerHeight())
        return {};
    if (point.x() >= roomColumnWidth) {
        const std::optional<int> reservation = reservationAt(point);
        if (!reservation)
            return {};
        const ReservationModel &shown = m_reservations[*reservation];
        return shown.client && shown.client->name ? *shown.client->name : QString();
    }
    // Rows past the end, or rows without a room, give no tooltip.
    const int row = (point.y() - headerHeight() + verticalScrollBar()->value()) / rowHeight();
    if (row < 0 || row >= m_rows.size() || !m_rows[row].room)
        return {};
    const RoomModel &room = *m_rows[row].room;
    const QString type = room.roomType && room.roomType->label ? *room.roomType->label : QString();
    return room.number.value_or(QString()) + QStringLiteral(" · ") + type;
}

bool PlanningTimeline::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // Names and types cut to fit their tile or the room column read whole here.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        // An empty text hides any tooltip still showing. Returning true consumes the event either
        // way.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void PlanningTimeline::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // rowHeight depends on the viewport's height, so the ranges and steps are recomputed on every
    // resize.
    updateScrollBars();
}

void PlanningTimeline::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records a reservation; any other press clears it, so its release cannot
    // count as a tap.
    m_pressed = event->button() == Qt::LeftButton ? reservationAt(event->position().toPoint()) : std::nullopt;
    event->accept();
}

void PlanningTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared whichever button is released.
    const std::optional<int> pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed)
        return;
    // A tap needs the release to land on the same reservation. The index is bounds-checked because
    // the content may be replaced between press and release, and as_const avoids a write access to
    // the shared list.
    if (reservationAt(event->position().toPoint()) == pressed && *pressed < m_reservations.size())
        Q_EMIT reservationTapped(std::as_const(m_reservations)[*pressed]);
}

void PlanningTimeline::mouseMoveEvent(QMouseEvent *event)
{
    // Shows a pointing hand over any tile and an arrow elsewhere.
    viewport()->setCursor(reservationAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                     : Qt::ArrowCursor);
}

} // namespace quelmo
