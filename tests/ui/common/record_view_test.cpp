#include "ui/common/record_table.h"
#include "ui/common/records_model.h"
#include "ui/common/row_renderers.h"
#include "platform/widgets/scroll_bar_option.h"
#include "support/async_test.h"

#include <QBackingStore>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QMutex>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <numeric>

using namespace quelmo;

namespace {

// Rows that arrive a page at a time, as a watched list's do, counting the indexes the view asks
// of them: a view that lays every row out makes one for each row of the list.
class ArrivingRows final : public RecordsModel
{
public:
    int pagesHeld() const override { return 1; }
    RowCells cells(int) const override { return {}; }
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override
    {
        ++indexes;
        return RecordsModel::index(row, column, parent);
    }

    void start() { resetRows(pageRows, false); }
    void arrive() { pageArrived(rowCount(), pageRows); }

    mutable int indexes = 0;

protected:
    void readPage(qint64) const override {}
};

struct ArrivingList
{
    ArrivingList()
    {
        rows.start();
        view->setModel(&rows);
        view->resize(600, 400);
        view->show();
        for (int page = 1; page < 40; ++page)
            rows.arrive();
        test::drainEvents();
    }

    ArrivingRows rows;
    std::unique_ptr<RecordView> view = std::make_unique<RecordView>(RowStyle{});
};

// A page that arrives is put under the rows known: no reset and no new layout of the list, the
// scroll where it was, and only rows that show are asked for, however long the list.
TEST(RecordView, aPageThatArrivesIsAppendedWithoutLayingTheListOutAgain)
{
    ArrivingList list;
    QScrollBar *bar = list.view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    test::drainEvents();
    const int scrolled = bar->value();
    QSignalSpy resets(&list.rows, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&list.rows, &QAbstractItemModel::layoutChanged);
    list.rows.indexes = 0;

    list.rows.arrive();
    test::drainEvents();
    list.view->viewport()->grab();

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_LT(list.rows.indexes, int(2 * pageRows)) << "of " << list.rows.rowCount() << " rows";
}

// A record that tells on which thread it was freed.
struct Freed
{
    QMutex mutex;
    QList<QThread *> threads;
};

struct Probe
{
    std::shared_ptr<int> token;
};

Probe probe(const std::shared_ptr<Freed> &freed)
{
    return Probe{std::shared_ptr<int>(new int(0), [freed](int *value) {
        QMutexLocker locker(&freed->mutex);
        freed->threads.append(QThread::currentThread());
        delete value;
    })};
}

// The pages a list lets go as it is scrolled on are freed away from the GUI thread, which then
// only paints.
TEST(RecordView, thePagesLetGoAreFreedAwayFromTheGuiThread)
{
    auto freed = std::make_shared<Freed>();
    RecordRows<Probe> rows([](const Probe &) { return RowCells{Cell::text({.text = QStringLiteral("row")})}; });
    Paged<Probe> look;
    for (int i = 0; i < pageRows; ++i)
        look.head.rows.append(probe(freed));
    look.complete = false;
    look.revision = Paged<Probe>::nextRevision();
    look.reader = std::make_shared<const Paged<Probe>::Reader>(
        [freed](PageStart start, qint64 limit) -> QCoro::Task<Page<Probe>> {
            Page<Probe> page;
            for (qint64 i = 0; i < limit; ++i)
                page.rows.append(probe(freed));
            page.lastKey = {start.offset + limit};
            co_return page;
        });
    rows.show(state::AsyncValue<Paged<Probe>>::data(look));
    for (int pages = 2; pages <= RecordsModel::keptPages + 3; ++pages) {
        rows.cells(rows.rowCount() - 1);
        ASSERT_TRUE(test::spinUntil([&] { return rows.rowCount() == pages * pageRows; })) << rows.rowCount();
    }
    EXPECT_LE(rows.pagesHeld(), RecordsModel::keptPages);
    ASSERT_TRUE(test::spinUntil([&] {
        QMutexLocker locker(&freed->mutex);
        return freed->threads.size() >= 3 * pageRows;
    }));
    QMutexLocker locker(&freed->mutex);
    EXPECT_FALSE(freed->threads.contains(QThread::currentThread()));
}

// Rows of one height stand on a grid of that height, the last page's as the first's.
TEST(RecordView, rowsArePlacedByTheirIndexTimesTheirHeight)
{
    ArrivingList list;
    RecordView *view = list.view.get();
    const int height = view->rowStyle().height;
    const int rows = list.rows.rowCount();
    QScrollBar *bar = view->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), rows * height - view->viewport()->height());
    for (int row : {0, 49, 50, rows / 2, rows - 1}) {
        view->scrollTo(list.rows.index(row));
        test::drainEvents();
        const QRect rect = view->visualRect(list.rows.index(row));
        EXPECT_EQ(rect, QRect(0, row * height - bar->value(), view->viewport()->width(), height)) << row;
        EXPECT_TRUE(view->viewport()->rect().contains(rect)) << row;
        EXPECT_EQ(view->indexAt(rect.center()).row(), row);
    }
}

// What the viewport repaints: the regions of the paint events it gets.
class PaintedRegions final : public QObject
{
public:
    explicit PaintedRegions(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion painted;
};

// A scroll moves the pixels already painted and paints only the strip it uncovers; a page that
// arrives below the rows that show repaints none of them.
TEST(RecordView, aScrollPaintsOnlyTheRowsItUncovers)
{
    ArrivingList list;
    RecordView *view = list.view.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // The pointer away from the rows: the row under it would repaint as they move.
    QCursor::setPos(view->mapToGlobal(QPoint(view->width() + 100, view->height() + 100)));
    view->viewport()->repaint();
    const int height = view->rowStyle().height;
    const int width = view->viewport()->width();
    QScrollBar *bar = view->verticalScrollBar();
    PaintedRegions regions(view->viewport());

    for (int dy : {height, 3 * height, -height / 2}) {
        regions.painted = {};
        const int before = bar->value();
        bar->setValue(before + dy);
        test::drainEvents();
        const QRect strip = dy > 0 ? QRect(0, view->viewport()->height() - dy, width, dy)
                                   : QRect(0, 0, width, -dy);
        EXPECT_EQ(regions.painted, QRegion(strip)) << dy;
    }

    regions.painted = {};
    list.rows.arrive();
    test::drainEvents();
    EXPECT_TRUE(regions.painted.isEmpty()) << regions.painted.boundingRect().height();

    // The pointer going from one row to the next repaints those two rows.
    const int top = height - bar->value() % height;
    QTest::mouseMove(view->viewport(), QPoint(10, top + height / 2));
    test::drainEvents();
    regions.painted = {};
    QTest::mouseMove(view->viewport(), QPoint(10, top + height + height / 2));
    test::drainEvents();
    EXPECT_EQ(regions.painted, QRegion(QRect(0, top, width, 2 * height)));
}

// A list on a page that is left lets go of the picture of what lies under its rows, and shows as
// it was when the page is returned to: the same rows over the same backdrop.
TEST(RecordView, aHiddenListHoldsNoBackdropAndShowsAsItWasAgain)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(20, 120, 140));
    page.setPalette(palette);
    ArrivingRows rows;
    rows.start();
    auto *view = new RecordView(RowStyle{}, &page);
    view->setModel(&rows);
    view->setGeometry(10, 10, 400, 300);
    page.resize(420, 320);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QImage before = page.grab().toImage();
    EXPECT_TRUE(view->holdsBackdrop());

    page.hide();
    test::drainEvents();
    EXPECT_FALSE(view->holdsBackdrop());

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.grab().toImage(), before);
    EXPECT_TRUE(view->holdsBackdrop());
}

// What the window shows in `rect` of `widget`: its backing store's pixels, as the last repaints
// left them.
QImage shownPixels(QWidget *widget, const QRect &rect)
{
    QPaintDevice *device = widget->window()->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return {};
    const QRect inWindow(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
    return static_cast<QImage *>(device)->copy(inWindow);
}

// Has `parent` paint a plain colour, or a gradient down its `height`, under its children.
void paintUnder(QWidget &parent, bool plain, int height)
{
    QPalette palette = parent.palette();
    if (plain) {
        palette.setColor(QPalette::Window, QColor(240, 236, 228));
    } else {
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, QColor(250, 250, 255));
        gradient.setColorAt(1, QColor(180, 200, 230));
        palette.setBrush(QPalette::Window, gradient);
    }
    parent.setPalette(palette);
}

// Whether every pixel of `widget` painted alone on a clear picture is opaque: what lies under it
// then never shows.
bool paintsOpaque(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// A move of the slider repaints the bar where the slider was and where it is, not its whole
// groove, and the bar then looks as it does painted whole. A bar that paints each of its pixels
// opaque (the style's groove) has none of its parents painted under it.
TEST(RecordView, aScrollRepaintsOnlyTheSliderPartOfTheBar)
{
    ArrivingList list;
    RecordView *view = list.view.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum() / 3);
    test::drainEvents();
    PaintedRegions regions(bar);
    const bool opaque = paintsOpaque(bar);
    PaintedRegions container(bar->parentWidget());
    PaintedRegions frame(view);
    const QRect inContainer = bar->geometry();
    const QRect inFrame(bar->mapTo(view, QPoint()), bar->size());

    for (int step : {view->rowStyle().height, bar->pageStep(), bar->maximum() / 4, -bar->pageStep()}) {
        regions.painted = {};
        container.painted = {};
        frame.painted = {};
        bar->setValue(bar->value() + step);
        test::drainEvents();
        EXPECT_FALSE(regions.painted.isEmpty()) << step;
        if (opaque) {
            EXPECT_FALSE(container.painted.intersects(inContainer)) << step;
            EXPECT_FALSE(frame.painted.intersects(inFrame)) << step;
        }
        EXPECT_LT(regions.painted.boundingRect().height(), bar->height() / 2) << step;
        const QImage shown = shownPixels(bar, bar->rect());
        ASSERT_FALSE(shown.isNull());
        bar->repaint();
        EXPECT_EQ(shown, shownPixels(bar, bar->rect())) << step;
    }

    // A page read in lengthens the range: the slider shortens and moves up, the groove stays.
    regions.painted = {};
    const int maximum = bar->maximum();
    list.rows.arrive();
    test::drainEvents();
    ASSERT_GT(bar->maximum(), maximum);
    EXPECT_FALSE(regions.painted.isEmpty());
    EXPECT_LT(regions.painted.boundingRect().height(), bar->height() / 2);
    const QImage shown = shownPixels(bar, bar->rect());
    ASSERT_FALSE(shown.isNull());
    bar->repaint();
    EXPECT_EQ(shown, shownPixels(bar, bar->rect()));
}


// The rows stand on what their parents paint under them, a plain colour or not, as it shows with
// the list away.
TEST(RecordView, rowsStandOnWhatTheirParentsPaint)
{
    for (const bool plain : {true, false}) {
        QWidget parent;
        paintUnder(parent, plain, 300);
        parent.resize(600, 300);
        ArrivingRows rows;
        rows.start();
        RecordView view(RowStyle{}, &parent);
        view.setModel(&rows);
        view.setGeometry(20, 20, 560, 260);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        test::drainEvents();
        view.viewport()->repaint();
        const QRect port(view.viewport()->mapTo(&parent, QPoint()), view.viewport()->size());
        const QImage shown = shownPixels(&parent, port);
        ASSERT_FALSE(shown.isNull());
        view.hide();
        const QImage under = parent.grab(port).toImage().convertToFormat(shown.format());
        // The rows of this model are empty: only the separators are drawn over the backdrop.
        const int height = view.rowStyle().height;
        const auto line = [](const QImage &image, int y) {
            return QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), image.bytesPerLine());
        };
        for (int y = 0; y < port.height(); ++y) {
            if (y % height != height - 1) {
                ASSERT_EQ(line(shown, y), line(under, y)) << (plain ? "plain" : "gradient") << ", line " << y;
            }
        }
    }
}

// A row that a render thread has taken and does not finish (a thread with no core to paint it on)
// does not keep the batch waiting: the calling thread paints it in place, the batch ends with every
// row painted once, and what the render thread makes of that row afterwards is dropped.
TEST(RowRenderersTest, aRowARenderThreadHoldsIsPaintedInPlaceAndTheBatchDoesNotWaitForIt)
{
    RowRenderers *renderers = RowRenderers::shared();
    ASSERT_NE(renderers, nullptr);
    constexpr int count = 16;
    // What the render threads' painting reads, theirs as long as they hold the batch.
    struct Probe
    {
        QSemaphore held, letGo;
        std::atomic<int> heldRow{-1};
    };
    auto probe = std::make_shared<Probe>();
    auto apart = [probe](int i, QImage &image) {
        int none = -1;
        if (probe->heldRow.compare_exchange_strong(none, i)) {
            probe->held.release();
            probe->letGo.acquire();
        }
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(QColor(i, 0, 0));
    };
    // Row 0 is made ready first, and the next waits until a render thread holds a row.
    const auto prepare = [&](int i) {
        if (i == 1) {
            ASSERT_TRUE(probe->held.tryAcquire(1, 10000)) << "no render thread took a row";
        }
    };
    std::vector<int> inPlace(count, 0), placed(count, 0);
    const int apartCount = renderers->run(
        count, prepare, [&](int i) { ++inPlace[size_t(i)]; }, std::move(apart),
        [&](int i, const QImage &image) {
            ++placed[size_t(i)];
            EXPECT_EQ(image.pixelColor(0, 0).red(), i);
        });
    ASSERT_EQ(probe->heldRow.load(), 0);
    EXPECT_EQ(inPlace[0], 1) << "the held row is painted in place";
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(inPlace[size_t(i)] + placed[size_t(i)], 1) << "row " << i;
    EXPECT_EQ(apartCount, std::count(placed.cbegin(), placed.cend(), 1));

    // The held row's thread ends it late and lets the batch go; its image goes nowhere, and the
    // next batch runs whole.
    probe->letGo.release();
    for (int wait = 0; probe.use_count() > 1 && wait < 10000; ++wait)
        QThread::msleep(1);
    EXPECT_EQ(probe.use_count(), 1) << "a render thread still holds the batch";
    EXPECT_EQ(placed[0], 0);
    std::vector<int> again(count, 0);
    renderers->run(
        count, [](int) {}, [&](int i) { ++again[size_t(i)]; },
        [](int, QImage &image) { image = QImage(1, 1, QImage::Format_ARGB32); },
        [&](int i, const QImage &) { ++again[size_t(i)]; });
    EXPECT_EQ(std::count(again.cbegin(), again.cend(), 1), count);
}

// With the style's bar, which paints each of its pixels, a scroll paints the bar alone, none of
// the widgets under it (the list's frame, the bar's container, the window), on a plain colour and
// on a gradient; and the bar shows what it shows painted over them.
TEST(RecordView, aScrollPaintsTheBarAloneAndItShowsWhatItShowsOverItsParents)
{
    for (const bool plain : {true, false}) {
        ArrivingList list;
        RecordView *view = list.view.get();
        paintUnder(*view, plain, view->height());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QScrollBar *bar = view->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // The pointer away from the list: the frame and the bar under it would change their look.
        QCursor::setPos(view->mapToGlobal(QPoint(view->width() + 100, view->height() + 100)));
        // The first scroll after the list shows paints the list whole once.
        bar->setValue(bar->value() + bar->pageStep());
        test::drainEvents();
        PaintedRegions frame(view), container(bar->parentWidget());
        for (int step : {view->rowStyle().height, bar->pageStep(), bar->maximum() / 4}) {
            bar->setValue(bar->value() + step);
            test::drainEvents();
        }
        EXPECT_TRUE(frame.painted.isEmpty()) << (plain ? "plain" : "gradient");
        EXPECT_TRUE(container.painted.isEmpty()) << (plain ? "plain" : "gradient");

        const QImage shown = shownPixels(bar, bar->rect());
        ASSERT_FALSE(shown.isNull());
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
        view->repaint();
        EXPECT_EQ(shown, shownPixels(bar, bar->rect())) << (plain ? "plain" : "gradient");
    }
}

// A Fusion style that notes the parts of each scroll bar it is asked to paint. One of another
// `look` paints the groove above the slider in a colour of its own, as a style that fills the
// groove up to the slider does, or shades the slider by the value: its groove is not the same
// wherever the slider is, or the bar shows the value otherwise than by the slider's place.
class BarPartsStyle final : public QProxyStyle
{
public:
    enum class Look { plain, filledGroove, shadedByValue };

    explicit BarPartsStyle(Look look)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_look(look)
    {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar)
            return;
        painted.append(option->subControls);
        const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (m_look == Look::filledGroove && option->subControls & SC_ScrollBarGroove) {
            const QRect groove = subControlRect(control, option, SC_ScrollBarGroove, widget);
            painter->fillRect(QRect(groove.topLeft(), QPoint(groove.right(), slider.top() - 1)),
                              QColor(40, 120, 200));
        }
        if (m_look == Look::shadedByValue && option->subControls & SC_ScrollBarSlider) {
            const int value = static_cast<const QStyleOptionSlider *>(option)->sliderValue;
            painter->fillRect(slider.adjusted(3, 3, -3, -3), QColor(value % 256, 80, 80));
        }
    }

    mutable QList<SubControls> painted;

private:
    Look m_look;
};

// The option QScrollBar gives its style, with `active` under the pointer or pressed (`sunken`).
QStyleOptionSlider barOption(const QScrollBar *bar, QStyle::SubControls active = QStyle::SC_None, bool sunken = false)
{
    QStyleOptionSlider option = widgets::scrollBarOption(bar);
    if (sunken)
        option.state |= QStyle::State_Sunken;
    option.activeSubControls = active;
    return option;
}

// What the style paints of `bar` whole on a clear picture, as QScrollBar has it painted.
QImage wholeBar(const QScrollBar *bar, QStyle::SubControls active, bool sunken)
{
    const QStyleOptionSlider option = barOption(bar, active, sunken);
    const qreal ratio = bar->devicePixelRatioF();
    QImage image(bar->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(bar->font());
    painter.setPen(bar->palette().color(bar->foregroundRole()));
    bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
    return image;
}

// The bar shows, byte for byte, what the style's whole paint shows: at either end of the range and
// between, at two sizes, before and after a change of its colours, with the pointer away, over the
// slider or an arrow, and pressing either. With the pointer away the style paints the slider, the
// pages and the arrows over the groove kept from before, once for each place of the slider, and a
// paint while the slider stays there copies that; a style whose groove follows the slider, or that
// shows the value otherwise than by the slider's place, has the bar painted whole.
TEST(RecordView, theBarShowsTheStylesWholePaintAndRepaintsOnlyTheSliderOverWhatItKept)
{
    enum class Pointer { away, overSlider, overArrow, pressingSlider, pressingArrow };
    const QStyle::SubControls moving =
        QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage;
    const QStyle::SubControls arrows = QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;
    using Look = BarPartsStyle::Look;
    for (const Look look : {Look::plain, Look::filledGroove, Look::shadedByValue}) {
        BarPartsStyle style(look);
        ArrivingList list;
        RecordView *view = list.view.get();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        QScrollBar *bar = view->verticalScrollBar();
        bar->setStyle(&style);
        for (const QSize size : {QSize(600, 400), QSize(300, 180)}) {
            view->resize(size);
            test::drainEvents();
            ASSERT_TRUE(bar->isVisible());
            for (const bool recoloured : {false, true}) {
                if (recoloured) {
                    QPalette palette = bar->palette();
                    palette.setColor(QPalette::Button, QColor(200, 170, 120));
                    bar->setPalette(palette);
                }
                const int range = bar->maximum() - bar->minimum();
                for (const int value : {bar->minimum(), bar->minimum() + 1, range / 3, range / 2,
                                        bar->maximum() - 1, bar->maximum()}) {
                    for (const Pointer pointer : {Pointer::away, Pointer::overSlider, Pointer::overArrow,
                                                  Pointer::pressingSlider, Pointer::pressingArrow}) {
                        bar->setValue(value);
                        test::drainEvents();
                        const QStyleOptionSlider option = barOption(bar);
                        const QStyle::SubControl part =
                            pointer == Pointer::overSlider || pointer == Pointer::pressingSlider
                                ? QStyle::SC_ScrollBarSlider
                                : QStyle::SC_ScrollBarAddLine;
                        const QPoint at =
                            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
                        QStyle::SubControls active = QStyle::SC_None;
                        const bool pressing = pointer == Pointer::pressingSlider || pointer == Pointer::pressingArrow;
                        if (pointer == Pointer::overSlider || pointer == Pointer::overArrow) {
                            QHoverEvent enter(QEvent::HoverEnter, at, bar->mapToGlobal(at), QPointF(-1, -1));
                            QCoreApplication::sendEvent(bar, &enter);
                            active = part;
                        } else if (pressing) {
                            QTest::mousePress(bar, Qt::LeftButton, {}, at);
                            active = part;
                        }
                        bar->grab(); // the first paint keeps what it keeps
                        style.painted.clear();
                        const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                        const QList<QStyle::SubControls> painted = style.painted;
                        const QImage whole = wholeBar(bar, active, pressing);
                        const std::string what = "look " + std::to_string(int(look)) + ", " +
                                                 std::to_string(size.height()) + (recoloured ? ", recoloured" : "") +
                                                 ", value " + std::to_string(bar->value()) + ", pointer " +
                                                 std::to_string(int(pointer));
                        EXPECT_TRUE(shown == whole) << what;
                        const bool kept = look == Look::plain && pointer == Pointer::away;
                        EXPECT_EQ(painted, kept ? QList<QStyle::SubControls>{} : QList<QStyle::SubControls>{QStyle::SC_All})
                            << what;
                        // The slider moved on: the style paints it, the pages and the arrows over the
                        // kept groove once, and a repaint of its place alone, as a scroll has, copies
                        // what that paint showed.
                        if (kept && (value == range / 3 || value == range / 2)) {
                            style.painted.clear();
                            bar->setValue(value + range / 10);
                            test::drainEvents();
                            EXPECT_EQ(style.painted, QList<QStyle::SubControls>{moving | arrows}) << what;
                            const QImage moved = wholeBar(bar, QStyle::SC_None, false);
                            const QStyleOptionSlider movedOption = barOption(bar);
                            const QRect place = bar->style()
                                                    ->subControlRect(QStyle::CC_ScrollBar, &movedOption,
                                                                     QStyle::SC_ScrollBarSlider, bar)
                                                    .adjusted(0, -3, 0, 3);
                            style.painted.clear();
                            bar->repaint(place);
                            EXPECT_TRUE(style.painted.isEmpty()) << what;
                            EXPECT_TRUE(shownPixels(bar, bar->rect()).convertToFormat(moved.format()) == moved)
                                << what;
                        }
                        if (pointer == Pointer::overSlider || pointer == Pointer::overArrow) {
                            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), at);
                            QCoreApplication::sendEvent(bar, &leave);
                        } else if (pressing) {
                            QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
                        }
                    }
                }
            }
        }
        // At the end of the range and a step before it in turn, as at the end of a list that reads
        // its rows in as it is scrolled, the bar is copied each time.
        if (look == Look::plain) {
            for (const int value : {bar->maximum(), bar->maximum() - 1}) {
                bar->setValue(value);
                test::drainEvents();
            }
            style.painted.clear();
            for (const int value : {bar->maximum(), bar->maximum() - 1, bar->maximum()}) {
                bar->setValue(value);
                test::drainEvents();
            }
            EXPECT_TRUE(style.painted.isEmpty()) << style.painted.size();
        }
        bar->setStyle(nullptr);
    }
}

// Shows `view` over `rows` in a window of its own, painted once.
bool shownOver(RecordView &view, RecordsModel &rows)
{
    view.setModel(&rows);
    view.resize(600, 400);
    view.show();
    const bool exposed = QTest::qWaitForWindowExposed(&view);
    test::drainEvents();
    return exposed;
}

// Where a cells function ran.
struct CellsMade
{
    QMutex mutex;
    QSet<QThread *> threads;
};

// A row's cells are made by the thread that paints the row when its list's cells function may run
// on any thread (the GUI thread only holds the rows' records then), and on the GUI thread alone
// when it may not.
TEST(RecordView, aRowsCellsAreMadeByTheThreadThatPaintsItWhereTheListAllows)
{
    ASSERT_NE(RowRenderers::shared(), nullptr);
    for (const auto where : {RecordsModel::CellsThread::gui, RecordsModel::CellsThread::any}) {
        const bool anywhere = where == RecordsModel::CellsThread::any;
        auto made = std::make_shared<CellsMade>();
        RecordRows<int> rows(
            [made](const int &number) {
                QMutexLocker locker(&made->mutex);
                made->threads.insert(QThread::currentThread());
                return RowCells{Cell::text({.text = QString::number(number)})};
            },
            where);
        QList<int> numbers(200);
        std::iota(numbers.begin(), numbers.end(), 0);
        rows.show(state::AsyncValue<Paged<int>>::data(Paged<int>::whole(numbers)));
        RecordView view{RowStyle{}};
        ASSERT_TRUE(shownOver(view, rows));
        made->threads.clear();

        RowRenderers::shared()->leaveRowsToRenderThreadsForTesting(true);
        view.viewport()->repaint();
        RowRenderers::shared()->leaveRowsToRenderThreadsForTesting(false);
        EXPECT_GT(view.rowsPaintedApart(), 2) << (anywhere ? "any" : "gui");
        QMutexLocker locker(&made->mutex);
        EXPECT_FALSE(made->threads.isEmpty());
        EXPECT_EQ(made->threads.contains(QThread::currentThread()), !anywhere) << (anywhere ? "any" : "gui");
    }
}

// A record that tells when it is freed, and where.
struct Numbered
{
    int number = 0;
    std::shared_ptr<int> token;
};

// A render thread that paints its row late (its image then goes unused, the GUI thread having
// painted the row in place) makes the row's cells from the records as they were at the paint,
// though the model has received another list and been destroyed meanwhile: the records it reads
// stand until it is done, and are freed then, away from the GUI thread.
TEST(RecordView, aLateRenderThreadMakesItsRowFromTheRecordsOfThePaint)
{
    ASSERT_NE(RowRenderers::shared(), nullptr);
    constexpr int count = 200;
    struct Late
    {
        QThread *gui = QThread::currentThread();
        std::atomic<bool> armed{false}, waited{false};
        QSemaphore held, letGo;
        std::atomic<int> heldRow{-1};
        std::atomic<bool> readWhole{false};
        std::atomic<bool> done{false};
        std::array<std::atomic<bool>, count> freed{};
        Freed freedOn;
    };
    auto late = std::make_shared<Late>();
    const auto cellsOf = [late](const Numbered &record) {
        if (late->armed.load() && QThread::currentThread() != late->gui) {
            int none = -1;
            if (late->heldRow.compare_exchange_strong(none, record.number)) {
                late->held.release();
                late->letGo.acquire();
                // The record is the one held, not yet freed.
                late->readWhole = record.token && !late->freed[size_t(late->heldRow.load())].load() &&
                                  record.number == late->heldRow.load();
                late->done = true;
            }
        } else if (late->armed.load() && !late->waited.exchange(true)) {
            // The GUI thread paints its first row once a render thread holds one.
            if (late->held.tryAcquire(1, 10000))
                late->held.release();
        }
        return RowCells{Cell::text({.text = QString::number(record.number)})};
    };
    auto rows = std::make_unique<RecordRows<Numbered>>(cellsOf, RecordsModel::CellsThread::any);
    QList<Numbered> records;
    for (int i = 0; i < count; ++i)
        records.append(Numbered{i, std::shared_ptr<int>(new int(i), [late](int *value) {
                                    late->freed[size_t(*value)] = true;
                                    QMutexLocker locker(&late->freedOn.mutex);
                                    late->freedOn.threads.append(QThread::currentThread());
                                    delete value;
                                })});
    rows->show(state::AsyncValue<Paged<Numbered>>::data(Paged<Numbered>::whole(std::exchange(records, {}))));
    auto view = std::make_unique<RecordView>(RowStyle{});
    ASSERT_TRUE(shownOver(*view, *rows));

    late->armed = true;
    view->viewport()->repaint();
    ASSERT_GE(late->heldRow.load(), 0) << "no render thread took a row";
    EXPECT_FALSE(late->done.load());
    // Another list, then no model and no view at all, while the render thread still holds its row.
    rows->show(state::AsyncValue<Paged<Numbered>>::data(Paged<Numbered>::whole({Numbered{-1, nullptr}})));
    test::drainEvents();
    view.reset();
    rows.reset();
    EXPECT_FALSE(late->freed[size_t(late->heldRow.load())].load()) << "the records of the paint were freed";

    late->letGo.release();
    ASSERT_TRUE(test::spinUntil([&] { return late->done.load(); }));
    EXPECT_TRUE(late->readWhole.load());
    ASSERT_TRUE(test::spinUntil([&] {
        QMutexLocker locker(&late->freedOn.mutex);
        return late->freedOn.threads.size() == count;
    }));
    QMutexLocker locker(&late->freedOn.mutex);
    EXPECT_FALSE(late->freedOn.threads.contains(QThread::currentThread()));
}

// Rows that tell where what a paint held of them was let go.
class HeldRowsFreed final : public RecordsModel
{
public:
    int pagesHeld() const override { return 1; }
    RowCells cells(int) const override { return {Cell::text({.text = QStringLiteral("row")})}; }
    std::unique_ptr<const HeldRows> holdRows(int, int) const override { return std::make_unique<Held>(freed); }

    void start() { resetRows(pageRows, true); }

    std::shared_ptr<Freed> freed = std::make_shared<Freed>();

protected:
    void readPage(qint64) const override {}

private:
    struct Held final : HeldRows
    {
        explicit Held(std::shared_ptr<Freed> freed)
            : freed(std::move(freed))
        {}
        ~Held() override
        {
            QMutexLocker locker(&freed->mutex);
            freed->threads.append(QThread::currentThread());
        }
        RowCells cells(int) const override { return {Cell::text({.text = QStringLiteral("row")})}; }
        std::shared_ptr<Freed> freed;
    };
};

// What a paint of rows held to paint them from is let go away from the GUI thread, which then only
// paints: the rows' records, or their cells.
TEST(RecordView, whatAPaintOfRowsHeldIsFreedAwayFromTheGuiThread)
{
    ASSERT_NE(RowRenderers::shared(), nullptr);
    HeldRowsFreed rows;
    rows.start();
    RecordView view{RowStyle{}};
    ASSERT_TRUE(shownOver(view, rows));
    const std::shared_ptr<Freed> freed = rows.freed;
    for (int paint = 0; paint < 5; ++paint)
        view.viewport()->repaint();
    ASSERT_TRUE(test::spinUntil([&] {
        QMutexLocker locker(&freed->mutex);
        return freed->threads.size() >= 5;
    }));
    QMutexLocker locker(&freed->mutex);
    EXPECT_FALSE(freed->threads.contains(QThread::currentThread()));
}

// Rows of each kind of cell: a name that fits or is cut after one line or two, an amount that
// shows whole, a status badge, and icon buttons.
RowCells kindsOfCells(int row)
{
    const QString names[] = {QStringLiteral("Awa Koné"),
                             QStringLiteral("Moussa Diallo Mbappé Kouassi Traoré de la Fontaine-Rousseau"),
                             QStringLiteral("Chambre Double Supérieure avec vue sur le jardin et la piscine")};
    const QColor green(20, 140, 60);
    return {
        Cell::text({.text = names[row % 3], .lines = 1 + row % 2}),
        Cell{.texts = {{.text = QStringLiteral("%1 000 FCFA").arg(row), .whole = true},
                       {.text = names[(row + 1) % 3], .color = QColor(120, 120, 120), .size = 10}}},
        Cell::badge({.label = row % 2 ? QStringLiteral("Partiellement payé") : QStringLiteral("Payé"),
                     .foreColor = green,
                     .backColor = QColor(20, 140, 60, 26),
                     .border = row % 3 == 0}),
        Cell{.buttons = {{.action = QStringLiteral("edit"), .icon = QStringLiteral(":/assets/images/edit.svg"), .size = 20},
                         {.action = QStringLiteral("delete"),
                          .icon = QStringLiteral(":/assets/images/icons/trash.svg"),
                          .tint = QColor(200, 40, 40)}}},
    };
}

// Those rows, their cells read on the GUI thread.
class CellRows final : public RecordsModel
{
public:
    int pagesHeld() const override { return 1; }
    RowCells cells(int row) const override { return kindsOfCells(row); }

    void start() { resetRows(pageRows, true); }

protected:
    void readPage(qint64) const override {}
};

// Rows rendered apart (on the render threads and the GUI thread at once) show the very pixels
// that painting them in place shows: on a plain backdrop and on a picture, with a button under the
// pointer, texts cut, and the first and last rows cut by the viewport's edges.
TEST(RecordView, rowsRenderedApartShowThePixelsOfRowsPaintedInPlace)
{
    for (const auto &[plain, cellsApart] : {std::pair(true, false), std::pair(false, false), std::pair(true, true)}) {
        // The cells read on the GUI thread, or made by the thread that paints each row.
        CellRows cellRows;
        cellRows.start();
        RecordRows<int> recordRows(&kindsOfCells, RecordsModel::CellsThread::any);
        QList<int> numbers(pageRows);
        std::iota(numbers.begin(), numbers.end(), 0);
        recordRows.show(state::AsyncValue<Paged<int>>::data(Paged<int>::whole(numbers)));
        RecordsModel &rows = cellsApart ? static_cast<RecordsModel &>(recordRows) : cellRows;
        RowStyle style;
        style.columns = {{.share = 3}, {.share = 2}, {.share = 2}, {.share = 1, .minimumWidth = 60}};
        style.height = 52;
        // Two windows alike; in one the view lays its rows out itself (the same cells by the same
        // painter), which paints them in place.
        struct Shown
        {
            QWidget window;
            RecordView *view = nullptr;
            int paintedApart = 0;
            QImage pixels;
        };
        Shown apart, inPlace;
        for (Shown *shown : {&apart, &inPlace}) {
            paintUnder(shown->window, plain, 500);
            shown->window.resize(760, 500);
            shown->view = new RecordView(style, &shown->window);
            shown->view->setModel(&rows);
            shown->view->setGeometry(15, 20, 730, 460);
        }
        RecordView *view = inPlace.view;
        inPlace.view->setRecordLayout(
            [&rows, view](QPainter *painter, const QRect &rect, int row, std::optional<QPoint> hover) {
                return layoutRow(painter, rect, rows.cells(row), view->rowStyle(), view->font(), hover);
            });
        for (Shown *shown : {&apart, &inPlace}) {
            shown->window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown->window));
            shown->view->verticalScrollBar()->setValue(5 * style.height + 17);
            test::drainEvents();
            const QPoint button = shown->view->actionRect(7, QStringLiteral("delete")).center();
            QMouseEvent move(QEvent::MouseMove, QPointF(button), shown->view->viewport()->mapToGlobal(QPointF(button)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(shown->view->viewport(), &move);
            test::drainEvents();
            ASSERT_EQ(shown->view->hoverPoint(), button);
            ASSERT_NE(RowRenderers::shared(), nullptr);
            // Every row of this paint from a render thread's image.
            RowRenderers::shared()->leaveRowsToRenderThreadsForTesting(true);
            shown->view->viewport()->repaint();
            RowRenderers::shared()->leaveRowsToRenderThreadsForTesting(false);
            shown->paintedApart = shown->view->rowsPaintedApart();
            shown->pixels = shownPixels(shown->view->viewport(), shown->view->viewport()->rect());
        }
        EXPECT_GT(apart.paintedApart, 2);
        EXPECT_EQ(inPlace.paintedApart, 0);
        const QImage &shownApart = apart.pixels;
        const QImage &shownInPlace = inPlace.pixels;
        ASSERT_FALSE(shownApart.isNull());
        ASSERT_EQ(shownApart.size(), shownInPlace.size());
        ASSERT_EQ(shownApart.format(), shownInPlace.format());
        for (int y = 0; y < shownApart.height(); ++y) {
            ASSERT_EQ(QByteArray(reinterpret_cast<const char *>(shownApart.constScanLine(y)), shownApart.bytesPerLine()),
                      QByteArray(reinterpret_cast<const char *>(shownInPlace.constScanLine(y)), shownInPlace.bytesPerLine()))
                << (plain ? "plain" : "picture") << (cellsApart ? ", cells made apart" : "") << ", line " << y;
        }
    }
}

} // namespace
