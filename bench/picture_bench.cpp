// Memory of the inventory page whose 30 rooms each have a 4000 x 3000 photo, shown on its 110 px
// tiles: the page is built over a real database, shown and painted, and the process's peak
// resident memory over its start is reported, with the pixels its pictures hold. Beside it, the
// bare cost of decoding one such photo at its own size, as every tile once did.
//
// Peak resident memory is read from /proc/self/status and reset through /proc/self/clear_refs
// (Linux); elsewhere the memory counters read 0 and only the decoded pixels are counted.

#include "data/database/app_database.h"
#include "data/database/table_access.h"
#include "data/database/tables.h"
#include "data/local_storage/storage_service.h"
#include "ui/pages/inventory/inventory_page.h"
#include "ui/pages/inventory/room_card.h"
#include "state/providers/app_container.h"
#include "state/providers/hotel_provider.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/widgets/picture_loader.h"
#include "bench_support.h"
#include "ratio_reporter.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace quelmo;

constexpr int kRooms = 30;
constexpr QSize kPhoto(4000, 3000);

using namespace quelmo::bench;

// A photo-like picture: smooth colours with fine grain, which compresses as a phone photo does.
QByteArray photoJpeg()
{
    QImage image(kPhoto, QImage::Format_RGB888);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            line[3 * x] = uchar(std::clamp(x * 255 / kPhoto.width() + grain, 0, 255));
            line[3 * x + 1] = uchar(std::clamp(y * 255 / kPhoto.height() + grain, 0, 255));
            line[3 * x + 2] = uchar(std::clamp(128 + ((x / 40 + y / 40) % 2) * 60 + grain, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The database in a fresh folder: one hotel, one room type, the rooms and their photos.
class Hotel
{
public:
    explicit Hotel(const QByteArray &photo)
    {
        openFreshStorage(m_dir);
        await(db().run([photo](sql::Connection &c) {
            const QString type = insertBenchHotel(c).roomType;
            for (int i = 0; i < kRooms; ++i) {
                const QString room = insertBenchRoom(c, type, i);
                insert(c, RoomImagesCompanion{.image = Value(std::optional<QByteArray>(photo)),
                                              .roomId = Value(room)});
            }
            return 0;
        }));
    }

private:
    QTemporaryDir m_dir;
};

void inventoryPageWith30Photos(benchmark::State &state)
{
    const QByteArray photo = photoJpeg();
    const Hotel hotel(photo);
    double peakOver = 0;
    double pixelBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const AppContainerScope scope;
        appContainer().set(hotelIdProvider, std::optional<QString>(QStringLiteral("h1")));
        QCoreApplication::processEvents();
        const double before = residentMiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        {
            QWidget window;
            window.resize(1366, 3000); // every card on screen at once
            auto *layout = new QVBoxLayout(&window);
            auto *page = new InventoryPage;
            layout->addWidget(page);
            window.show();
            const bool shown = spinUntil([page] {
                if (page->cardCount() != kRooms)
                    return false;
                for (int i = 0; i < kRooms; ++i)
                    if (const std::optional<RoomCard> card = page->card(i); !card || !card->hasPicture())
                        return false;
                return true;
            });
            if (!shown)
                state.SkipWithError("the pictures did not show");
            benchmark::DoNotOptimize(window.grab()); // every card painted
            // The pixels the page keeps for its cards' pictures.
            pixelBytes = 0;
            const auto *pictures = page->findChild<const RoomPictures *>();
            for (int i = 0; pictures && i < kRooms; ++i) {
                const QPixmap shown = pictures->picture(page->card(i)->room().id.value_or(QString()));
                pixelBytes += double(shown.width()) * shown.height() * shown.depth() / 8;
            }
            peakOver = residentMiB("VmHWM") - before;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["peak_over_start_MiB"] = peakOver;
    state.counters["decoded_pixels_MiB"] = pixelBytes / (1024.0 * 1024.0);
    state.counters["photo_file_MiB"] = double(photo.size()) / (1024.0 * 1024.0);
}
BENCHMARK(inventoryPageWith30Photos)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bare cost of what every tile did before: one photo decoded at its own size.
void oneFullSizeDecode(benchmark::State &state)
{
    const QByteArray photo = photoJpeg();
    double bytes = 0;
    for (auto _ : state) {
        const QImage image = QImage::fromData(photo);
        bytes = double(image.sizeInBytes());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["decoded_pixels_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["times_30_MiB"] = kRooms * bytes / (1024.0 * 1024.0);
}
BENCHMARK(oneFullSizeDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same photo decoded at a 110 px tile's size through the picture loader.
void oneTileSizeDecode(benchmark::State &state)
{
    const QByteArray photo = photoJpeg();
    double bytes = 0;
    for (auto _ : state) {
        const QImage image = widgets::loadPicture(photo, QSize(110, 110), widgets::PictureFit::cover);
        bytes = double(image.sizeInBytes());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["decoded_pixels_KiB"] = bytes / 1024.0;
}
BENCHMARK(oneTileSizeDecode)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::runWithRatios(argc, argv,
                         {{"one photo decoded full size vs at tile size", "oneFullSizeDecode",
                           "oneTileSizeDecode"}});
    return 0;
}
