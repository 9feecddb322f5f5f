/*
 * Checks where the flow layout puts five fixed 50 x 20 boxes at chosen widths, comparing each
 * box's top-left corner and the layout's heightForWidth against hand-computed numbers. The fixture
 * sets 8 px between items and 6 px between lines. Each test may change margins, sizes or
 * visibility first, then calls positionsAt to let the layout place everything.
 */
#include "platform/widgets/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using quelmo::widgets::FlowLayout;

namespace {

// Fixing the size makes hint, minimum and maximum equal, so the layout cannot stretch the box and
// the expected coordinates stay exact.
QWidget *box(QWidget *parent, int width, int height)
{
    auto *w = new QWidget(parent);
    w->setFixedSize(width, height);
    return w;
}

// Would take 300 px, makes do with 20.
class Wide final : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {300, 20}; }
    QSize minimumSizeHint() const override { return {20, 20}; }
};

// Five 50 x 20 boxes, 8 px apart, lines 6 px apart, no margins.
class FlowLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        layout = new FlowLayout(&panel, 8, 6);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 5; ++i)
            boxes.push_back(box(&panel, 50, 20));
        for (QWidget *w : boxes)
            layout->addWidget(w);
    }

    // The height comes from heightForWidth, so the layout gets exactly the room it asks for.
    // Positions follow the boxes vector, so a widget added later is not reported.
    std::vector<QPoint> positionsAt(int width)
    {
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        std::vector<QPoint> at;
        for (QWidget *w : boxes)
            at.push_back(w->geometry().topLeft());
        return at;
    }

    QWidget panel;
    FlowLayout *layout = nullptr;
    std::vector<QWidget *> boxes;
};

TEST_F(FlowLayoutTest, items_wrapOntoNewLinesAtTheWidth)
{
    struct Case
    {
        int width;
        int height;
        std::vector<QPoint> positions;
    };
    const std::vector<Case> cases = {
        // everything on one line: 5 * 50 + 4 * 8
        {282, 20, {{0, 0}, {58, 0}, {116, 0}, {174, 0}, {232, 0}}},
        // one pixel short: the last box moves down
        {281, 46, {{0, 0}, {58, 0}, {116, 0}, {174, 0}, {0, 26}}},
        {180, 46, {{0, 0}, {58, 0}, {116, 0}, {0, 26}, {58, 26}}},
        // two boxes need 108 px: one per line
        {107, 5 * 20 + 4 * 6, {{0, 0}, {0, 26}, {0, 52}, {0, 78}, {0, 104}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout->heightForWidth(c.width), c.height);
        EXPECT_EQ(positionsAt(c.width), c.positions);
    }
}

TEST_F(FlowLayoutTest, lines_takeTheTallestItemAndSkipHiddenOnes)
{
    // Width 170 fits three boxes: 50 + 8 + 50 + 8 + 50 = 166, and a fourth would end at 224. With
    // box 2 hidden, box 4 starts line two at 40 + 6 = 46, below the tall box.
    boxes[1]->setFixedSize(50, 40);
    boxes[2]->hide();
    // Lines: [0, 1(tall), 3] then [4].
    EXPECT_EQ(positionsAt(170)[3], QPoint(116, 0));
    EXPECT_EQ(positionsAt(170)[4], QPoint(0, 46));
    EXPECT_EQ(layout->heightForWidth(170), 40 + 6 + 20);
}

TEST_F(FlowLayoutTest, marginsAndSizeHints_includeContentsMargins)
{
    layout->setContentsMargins(4, 3, 4, 5);
    EXPECT_EQ(layout->sizeHint(), QSize(4 + 282 + 4, 3 + 20 + 5));
    EXPECT_EQ(layout->minimumSize(), QSize(4 + 50 + 4, 3 + 20 + 5));
    EXPECT_EQ(layout->heightForWidth(4 + 180 + 4), 3 + 46 + 5);
    EXPECT_EQ(positionsAt(4 + 180 + 4)[3], QPoint(4, 3 + 26));
}

// At 180 px, three boxes fill line one, and boxes 3 and 4 end at 108 on line two. The wide item's
// 300 px hint cannot follow them, so it opens line three at y 52 with the full 180 px width, for a
// total height of 52 + 20.
TEST_F(FlowLayoutTest, itemWiderThanTheWidth_getsALineNarrowedToTheWidth)
{
    auto *wide = new Wide(&panel);
    layout->addWidget(wide);
    positionsAt(180);
    EXPECT_EQ(wide->geometry(), QRect(0, 52, 180, 20));
    EXPECT_EQ(layout->heightForWidth(180), 72);
}

} // namespace
