/*
 * Tests three small widgets by drawing them and checking sample pixels. The spinner runs only
 * while it is shown, keeps its set diameter as its size hint and paints in its colour. The dotted
 * frame draws alternating marks and gaps inside its inset, around its fill. The SVG helpers size
 * an image from one given side, paint currentColor in the given colour, and read a file again once
 * it has been rewritten.
 */
#include "platform/widgets/dotted_frame.h"
#include "platform/widgets/spinner.h"
#include "platform/widgets/svg_icon.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using quelmo::widgets::DottedFrame;
using quelmo::widgets::Spinner;

namespace {

TEST(SpinnerTest, spinsOnlyWhileShownAndKeepsItsDiameter)
{
    Spinner spinner;
    spinner.setDiameter(15);
    spinner.setStrokeWidth(2);
    spinner.setColor(QColor(0x25, 0x8B, 0xFA));
    // The size hint is the diameter in both directions, whatever the stroke width.
    EXPECT_EQ(spinner.sizeHint(), QSize(15, 15));
    EXPECT_FALSE(spinner.isSpinning());
    // Showing the widget starts the animation and hiding it stops it, so a spinner that is off
    // screen never runs.
    spinner.show();
    EXPECT_TRUE(spinner.isSpinning());
    spinner.hide();
    EXPECT_FALSE(spinner.isSpinning());

    // Something is drawn, in the colour.
    spinner.resize(15, 15);
    // grab() paints the widget even though it is hidden at this point.
    const QImage drawn = spinner.grab().toImage();
    bool coloured = false;
    // Both loops stop at the first pixel that matches. The match must be exact, so at least one
    // fully covered pixel has to carry the set colour.
    for (int y = 0; y < drawn.height() && !coloured; ++y)
        for (int x = 0; x < drawn.width() && !coloured; ++x)
            coloured = drawn.pixelColor(x, y) == QColor(0x25, 0x8B, 0xFA);
    EXPECT_TRUE(coloured);
}

TEST(DottedFrameTest, drawsDashesOrDotsInsideTheInsetAroundItsFill)
{
    // Runs once with dash length 4 (dashes) and once with 0 (dots), each with a gap of 4.
    for (const qreal dash : {4.0, 0.0}) {
        SCOPED_TRACE(dash);
        DottedFrame frame;
        frame.setColor(Qt::red);
        frame.setFillColor(Qt::white);
        frame.setRadius(0);
        frame.setLineWidth(2);
        frame.setDashPattern(dash, 4);
        frame.setInset(2);
        frame.resize(100, 40);
        // Each margin of 4 is the inset of 2 plus the line width of 2, which leaves the content
        // clear of the line.
        EXPECT_EQ(frame.contentsMargins(), QMargins(4, 4, 4, 4));

        // Along the middle of the top edge: marks and gaps alternate.
        const QImage drawn = frame.grab().toImage();
        int marked = 0;
        int gaps = 0;
        // Row 3 lies inside the line band, which runs from y = 2 to 3. Columns 6 to 93 leave out
        // the corners, so only the straight top edge is sampled.
        for (int x = 6; x < 94; ++x)
            (drawn.pixelColor(x, 3).green() < 160 ? marked : gaps) += 1;
        EXPECT_GT(marked, 15);
        EXPECT_GT(gaps, 15);
        // Row 0 lies inside the 2-pixel inset, so no line colour may reach it.
        EXPECT_NE(drawn.pixelColor(50, 0), QColor(Qt::red)); // nothing in the inset
        // The centre shows the fill colour.
        EXPECT_EQ(drawn.pixelColor(50, 20), QColor(Qt::white));
    }
}

TEST(SvgIconTest, currentColorTakesTheGivenColourAndAMissingSideKeepsTheProportions)
{
    quelmo::test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("bar.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
               R"(<rect width="20" height="10" fill="currentColor"/></svg>)");
    file.close();

    // The file is 20 by 10. With only a height of 30 given, the width is 30 × 20 / 10 = 60.
    EXPECT_EQ(quelmo::widgets::svgSize(path, {0, 30}), QSize(60, 30));
    const QPixmap green = quelmo::widgets::renderSvg(path, {0, 30}, QColor(0x0B, 0xA9, 0x00));
    EXPECT_EQ(green.size(), QSize(60, 30));
    EXPECT_EQ(green.toImage().pixelColor(30, 15), QColor(0x0B, 0xA9, 0x00));
    // A width of 7 gives a logical height of 3.5, which ends up as 4. At a device ratio of 2.0 the
    // pixmap is therefore 14 by 8 pixels and reports 7 by 4.
    const QPixmap sharp = quelmo::widgets::renderSvg(path, {7, 0}, Qt::white, 2.0);
    EXPECT_EQ(sharp.size(), QSize(14, 8)); // 7 x 3.5 logical, at twice the density
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(7, 4));
    // A path that does not exist gives a null pixmap rather than an error.
    EXPECT_TRUE(quelmo::widgets::renderSvg(dir.filePath(QStringLiteral("none.svg")), {10, 10}).isNull());

    // A file on disk is read again: rewritten, it gives its new proportions.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="10" viewBox="0 0 40 10">)"
               R"(<rect width="40" height="10"/></svg>)");
    file.close();
    // The rewritten file is 40 by 10, so a height of 30 now gives 120. This shows that the size
    // for the same path is not kept from the first read.
    EXPECT_EQ(quelmo::widgets::svgSize(path, {0, 30}), QSize(120, 30));
}

} // namespace
