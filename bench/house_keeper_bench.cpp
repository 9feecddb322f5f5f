// The housekeeping board builds every room card anew each time its room list changes (a status
// change, a synchronisation pull): the cost of one such rebuild for a large hotel, beside a bare
// grid of plain labelled frames with the same number of texts.

#include "data/models/room_model.h"
#include "ui/pages/house_keeper/house_keeper_page.h"
#include "ratio_reporter.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace quelmo;

constexpr int kRooms = 120;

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
        room.floor = 1 + i / 20;
        room.hkStatus = statuses[i % statuses.size()];
        room.roomType = type;
        list.append(room);
    }
    return list;
}

// One turn of the event loop, as the application has between two rebuilds: the layout requests
// are handled and the old cards deleted.
void dropDeleted()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void roomGridRebuild(benchmark::State &state)
{
    const QList<RoomModel> list = rooms();
    RoomGrid grid;
    grid.resize(1000, 800);
    for (auto _ : state) {
        grid.setRooms(list, false);
        dropDeleted();
    }
    state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(roomGridRebuild)->Unit(benchmark::kMillisecond);

void bareGridRebuild(benchmark::State &state)
{
    const QList<RoomModel> list = rooms();
    QWidget grid;
    grid.resize(1000, 800);
    auto *layout = new QGridLayout(&grid);
    QList<QFrame *> tiles;
    for (auto _ : state) {
        for (QFrame *tile : std::as_const(tiles))
            tile->deleteLater();
        tiles.clear();
        int index = 0;
        for (const RoomModel &room : list) {
            auto *tile = new QFrame;
            auto *column = new QVBoxLayout(tile);
            for (const QString &text : {*room.number, QStringLiteral("Available"), *room.roomType->label,
                                        QStringLiteral("Floor: 1"), QStringLiteral("Dirty"),
                                        QStringLiteral("Last check performed")})
                column->addWidget(new QLabel(text));
            layout->addWidget(tile, index / 6, index % 6);
            tiles.append(tile);
            ++index;
        }
        dropDeleted();
    }
    state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(bareGridRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("rebuild of 120 room cards vs plain frames", "roomGridRebuild", "bareGridRebuild");
    benchmark::Shutdown();
    return 0;
}
