// The planning timeline with 100 rooms and 2,000 reservations in one month: building the rows
// and tiles from the list, and painting the visible part (the first rows, and rows half-way down
// scrolled to the month's middle), beside a bare painter that draws only the visible tiles' boxes
// and names on the same image.

#include "data/models/reservation_model.h"
#include "ui/pages/planning/planning_timeline.h"
#include "ratio_reporter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace quelmo;

namespace {

constexpr int rooms = 100;
constexpr int reservationsCount = 2000;
const QSize viewportSize(1166, 650);

// Builds 2,000 reservations over 100 rooms, 20 per room. For reservation i, the room is i % 100
// and the slot is i / 100. The check-in is December 1 + (slot × 3) % 31 at noon, and the stay
// lasts 1 + i % 4 nights. Example: i = 205 gives room 5 and slot 2, so the guest checks in
// December 7, checks out December 9, and the status is partial. Slots 11 to 19 wrap back to days 3
// to 27, where they overlap earlier stays of the same room.
QList<ReservationModel> monthOfReservations()
{
    QList<ReservationModel> list;
    list.reserve(reservationsCount);
    const PaymentStatus statuses[] = {PaymentStatus::pending, PaymentStatus::partial, PaymentStatus::paid,
                                      PaymentStatus::refunded};
    for (int i = 0; i < reservationsCount; ++i) {
        const int room = i % rooms;
        const int slot = i / rooms; // 20 stays per room, some overlapping their neighbours
        // The modulo keeps the day between 1 and 31, which is always a valid December date.
        const QDateTime checkIn(QDate(2026, 12, 1 + (slot * 3) % 31), QTime(12, 0));
        ReservationModel r;
        r.id = QStringLiteral("res-%1").arg(i);
        r.roomId = QStringLiteral("room-%1").arg(room);
        // Ten rooms share each floor: rooms 0 to 9 are on floor 0, and so on.
        r.room = RoomModel{.id = r.roomId, .number = QString::number(100 + room), .floor = room / 10};
        r.room->roomType = RoomTypeModel{.label = QStringLiteral("Double supérieure")};
        r.checkIn = checkIn;
        r.checkOut = checkIn.addDays(1 + i % 4);
        r.paymentStatus = statuses[i % 4];
        r.client = ClientModel{.name = QStringLiteral("Client numéro %1 de la réservation").arg(i)};
        list.append(r);
    }
    return list;
}

// Every benchmark shares this one widget. It is built on the first call, never deleted, and keeps
// its scroll positions between benchmarks. Each painting benchmark therefore sets both scroll bars
// itself.
PlanningTimeline &timeline()
{
    static PlanningTimeline *widget = [] {
        auto *t = new PlanningTimeline;
        t->resize(viewportSize);
        t->setMonth(QDate(2026, 12, 1));
        t->setReservations(monthOfReservations());
        return t;
    }();
    return *widget;
}

// The list is built before the loop, so only setReservations is timed. The widget already holds an
// equal list from timeline(), so each iteration replaces the same data.
void layoutMonth(benchmark::State &state)
{
    const QList<ReservationModel> list = monthOfReservations();
    PlanningTimeline &t = timeline();
    for (auto _ : state) {
        t.setReservations(list);
        // Reading the row count keeps the layout work from being optimised away.
        benchmark::DoNotOptimize(t.rows().size());
    }
}
BENCHMARK(layoutMonth)->Unit(benchmark::kMillisecond);

// Scrolling and allocating the image happen before the timed loop. Each iteration renders only the
// viewport into the same offscreen image.
void paintAt(benchmark::State &state, int hScroll, int vScroll)
{
    PlanningTimeline &t = timeline();
    t.horizontalScrollBar()->setValue(hScroll);
    t.verticalScrollBar()->setValue(vScroll);
    QImage image(t.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        t.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void paintFirstRows(benchmark::State &state)
{
    paintAt(state, 0, 0);
}
BENCHMARK(paintFirstRows)->Unit(benchmark::kMillisecond);

void paintScrolledMiddle(benchmark::State &state)
{
    PlanningTimeline &t = timeline();
    // Half of each scroll bar's maximum puts the view in the middle of both the month and the room
    // list. For example, a maximum of 2,000 becomes a value of 1,000.
    paintAt(state, t.horizontalScrollBar()->maximum() / 2, t.verticalScrollBar()->maximum() / 2);
}
BENCHMARK(paintScrolledMiddle)->Unit(benchmark::kMillisecond);

// The least a painter does for the same view: the visible tiles' boxes and elided names.
void barePaint(benchmark::State &state)
{
    PlanningTimeline &t = timeline();
    t.horizontalScrollBar()->setValue(0);
    t.verticalScrollBar()->setValue(0);
    QList<std::pair<QRect, QString>> tiles;
    const QRect view(QPoint(0, 0), t.viewport()->size());
    for (int index : t.tiledReservations()) {
        const QRect rect = t.tileRect(index);
        if (rect.intersects(view))
            tiles.append({rect, *t.reservations()[index].client->name});
    }
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new painter is made each iteration and ends when the iteration ends, so its setup is
        // part of the measured time.
        QPainter painter(&image);
        painter.fillRect(view, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(painter.font());
        for (const auto &[rect, name] : tiles) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x25, 0x8B, 0xFA));
            painter.drawRoundedRect(rect, 5, 5);
            painter.setPen(Qt::white);
            // The text rectangle is inset by 8 px on each side. The elide width of rect.width() −
            // 16 therefore matches the space the text really has.
            painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(name, Qt::ElideRight, rect.width() - 16));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(barePaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The ratio line is printed only when both paintFirstRows and barePaint ran.
    bench::runWithRatios(argc, argv,
                         {{"painting the first rows of the month", "paintFirstRows", "barePaint"}});
    return 0;
}
