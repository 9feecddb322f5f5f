#include "ui/common/plain_scroll_area.h"
#include "components_fixture.h"
#include "support/async_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace quelmo;

namespace {

using PlainScrollAreaTest = test::ComponentsTest;

// The widths a widget was laid out at, one per resize.
class WidthsSeen final : public QObject
{
public:
    QList<int> widths;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            widths.append(static_cast<QResizeEvent *>(event)->size().width());
        return false;
    }
};

struct BarCase
{
    const char *what;
    int contentHeight;             // the content's height when the area first shows
    std::optional<int> grownTo;    // then the content asks for this height
    std::optional<int> areaHeight; // or the area is given this height
    bool bar;                      // the bar shows at the end
};

// The content is laid out once for each change, at its final width: beside the bar when the
// bar shows, at the area's whole width when it does not; never first at the one and then at the
// other.
TEST_F(PlainScrollAreaTest, theContentIsLaidOutOnceAtTheWidthItEndsWith)
{
    const BarCase cases[] = {
        {"shorter than the area", 100, std::nullopt, std::nullopt, false},
        {"taller than the area", 600, std::nullopt, std::nullopt, true},
        {"grows taller once shown", 100, 600, std::nullopt, true},
        {"shrinks once shown", 600, 100, std::nullopt, false},
        {"the area made taller than it", 600, std::nullopt, 700, false},
        {"the area made shorter than it", 100, std::nullopt, 50, true},
    };
    for (const BarCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *block = new QWidget(content);
        block->setFixedHeight(c.contentHeight);
        column->addWidget(block);
        // The area is placed by its parent's layout as the parent shows, as a page places it.
        auto *holder = new QWidget(&window);
        auto *holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 0, 0, 0);
        QScrollArea *area = plainScrollArea(content, holder);
        holding->addWidget(area);
        holder->setGeometry(0, 0, 300, 200);
        WidthsSeen seen;
        content->installEventFilter(&seen);
        holder->show();
        test::drainEvents();
        if (c.grownTo || c.areaHeight) {
            seen.widths.clear();
            if (c.grownTo)
                block->setFixedHeight(*c.grownTo);
            else
                holder->resize(300, *c.areaHeight);
            test::drainEvents();
        }
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.bar);
        EXPECT_EQ(content->width(), area->viewport()->width());
        EXPECT_EQ(seen.widths, QList<int>{area->viewport()->width()});
        delete holder;
    }
}

// A block whose height does not depend on its width, measured as a text that wraps would be: it
// keeps the widths it was measured at.
class MeasuredBlock final : public QWidget
{
public:
    using QWidget::QWidget;

    int height = 0;
    mutable QList<int> measured;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        measured.append(width);
        return height;
    }
    QSize sizeHint() const override { return {100, height}; }
};

TEST_F(PlainScrollAreaTest, aContentBesideItsBarIsMeasuredAtThatWidthAlone)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *block = new MeasuredBlock(content);
    block->height = 600;
    QSizePolicy policy = block->sizePolicy();
    policy.setHeightForWidth(true);
    block->setSizePolicy(policy);
    column->addWidget(block);
    std::unique_ptr<QScrollArea> area(plainScrollArea(content, &window));
    area->setGeometry(0, 0, 300, 200);
    area->show();
    test::drainEvents();
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());

    // Taller still: the bar stays, and the content is measured beside it, not at the whole width.
    block->measured.clear();
    block->height = 700;
    block->updateGeometry();
    test::drainEvents();
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_TRUE(block->measured.contains(area->viewport()->width()));
    EXPECT_FALSE(block->measured.contains(area->width()));
}

// The area keeps Qt's keyboard path: Tab from field to field, down to the last and back up with
// Shift+Tab, scrolls each field that takes the focus as a scroll area of Qt's own does.
TEST_F(PlainScrollAreaTest, tabbingThroughItsFieldsScrollsAsAQtScrollAreaDoes)
{
    const auto tabThrough = [this](QScrollArea *area) {
        QList<int> values;
        auto *content = area->widget();
        const QList<QLineEdit *> fields = content->findChildren<QLineEdit *>();
        area->setGeometry(0, 0, 300, 200);
        area->show();
        test::drainEvents();
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        fields.front()->setFocus();
        for (int i = 1; i < 2 * int(fields.size()) - 1; ++i) {
            const bool down = i < int(fields.size());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, down ? Qt::NoModifier : Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), fields[down ? i : 2 * (fields.size() - 1) - i]);
            values.append(area->verticalScrollBar()->value());
        }
        return values;
    };
    const auto fields = [] {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (int i = 0; i < 12; ++i) {
            auto *field = new QLineEdit(content);
            field->setFixedHeight(40);
            column->addWidget(field);
        }
        return content;
    };
    std::unique_ptr<QScrollArea> ours(plainScrollArea(fields(), &window));
    const QList<int> scrolled = tabThrough(ours.get());
    ours.reset();
    // Qt's own, set up as ours is.
    auto qts = std::make_unique<QScrollArea>(&window);
    qts->setFrameShape(QFrame::NoFrame);
    qts->setFocusPolicy(Qt::NoFocus);
    qts->setWidgetResizable(true);
    qts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    qts->setWidget(fields());
    EXPECT_EQ(scrolled, tabThrough(qts.get()));
    EXPECT_GT(*std::max_element(scrolled.cbegin(), scrolled.cend()), 0) << "the fields below were scrolled to";
    EXPECT_LT(scrolled.back(), *std::max_element(scrolled.cbegin(), scrolled.cend())) << "and back up";
}

} // namespace
