#include "ui/common/record_table.h"
#include "ui/common/records_model.h"
#include "support/async_test.h"

#include <QBackingStore>
#include <QCursor>
#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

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

// A move of the slider repaints the bar where the slider was and where it is, not its whole
// groove, and the bar then looks as it does painted whole.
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

    for (int step : {view->rowStyle().height, bar->pageStep(), bar->maximum() / 4, -bar->pageStep()}) {
        regions.painted = {};
        bar->setValue(bar->value() + step);
        test::drainEvents();
        EXPECT_FALSE(regions.painted.isEmpty()) << step;
        EXPECT_LT(regions.painted.boundingRect().height(), bar->height() / 2) << step;
        const QImage shown = shownPixels(bar, bar->rect());
        ASSERT_FALSE(shown.isNull());
        bar->repaint();
        EXPECT_EQ(shown, shownPixels(bar, bar->rect())) << step;
    }
}

// The rows stand on what their parents paint under them, a plain colour or not, as it shows with
// the list away.
TEST(RecordView, rowsStandOnWhatTheirParentsPaint)
{
    for (const bool plain : {true, false}) {
        QWidget parent;
        QPalette palette = parent.palette();
        if (plain) {
            palette.setColor(QPalette::Window, QColor(240, 236, 228));
        } else {
            QLinearGradient gradient(0, 0, 0, 300);
            gradient.setColorAt(0, QColor(250, 250, 255));
            gradient.setColorAt(1, QColor(180, 200, 230));
            palette.setBrush(QPalette::Window, gradient);
        }
        parent.setPalette(palette);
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

} // namespace
