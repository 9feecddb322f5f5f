// The housekeeping board shows its room list anew each time it changes (a status change, a
// synchronisation pull): the cost of one such change for a large hotel, the grid painted, beside
// painting by hand the same cards' boxes and texts into the same image.

#include "data/models/room_model.h"
#include "ui/pages/house_keeper/house_keeper_page.h"
#include "ratio_reporter.h"

#include "ui/common/record_table.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quelmo;

// The grid holds 200 cards, while the viewport fits only a few rows of them.
constexpr int kRooms = 200;
// Both benchmarks paint into an image of this size, so they cover the same area.
const QSize s_viewport(1166, 650);

QList<RoomModel> rooms()
{
    QList<RoomModel> list;
    const QList<HKStatus> statuses = enumValues<HKStatus>();
    RoomTypeModel type;
    type.label = QStringLiteral("Double");
    for (int i = 0; i < kRooms; ++i) {
        RoomModel room;
        room.id = QStringLiteral("r%1").arg(i);
        room.number = QString::number(100 + i);
        // Twenty rooms share each floor: room 0 is on floor 1, room 19 on floor 1, room 20 on
        // floor 2, room 199 on floor 10.
        room.floor = 1 + i / 20;
        // Statuses cycle through every enum value, so each status appears on some cards.
        room.hkStatus = statuses[i % statuses.size()];
        room.roomType = type;
        list.append(room);
    }
    return list;
}

void roomGridShown(benchmark::State &state)
{
    const QList<RoomModel> list = rooms();
    // The grid is built, sized and shown once, outside the loop, so only the change and the
    // repaint are timed.
    RoomGrid grid;
    grid.resize(s_viewport);
    grid.show();
    QImage image(s_viewport, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.setRooms(list);
        // Runs the pending events before rendering, so any work the grid defers to the event loop
        // falls inside the timing.
        QCoreApplication::processEvents();
        grid.view()->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Each iteration counts all 200 rooms, so the reported rate is in rooms.
    state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(roomGridShown)->Unit(benchmark::kMillisecond);

// The least a painter does for the cards in view: each card's boxes and its six texts.
void barePaintedCards(benchmark::State &state)
{
    const QList<RoomModel> list = rooms();
    QImage image(s_viewport, QImage::Format_ARGB32_Premultiplied);
    // Six columns of 185 px take 1110 of the 1166 px. Each card is drawn 10 px smaller than its
    // cell, as 175 x 210.
    constexpr int width = 185, height = 220;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        int index = 0;
        for (const RoomModel &room : list) {
            // For example, index 7 lands at column 1, row 1, which is the point (185, 220).
            const QRect cell((index % 6) * width, (index / 6) * height, width - 10, height - 10);
            ++index;
            // Only the cards in view are painted. Rows start at 0, 220, 440 and 660, so only the
            // first three rows fit into 650 px: 18 cards.
            if (!cell.intersects(image.rect()))
                continue;
            painter.setPen(Qt::red);
            painter.setBrush(QColor(255, 0, 0, 8));
            painter.drawRoundedRect(cell, 10, 10);
            painter.drawRoundedRect(cell.adjusted(8, 8, -8, -150), 6, 6);
            painter.drawRoundedRect(cell.adjusted(8, 70, -8, -53), 6, 6);
            painter.drawRoundedRect(cell.adjusted(8, 167, -48, -8), 5, 5);
            int y = cell.top() + 20;
            for (const QString &text : {*room.number, QStringLiteral("Available"), *room.roomType->label,
                                        QStringLiteral("Floor: 1"), QStringLiteral("Dirty"),
                                        QStringLiteral("Last check performed")}) {
                painter.drawText(QPoint(cell.left() + 14, y), text);
                // A 24 px step puts the six lines from 20 to 140 px below the card's top.
                y += 24;
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(barePaintedCards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, so the widgets can show and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Pairs the shown grid with its hand-painted baseline under one title.
    bench::runWithRatios(argc, argv,
                         {{"200 room cards shown and painted vs painted by hand", "roomGridShown",
                           "barePaintedCards"}});
    return 0;
}
