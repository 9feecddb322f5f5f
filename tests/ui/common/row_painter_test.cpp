#include "ui/common/row_painter.h"

#include "base/ui_data.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

using namespace quelmo;

namespace {

constexpr int rowWidth = 260;

QImage blank(int height)
{
    QImage image(rowWidth, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QImage painted(int height, const std::function<void(QPainter &)> &paint)
{
    QImage image = blank(height);
    QPainter painter(&image);
    paint(painter);
    return image;
}

// A row of one cell as wide as the row and exactly one line of its text high, so that the text's
// baseline is its font's ascent.
struct OneCellRow
{
    QFont font;
    RowStyle style;

    explicit OneCellRow(int textSize)
        : font(sizedFont(QFont(QStringLiteral("DejaVu Sans")), textSize))
    {
        style.columns = {ListColumn{}};
        style.padding = QMargins(0, 0, 0, 0);
        style.textSize = textSize;
        style.height = QFontMetrics(font).lineSpacing();
    }

    RowGeometry paint(QImage &image, const RowCells &cells) const
    {
        QPainter painter(&image);
        return layoutRow(&painter, QRect(0, 0, rowWidth, image.height()), cells, style, font);
    }
};

// A row's texts look as QPainter::drawText draws them, the first time they are painted and every
// time after (a text is kept once it is shaped a second time, and drawn from what was kept of it
// from the third on): whole when they fit, elided
// when they do not, a badge's label where drawText places it in its rectangle; in any colour.
TEST(RowPainterTest, textsPaintAsDrawTextDrawsThem)
{
    const OneCellRow row(12);
    const QFontMetrics metrics(row.font);
    const QString longText = QStringLiteral("Moussa Diallo Mbappé Kouassi Traoré de la Fontaine-Rousseau");
    struct Case
    {
        const char *what;
        CellText text;
        QString drawn;
    };
    const Case cases[] = {
        {"a text that fits",
         {.text = QStringLiteral("Chambre Double Supérieure"), .color = QColor(200, 30, 30)},
         QStringLiteral("Chambre Double Supérieure")},
        {"a text too long for its cell",
         {.text = longText},
         metrics.elidedText(longText, Qt::ElideRight, rowWidth)},
        {"a whole text that fits on its line",
         {.text = QStringLiteral("24-ABCD-0042"), .lines = 2, .whole = true},
         QStringLiteral("24-ABCD-0042")},
    };
    for (const Case &c : cases) {
        const QImage expected = painted(row.style.height, [&](QPainter &painter) {
            painter.setFont(row.font);
            painter.setPen(c.text.color.value_or(UIData::colors().black));
            painter.drawText(QPoint(0, metrics.ascent()), c.drawn);
        });
        for (int round = 0; round < 3; ++round) {
            QImage image = blank(row.style.height);
            const RowGeometry geometry = row.paint(image, {Cell::text(c.text)});
            EXPECT_EQ(image, expected) << c.what << ", painted " << (round + 1) << " time(s)";
            EXPECT_EQ(geometry.tips.isEmpty(), c.drawn == c.text.text) << c.what;
        }
    }

    // A badge with an action tells where it lies; its label only is seen on a clear badge.
    const OneCellRow badgeRow(12);
    const CellBadge badge{.label = QStringLiteral("Partiellement payé"),
                          .foreColor = QColor(0, 120, 0),
                          .backColor = Qt::transparent,
                          .action = QStringLiteral("pay")};
    const int height =
        QFontMetrics(badgeRow.font).height() + badge.padding.top() + badge.padding.bottom() + 6;
    for (int round = 0; round < 2; ++round) {
        QImage image = blank(height);
        const RowGeometry geometry = badgeRow.paint(image, {Cell::badge(badge)});
        ASSERT_EQ(geometry.actions.size(), 1);
        const QRect rect = geometry.actions.front().rect;
        const QImage expected = painted(height, [&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(badgeRow.font);
            painter.setPen(badge.foreColor);
            painter.drawText(rect.marginsRemoved(badge.padding), Qt::AlignLeft | Qt::AlignVCenter,
                             badge.label);
        });
        EXPECT_EQ(image, expected) << "the badge, painted " << (round + 1) << " time(s)";
    }
}

// A text of two lines breaks between its words and looks as drawText draws each of its lines: the
// second whole when what is left fits it, elided when not; a word wider than the cell is elided on
// the first line. The tooltip shows the whole text when it is cut.
TEST(RowPainterTest, textsOfTwoLinesPaintAsDrawTextDrawsTheirLines)
{
    const QFont font = sizedFont(QFont(QStringLiteral("DejaVu Sans")), 12);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("Client number")) + 4;
    RowStyle style;
    style.columns = {ListColumn{}};
    style.padding = QMargins(0, 0, 0, 0);
    style.textSize = 12;
    style.height = 2 * metrics.lineSpacing();
    struct Case
    {
        const char *what;
        QString text;
        QStringList drawn;
    };
    const QString longText = QStringLiteral("Client number 12345 du groupe Fontaine-Rousseau et associés");
    const QString email = QStringLiteral("client12345@example.org");
    const Case cases[] = {
        {"a text whose rest fits its second line", QStringLiteral("Client number 12345"),
         {QStringLiteral("Client number"), QStringLiteral("12345")}},
        {"a text cut in its second line", longText,
         {QStringLiteral("Client number"),
          metrics.elidedText(longText.mid(longText.indexOf(QStringLiteral("12345"))), Qt::ElideRight, width)}},
        {"a word wider than the cell", email, {metrics.elidedText(email, Qt::ElideRight, width)}},
    };
    for (const Case &c : cases) {
        QImage expected(width, style.height, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(UIData::colors().black);
            // The lines stand in the middle of the cell.
            int y = (style.height - int(c.drawn.size()) * metrics.lineSpacing()) / 2;
            for (const QString &line : c.drawn) {
                painter.drawText(QPoint(0, y + metrics.ascent()), line);
                y += metrics.lineSpacing();
            }
        }
        for (int round = 0; round < 3; ++round) {
            QImage image(expected.size(), expected.format());
            image.fill(Qt::white);
            RowGeometry geometry;
            {
                QPainter painter(&image);
                geometry = layoutRow(&painter, image.rect(), {Cell::text({.text = c.text, .lines = 2})}, style,
                                     font);
            }
            EXPECT_EQ(image, expected) << c.what << ", painted " << (round + 1) << " time(s)";
            EXPECT_EQ(geometry.tips.isEmpty(), c.drawn.join(QLatin1Char(' ')) == c.text) << c.what;
        }
    }
}

// A text too long for its cell is cut as QFontMetrics::elidedText cuts it, at every width of the
// cell: on its one line, or on the first of two when it is one word; with letters that kern, that
// join into one glyph, or that the font lacks.
TEST(RowPainterTest, textsAreCutAsElidedTextCutsThemAtEveryWidth)
{
    const QFont font = sizedFont(QFont(QStringLiteral("DejaVu Sans")), 12);
    const QFontMetrics metrics(font);
    RowStyle style;
    style.columns = {ListColumn{}};
    style.padding = QMargins(0, 0, 0, 0);
    style.textSize = 12;
    struct Case
    {
        const char *what;
        QString text;
        int lines;
    };
    const Case cases[] = {
        {"an e-mail address", QStringLiteral("client12345@example.org"), 1},
        {"an e-mail address of two lines", QStringLiteral("client12345@example.org"), 2},
        {"words that kern", QStringLiteral("AVANT-Tour \u00ab Wày \u00bb, T.V.A. y\u2019a"), 1},
        {"letters that join", QStringLiteral("office@affluence.fr"), 2},
        {"a letter the font lacks", QStringLiteral("Client \u4e2d\u6587 number"), 1},
        {"a letter with its mark", QStringLiteral("Cafe\u0301 de la gare"), 1},
    };
    for (const Case &c : cases) {
        style.height = c.lines * metrics.lineSpacing();
        const int whole = metrics.horizontalAdvance(c.text);
        for (int width = 1; width <= whole + 2; ++width) {
            const QString drawn = metrics.elidedText(c.text, Qt::ElideRight, width);
            QImage expected(width, style.height, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::white);
            {
                QPainter painter(&expected);
                painter.setFont(font);
                painter.setPen(UIData::colors().black);
                painter.drawText(QPoint(0, (c.lines - 1) * metrics.lineSpacing() / 2 + metrics.ascent()), drawn);
            }
            QImage image(expected.size(), expected.format());
            image.fill(Qt::white);
            RowGeometry geometry;
            {
                QPainter painter(&image);
                geometry = layoutRow(&painter, image.rect(), {Cell::text({.text = c.text, .lines = c.lines})},
                                     style, font);
            }
            ASSERT_EQ(image, expected) << c.what << " in " << width << " px: " << drawn.toStdString();
            EXPECT_EQ(geometry.tips.isEmpty(), drawn == c.text) << c.what << " in " << width << " px";
        }
    }
}

// A badge's back and outline look as its rounded rectangle filled and drawn there, antialiased,
// wherever the row stands, with a see-through colour or not, the first time and every time after.
TEST(RowPainterTest, badgesPaintTheirRoundedBackWhereTheyStand)
{
    const QFont font = sizedFont(QFont(QStringLiteral("DejaVu Sans")), 12);
    RowStyle style;
    style.columns = {ListColumn{}};
    style.padding = QMargins(0, 0, 0, 0);
    const QColor green(20, 140, 60);
    struct Case
    {
        const char *what;
        QString label;
        QColor fore;
        QColor back;
        bool border;
        QPoint at;
    };
    const QColor gold(200, 150, 20);
    const Case cases[] = {
        {"a light back with its outline", QStringLiteral("Fidèle"), green, UIData::withOpacity(green, 0.1),
         true, QPoint(3, 5)},
        {"a wider one, lower", QStringLiteral("Client privilégié"), gold, UIData::withOpacity(gold, 0.1),
         true, QPoint(9, 13)},
        {"an opaque back", QStringLiteral("Or"), green, QColor(250, 220, 120), false, QPoint(0, 0)},
        {"a light back, an outline of its colour", QStringLiteral("Nouveau"), UIData::withOpacity(gold, 0.6),
         UIData::withOpacity(green, 0.37), true, QPoint(7, 11)},
    };
    for (const Case &c : cases) {
        const CellBadge badge{.label = c.label,
                              .foreColor = c.fore,
                              .backColor = c.back,
                              .border = c.border,
                              .action = QStringLiteral("open")};
        const QRect row(c.at, QSize(rowWidth - 10, QFontMetrics(font).height() + 12));
        style.height = row.height();
        for (int round = 0; round < 2; ++round) {
            QImage image = blank(row.bottom() + 4);
            image.fill(QColor(236, 240, 250));
            RowGeometry geometry;
            {
                QPainter painter(&image);
                geometry = layoutRow(&painter, row, {Cell::badge(badge)}, style, font);
            }
            ASSERT_EQ(geometry.actions.size(), 1);
            const QRect rect = geometry.actions.front().rect;
            QImage expected = blank(image.height());
            expected.fill(QColor(236, 240, 250));
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), UIData::radius().small,
                                    UIData::radius().small);
                painter.fillPath(path, c.back);
                if (c.border) {
                    painter.setPen(QPen(c.fore, 1));
                    painter.drawPath(path);
                }
                painter.setFont(font);
                painter.setPen(c.fore);
                painter.drawText(rect.marginsRemoved(badge.padding), Qt::AlignLeft | Qt::AlignVCenter,
                                 badge.label);
            }
            EXPECT_EQ(image, expected) << c.what << ", painted " << (round + 1) << " time(s)";
        }
    }
}

// A row painted on a ground of one colour, told to the painter, gives the very pixels that
// painting it on that ground without telling gives, whatever its badges, wherever the row stands,
// the first time and every time after. A row cut by the top of the picture shows the pixels it
// shows painted whole.
TEST(RowPainterTest, rowsToldTheirGroundPaintTheSamePixels)
{
    const QFont font = sizedFont(QFont(QStringLiteral("DejaVu Sans")), 12);
    RowStyle style;
    style.columns = {ListColumn{}, ListColumn{}, ListColumn{.share = 0, .minimumWidth = 60}};
    style.padding = QMargins(10, 10, 10, 10);
    style.height = 60;
    const QColor green(20, 140, 60);
    const QColor gold(200, 150, 20);
    const CellBadge fidelity{.label = QStringLiteral("Fidèle"),
                             .foreColor = green,
                             .backColor = UIData::withOpacity(green, 0.1),
                             .border = true,
                             .padding = QMargins(8, 5, 8, 5)};
    const CellBadge opaque{.label = QStringLiteral("Or"), .foreColor = green, .backColor = QColor(250, 220, 120)};
    const CellBadge clear{.label = QStringLiteral("Partiellement payé"),
                          .foreColor = gold,
                          .backColor = Qt::transparent,
                          .action = QStringLiteral("pay")};
    const CellBadge cut{.label = QStringLiteral("Client privilégié de longue date"),
                        .foreColor = gold,
                        .backColor = UIData::withOpacity(gold, 0.37),
                        .border = true};
    struct Case
    {
        const char *what;
        QColor ground;
        RowCells cells;
        int top;
    };
    const Case cases[] = {
        {"a light badge with its outline beside a text", Qt::white,
         {Cell::text({.text = QStringLiteral("Client number 12345")}), Cell::badge(fidelity)}, 4},
        {"badges side by side on a tinted ground", QColor(236, 240, 250),
         {Cell{.badges = {opaque, clear}}, Cell::badge(fidelity)}, 11},
        {"a badge cut in a narrow cell, the row above the top", QColor(236, 240, 250),
         {Cell::text({.text = QStringLiteral("Chambre 12")}), Cell::text({}), Cell::badge(cut)}, -23},
    };
    constexpr int height = 80;
    for (const Case &c : cases) {
        // The row `below` pixels lower in a picture as much taller, and the picture's part where
        // the row stands at `c.top`.
        const auto paint = [&](std::optional<QColor> ground, int below) {
            QImage image(rowWidth, height + below, QImage::Format_ARGB32_Premultiplied);
            image.fill(c.ground);
            {
                QPainter painter(&image);
                layoutRow(&painter, QRect(3, c.top + below, rowWidth - 6, style.height), c.cells, style, font,
                          std::nullopt, ground);
            }
            return image.copy(0, below, rowWidth, height);
        };
        const QImage expected = paint(std::nullopt, 40);
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(paint(c.ground, 0), expected) << c.what << ", painted " << (round + 1) << " time(s)";
    }
}

} // namespace
