/*
 * Drives the shared display widgets through small scenarios on the fixture's window and checks
 * what they show: badges, stats and dashboard tiles, labels that elide or wrap, containers and
 * rules, selection buttons, and form and list headers. Most checks read the colours, texts and
 * sizes the widgets report. The layout checks first call test::drainEvents or wait for the window
 * to be exposed, so resizes and text cuts have been applied. The paint checks render a widget into
 * a QImage and compare its pixels with the same widget painted whole, or with a fresh widget built
 * with the same settings, so shapes or lines kept from before a change show up as differences.
 */
#include "ui/common/badge.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_line.h"
#include "ui/common/dashboard_card.h"
#include "ui/common/elided_label.h"
#include "ui/common/form_header.h"
#include "ui/common/lines_label.h"
#include "ui/common/list_header.h"
#include "ui/common/record_table.h"
#include "ui/common/select_button.h"
#include "ui/common/stats_card.h"
#include "ui/common/text_style.h"
#include "ui/common/wrapped_label.h"
#include "components_fixture.h"
#include "support/async_test.h"
#include "base/ui_data.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <optional>
#include <utility>

using namespace quelmo;

namespace {

using DisplayTest = test::ComponentsTest;

// Fetched once for the whole file; every colour expectation below compares against this palette,
// so a change of theme colours moves the expectations with it.
const UIData::Colors &colors = UIData::colors();

TEST_F(DisplayTest, badge_outlinedFilledAndBorderless)
{
    // A badge given only a label is expected to be outlined: a white fill, a 1 px border, and text
    // in the primary colour at a 12 px font.
    std::unique_ptr<DecoratedBox> outlined(customBadge({.label = QStringLiteral("Paid")}));
    EXPECT_EQ(outlined->fill().color(), colors.white);
    EXPECT_EQ(outlined->borderColor(), colors.primary);
    EXPECT_EQ(outlined->borderWidth(), 1);
    const auto *label = outlined->findChild<ElidedLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), colors.primary);
    EXPECT_EQ(label->font().pixelSize(), 12);

    // With isOutline false, the badge fills with its back colour, draws its border in that same
    // colour and turns its text white.
    std::unique_ptr<DecoratedBox> filled(
        customBadge({.label = QStringLiteral("Gold"), .backColor = colors.gold, .isOutline = false}));
    EXPECT_EQ(filled->fill().color(), colors.gold);
    EXPECT_EQ(filled->borderColor(), colors.gold);
    EXPECT_EQ(filled->findChild<ElidedLabel *>()->palette().color(QPalette::WindowText), colors.white);

    // showBorder false must bring the border width to zero in both the outlined and the filled
    // style.
    for (bool isOutline : {true, false}) {
        std::unique_ptr<DecoratedBox> plain(
            customBadge({.label = QStringLiteral("x"), .isOutline = isOutline, .showBorder = false}));
        EXPECT_EQ(plain->borderWidth(), 0);
    }
}

TEST_F(DisplayTest, tiles_padTheirFiguresAndShowTheBadgeOnlyWhenGiven)
{
    // A one-digit value and badge are expected to gain a leading zero: "3" reads "03" and "0"
    // reads "00".
    std::unique_ptr<StatsCard> stats(customStatsCard({.icon = QStringLiteral("arrival.png"),
                                                      .title = QStringLiteral("Arrivals"),
                                                      .value = QStringLiteral("3"),
                                                      .badge = QStringLiteral("0")}));
    EXPECT_EQ(stats->valueText(), QStringLiteral("03"));
    EXPECT_EQ(stats->badgeText(), QStringLiteral("00"));
    // setData replaces every field: a value that is not a bare number stays as given, and leaving
    // out the badge removes it, so badgeText becomes std::nullopt.
    stats->setData({.icon = QStringLiteral("arrival.png"),
                    .title = QStringLiteral("Arrivals"),
                    .value = QStringLiteral("15000 FCFA")});
    EXPECT_EQ(stats->valueText(), QStringLiteral("15000 FCFA"));
    EXPECT_EQ(stats->badgeText(), std::nullopt);
    // With no value at all, the tile falls back to "00".
    stats->setData({.icon = QStringLiteral("arrival.png"), .title = QStringLiteral("Arrivals")});
    EXPECT_EQ(stats->valueText(), QStringLiteral("00"));

    // A dashboard card with no value and no background image also shows "00".
    std::unique_ptr<DashboardCard> dashboard(dashboardCard(
        std::nullopt, {.icon = QStringLiteral("users.png"), .title = QStringLiteral("Clients")}));
    EXPECT_EQ(dashboard->valueText(), QStringLiteral("00"));
}

TEST_F(DisplayTest, statsCard_selectedTakesTheSelectedColourButKeepsItsThemeForTexts)
{
    int taps = 0;
    // Held as a raw pointer: once it is parented to the window on the next lines, the window owns
    // it and deletes it.
    auto *urgent = customStatsCard(
        {.icon = QStringLiteral("task.png"), .title = QStringLiteral("Urgent"), .value = QStringLiteral("2")},
        {.onTap = [&] { ++taps; }, .selectedColor = colors.primary, .themeColor = colors.danger});
    urgent->setParent(&window);
    urgent->setGeometry(10, 10, 220, 110);
    urgent->show();
    // Unselected, the fill is the theme colour at 10% opacity and the border is the light grey.
    EXPECT_EQ(urgent->fill().color(), UIData::withOpacity(colors.danger, 0.1));
    EXPECT_EQ(urgent->borderColor(), colors.lightGrey);

    // Selecting swaps the fill and the border to the selected colour, while the value label, found
    // by its object name, keeps the theme colour.
    urgent->setSelected(true);
    EXPECT_EQ(urgent->fill().color(), UIData::withOpacity(colors.primary, 0.1));
    EXPECT_EQ(urgent->borderColor(), colors.primary);
    const auto *value = urgent->findChild<QLabel *>(QStringLiteral("statsValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->palette().color(QPalette::WindowText), colors.danger);

    // One click on the tile must run onTap exactly once.
    QTest::mouseClick(urgent, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    std::unique_ptr<StatsCard> inert(
        customStatsCard({.icon = QStringLiteral("task.png"), .title = QStringLiteral("All")}));
    // Without onTap, the tile must not take taps.
    EXPECT_FALSE(inert->isTappable());
}

// A text too long for its place is never lost: a one-line label cut with an ellipsis shows it whole
// in its tooltip, a label of a few lines wraps first; a tooltip of the caller's own stays.
TEST_F(DisplayTest, aCutTextReadsWholeInItsTooltip)
{
    const QString name = QStringLiteral("Jean-Baptiste Mbarga Nkoulou Essomba");
    // Both labels get 90 px, far less than the name needs, so the one-line label elides and the
    // two-line label fills both of its lines and still cuts.
    ElidedLabel one(name, &window);
    LinesLabel two(name, 2, &window);
    for (QWidget *label : std::initializer_list<QWidget *>{&one, &two}) {
        label->setFixedWidth(90);
        label->show();
    }
    // The cut is worked out once the layout and resize events are handled, so the event queue is
    // emptied before reading.
    test::drainEvents();
    EXPECT_TRUE(one.isElided());
    EXPECT_EQ(one.toolTip(), name);
    EXPECT_EQ(two.lines().size(), 2);
    EXPECT_TRUE(two.isCut());
    EXPECT_EQ(two.toolTip(), name);

    // Room enough: nothing is cut, no tooltip.
    one.setFixedWidth(600);
    two.setFixedWidth(200);
    test::drainEvents();
    EXPECT_FALSE(one.isElided());
    EXPECT_EQ(one.toolTip(), QString());
    EXPECT_FALSE(two.isCut());
    EXPECT_EQ(two.lines().join(u' '), name);
    EXPECT_EQ(two.toolTip(), QString());

    // The caller sets a tooltip before the text is cut, and the label must not overwrite it with
    // the full text.
    ElidedLabel own(name, &window);
    own.setToolTip(QStringLiteral("Guest"));
    own.setFixedWidth(90);
    own.show();
    test::drainEvents();
    EXPECT_EQ(own.toolTip(), QStringLiteral("Guest"));
}

// The cut text follows each change of what it was cut for: the text, the width, the font.
TEST_F(DisplayTest, aCutTextFollowsItsTextWidthAndFont)
{
    ElidedLabel label(QStringLiteral("Jean-Baptiste Mbarga Nkoulou Essomba"), &window);
    label.setFixedWidth(90);
    label.show();
    test::drainEvents();
    // Gives the text the label should show, using Qt's own elision over the label's current
    // contents width, so it follows each change the same way the label should.
    const auto cutNow = [&label] {
        return label.fontMetrics().elidedText(label.text(), Qt::ElideRight, label.contentsRect().width());
    };
    // Applied in this order to the same label: the first three keep it too narrow, each changing a
    // different input of the cut, and the last gives it enough room that the tooltip must clear.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"text", [&] { label.setText(QStringLiteral("Awa Ndiaye Fall Diop Sarr")); }},
        {"width", [&] { label.setFixedWidth(140); }},
        {"font",
         [&] {
             QFont bigger = label.font();
             bigger.setPixelSize(40);
             label.setFont(bigger);
         }},
        {"room for all", [&] { label.setFixedWidth(900); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        const QString before = label.displayedText();
        change();
        test::drainEvents();
        EXPECT_EQ(label.displayedText(), cutNow());
        // Catches a change that leaves the shown text as it was, which would let the equality
        // above pass even if the label never reacted.
        EXPECT_NE(label.displayedText(), before);
        // The tooltip holds the whole text only while the text is elided.
        EXPECT_EQ(label.toolTip(), label.isElided() ? label.text() : QString());
    }
}

// The tiles of the reception and the housekeeping board at the width they get at 1366 px in
// French: the title wraps instead of being cut, and the figure is never shortened.
// The topmost row of the label where something is drawn, in a picture of it at its own size.
int firstInkedRow(ElidedLabel &label)
{
    // Sized to its hint so the picture holds exactly the label; pixel (0,0) is taken as the
    // background colour, and a picture with nothing drawn gives -1.
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return y;
    return -1;
}

// An accented capital shows its accent whole: drawn above the letter, inside the label, at the
// sizes the menus and cards use.
TEST_F(DisplayTest, anAccentedCapitalIsNeverCutAtTheTop)
{
    // These are the two pixel sizes the check covers.
    for (const int size : {13, 16}) {
        ElidedLabel plain(QStringLiteral("Equipe"), &window);
        ElidedLabel accented(QStringLiteral("\u00C9quipe"), &window);
        for (ElidedLabel *label : {&plain, &accented})
            setTextStyle(label, {.size = size});
        // The unaccented word gives the row where capital letters begin, and that row must lie
        // below the label's top row.
        const int letterTop = firstInkedRow(plain);
        ASSERT_GT(letterTop, 0) << size;
        // The accent must start at least two rows above the capital but below row 0, and it must
        // not make the label taller.
        EXPECT_LE(firstInkedRow(accented), letterTop - 2) << size;
        EXPECT_GT(firstInkedRow(accented), 0) << size << ": the accent touches the label's top";
        EXPECT_EQ(accented.sizeHint().height(), plain.sizeHint().height()) << size;
    }
}

TEST_F(DisplayTest, statsCard_wrapsItsTitleAndNeverCutsItsFigure)
{
    // A long figure and a two-word title, so that at about 120 px the title has to go onto two
    // lines.
    auto *tile = customStatsCard({.icon = QStringLiteral("bed.png"),
                                  .title = QStringLiteral("Chambres disponibles"),
                                  .value = QStringLiteral("1250000 FCFA")});
    tile->setParent(&window);
    // A layout never gives a tile less than its minimum, which holds the whole figure.
    tile->setGeometry(10, 10, std::max(120, tile->minimumSizeHint().width()), 110);
    tile->show();
    test::drainEvents();
    EXPECT_FALSE(tile->titleLabel()->isCut());
    EXPECT_EQ(tile->titleLabel()->lines().join(u' '), QStringLiteral("Chambres disponibles"));
    const QLabel *value = tile->valueLabel();
    // The value label must be at least as wide as its text's advance, so no part of the figure is
    // elided.
    EXPECT_GE(value->width(), value->fontMetrics().horizontalAdvance(value->text()));

    // The same title on a 150x70 dashboard card with no background image.
    std::unique_ptr<DashboardCard> banner(dashboardCard(
        std::nullopt, {.icon = QStringLiteral("bed.png"), .title = QStringLiteral("Chambres disponibles")}));
    banner->setParent(&window);
    banner->setGeometry(10, 130, 150, 70);
    banner->show();
    test::drainEvents();
    EXPECT_FALSE(banner->titleLabel()->isCut());
}

// A number or a reference keeps its whole text in a badge that has too little room.
TEST_F(DisplayTest, badge_withWholeTextIsNeverCut)
{
    // At 120 px the row cannot hold both badges whole: the wholeText badge keeps its text, while
    // the other badge gives up room, elides, and shows its full text as a tooltip.
    QWidget row(&window);
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Raw pointers: addWidget reparents both badges to the row, which then deletes them.
    DecoratedBox *number = customBadge({.label = QStringLiteral("No B-1408"), .wholeText = true});
    DecoratedBox *status = customBadge({.label = QStringLiteral("Nettoyage en cours")});
    layout->addWidget(number);
    layout->addWidget(status);
    row.setFixedWidth(120);
    row.show();
    test::drainEvents();
    const auto *numberLabel = number->findChild<ElidedLabel *>();
    const auto *statusLabel = status->findChild<ElidedLabel *>();
    EXPECT_FALSE(numberLabel->isElided());
    EXPECT_TRUE(statusLabel->isElided());
    EXPECT_EQ(statusLabel->toolTip(), QStringLiteral("Nettoyage en cours"));
}

TEST_F(DisplayTest, tilesOfFlex28And24_shareTheirRowByFlex)
{
    // Zero margins and zero spacing leave the full 520 px to the two tiles.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dashboardCard(
        QStringLiteral("vector_1.png"),
        {.icon = QStringLiteral("total_revenue.png"), .title = QStringLiteral("Revenue"), .flex = 28}));
    layout->addWidget(dashboardCard(
        std::nullopt, {.icon = QStringLiteral("users.png"), .title = QStringLiteral("Clients"), .flex = 24}));
    row.resize(520, 90);
    row.show();
    // Widths are only final once the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // The flexes split the 520 px as 28:24, so 520 × 28 / 52 = 280 and 520 × 24 / 52 = 240.
    EXPECT_EQ(layout->itemAt(0)->widget()->width(), 280);
    EXPECT_EQ(layout->itemAt(1)->widget()->width(), 240);
}

TEST_F(DisplayTest, containersAndLine_takeTheirColours)
{
    // The tint is half transparent, so the check also covers a fill with alpha.
    const QColor tint = UIData::withOpacity(QColor(0xEE, 0xF3, 0xF9), 0.5);
    CustomContainer card(tint);
    EXPECT_EQ(card.fill().color(), tint);
    ASSERT_EQ(card.shadows().size(), 1);
    EXPECT_EQ(card.shadows().front().color, tint);        // the shadow follows the fill
    EXPECT_EQ(card.contentsMargins().left(), 1 + 2 + 15); // shadow, border, padding
    // With no colour and false as the second argument, the container is expected to be white with
    // a light-grey shadow and no border.
    CustomContainer plain(std::nullopt, false);
    EXPECT_EQ(plain.fill().color(), colors.white);
    EXPECT_EQ(plain.shadows().front().color, colors.lightGrey);
    EXPECT_EQ(plain.borderWidth(), 0);

    QWidget row;
    row.setFixedHeight(30);
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    // In a 30 px high row with zero margins, this rule is expected to be 1 px wide and as tall as
    // the row, in black at 10% opacity.
    auto *rule = new CustomLine(std::nullopt, 1, true);
    layout->addWidget(rule);
    row.show();
    EXPECT_EQ(rule->size(), QSize(1, 30));
    EXPECT_EQ(rule->color(), UIData::withOpacity(colors.black, 0.1));
}

// A card repainted in part (the rows of a list scrolling in it) looks as the same part of the
// card painted whole, inside it as across its rounded corners, border and shadow.
TEST_F(DisplayTest, containerRepaintedInPart_looksAsPaintedWhole)
{
    CustomContainer white;
    CustomContainer tinted(UIData::withOpacity(QColor(0xEE, 0xF3, 0xF9), 0.5), false);
    // One part lies inside the card, one sits at the top-left corner, and one reaches the
    // bottom-right corner exactly (280 + 20 = 300 and 150 + 30 = 180), so corners, border and
    // shadow are all covered.
    const QRect parts[] = {QRect(40, 30, 200, 120), QRect(0, 0, 60, 50), QRect(280, 150, 20, 30)};
    for (CustomContainer *card : {&white, &tinted}) {
        card->resize(300, 180);
        // Both pictures start transparent, so pixels the card leaves unpainted compare equal.
        QImage whole(card->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        card->render(&whole);
        for (const QRect &part : parts) {
            QImage partly(card->size(), QImage::Format_ARGB32_Premultiplied);
            partly.fill(Qt::transparent);
            // Rendering at part.topLeft() with the region limited to the part puts it at the same
            // coordinates as in the whole picture, so the two copies line up pixel for pixel.
            card->render(&partly, part.topLeft(), QRegion(part));
            EXPECT_EQ(partly.copy(part), whole.copy(part)) << "the part at " << part.x() << ", " << part.y();
        }
    }
}

TEST_F(DisplayTest, selectButton_reactsInBothStates)
{
    int presses = 0;
    // The callback is expected on every click, selected or not, and a click must not turn the
    // selection off.
    std::unique_ptr<SelectButton> button(selectButton(QStringLiteral("Silver"), false, [&] { ++presses; }));
    button->show();
    QTest::mouseClick(button.get(), Qt::LeftButton);
    button->setSelected(true);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(button->isSelected());
}

TEST_F(DisplayTest, formHeaderCloseButton_closesItsDialog)
{
    QDialog dialog(&window);
    auto *layout = new QHBoxLayout(&dialog);
    // The header is given the dialog so that its close button can act on it.
    layout->addWidget(customFormHeader(QStringLiteral("New user"), &dialog));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Closing must go through reject exactly once and must hide the dialog.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog.isVisible());

    // The list header is expected to hold one elided label per title, so three here.
    std::unique_ptr<DecoratedBox> list(
        customListHeader({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Actions")}));
    EXPECT_EQ(list->findChildren<ElidedLabel *>().size(), 3);
}

// A list's header wraps its titles at their spaces to the room it has, asked again and again by
// the layouts: the room kept for the scroll bar and the font count as they are now.
TEST_F(DisplayTest, tableHeader_wrapsItsTitlesToTheRoomItHasNow)
{
    TableHeader header({QStringLiteral("Date de réservation"), QStringLiteral("Client")}, equalColumns(2), 10,
                       HeaderStyle{});
    const QFontMetrics metrics(header.titleFont());
    // Leaves room for the longer title twice over plus 40 px, so each column fits its title on one
    // line and this height becomes the one-line reference.
    const int width = 2 * metrics.horizontalAdvance(QStringLiteral("Date de réservation")) + 40;
    const int oneLine = header.heightForWidth(width);
    // Asked a second time, a stored answer must equal the first one.
    EXPECT_EQ(header.heightForWidth(width), oneLine);
    EXPECT_GT(header.heightForWidth(width / 2), oneLine);
    // Keeping half the width for the scroll bar leaves the columns the same room as width / 2, so
    // the titles must wrap again.
    header.setTrailingSpace(width / 2);
    EXPECT_GT(header.heightForWidth(width), oneLine) << "less room once the scroll bar's is kept";
    // Releasing that space must bring back the one-line height, so no stale answer may be kept.
    header.setTrailingSpace(0);
    EXPECT_EQ(header.heightForWidth(width), oneLine);
    QFont larger = header.font();
    // A serif family with 6 px added between letters widens the titles beyond their columns.
    larger.setFamily(QStringLiteral("DejaVu Serif"));
    larger.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    header.setFont(larger);
    EXPECT_GT(header.heightForWidth(width), oneLine) << "a wider font takes more lines";
}

// A box keeps its shadows' shapes between paints: resized, rounded or shadowed anew it paints
// exactly what a box made afresh with the same settings paints.
TEST_F(DisplayTest, decoratedBox_paintsAsAFreshBoxAfterEachChange)
{
    struct Case
    {
        QSize size;
        qreal radius;
        std::optional<QList<BoxShadow>> shadows; // none: those of the row before
    };
    // The rows change the box in turn: the second keeps the first row's shadow but grows, the
    // third only rounds less, the fourth squares the corners with a new offset shadow, and the
    // fifth stacks two shadows.
    const QList<Case> cases{
        {{120, 60}, 10, QList<BoxShadow>{{.color = colors.lightGrey, .blur = 1}}},
        {{300, 90}, 10, {}},
        {{300, 90}, 4, {}},
        {{80, 80}, 0, QList<BoxShadow>{{.color = colors.border, .blur = 3, .spread = 1, .offset = {0, 2}}}},
        {{200, 50},
         12,
         QList<BoxShadow>{{.color = colors.primary, .blur = 2, .offset = {1, 1}},
                          {.color = colors.lightGrey, .blur = 1}}},
    };
    // Painted over a light background rather than transparency, so the shadow blending shows in
    // the compared pixels.
    const auto picture = [](DecoratedBox &box) {
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xf4, 0xf6, 0xfa));
        box.render(&image);
        return image;
    };
    // One box is kept across all rows, so any shape it stored from an earlier row would show as a
    // difference.
    DecoratedBox kept;
    kept.setFill(Qt::white);
    kept.setBorder(colors.lightGrey, 1);
    for (const Case &c : cases) {
        kept.setRadius(c.radius);
        if (c.shadows)
            kept.setShadows(*c.shadows);
        kept.resize(c.size);
        DecoratedBox fresh;
        fresh.setFill(Qt::white);
        fresh.setBorder(colors.lightGrey, 1);
        fresh.setRadius(c.radius);
        // The fresh box copies the kept box's current shadows, which also covers the rows where
        // the kept box's shadows were left alone.
        fresh.setShadows(kept.shadows());
        fresh.resize(c.size);
        EXPECT_EQ(picture(kept), picture(fresh))
            << c.size.width() << "x" << c.size.height() << " radius " << c.radius;
    }
}

// A label of a few lines keeps its lines for the width it was last asked about: after a new
// text, font or width it answers as a label made afresh with them does.
TEST_F(DisplayTest, linesLabel_answersAsAFreshLabelAfterEachChange)
{
    struct Case
    {
        int width;
        QString text;
        int pixelSize;
    };
    const QString name = QStringLiteral("Jean-Baptiste Mbarga Nkoulou Essomba");
    // Widths, texts and sizes go back and forth, so stored lines must be dropped both when the
    // text gets shorter and when it comes back.
    const QList<Case> cases{
        {90, name, 12},  {90, QStringLiteral("Ada"), 12}, {90, name, 12}, {90, name, 22}, {300, name, 22},
        {300, name, 12},
    };
    LinesLabel kept(QString(), 2);
    for (const Case &c : cases) {
        QFont font = kept.font();
        font.setPixelSize(c.pixelSize);
        // The label is resized before the text and font change, so lines stored for this width
        // under the old text or font must not survive.
        kept.resize(c.width, 40);
        kept.setText(c.text);
        kept.setFont(font);
        // Asked twice, the second answer must match the first.
        EXPECT_EQ(kept.heightForWidth(c.width), kept.heightForWidth(c.width));
        // Built with this row's text and font and never changed afterwards.
        LinesLabel fresh(c.text, 2);
        fresh.setFont(font);
        EXPECT_EQ(kept.heightForWidth(c.width), fresh.heightForWidth(c.width))
            << c.width << " " << c.pixelSize;
        // The lines themselves must match at this width, not only the height they give.
        EXPECT_EQ(kept.lines(c.width), fresh.lines(c.width)) << c.width << " " << c.pixelSize;
    }
}

// A wrapped label that keeps its heights gives, after each change, the height a fresh QLabel of
// the same text, font, indent and style gives at every width, asked in any order.
TEST_F(DisplayTest, wrappedLabel_keptHeightsFollowEveryChange)
{
    const QString sentence = QStringLiteral("Synchronisation is paused: the server asks you to sign in again");
    WrappedLabel kept;
    // The reference is a plain word-wrapped QLabel copying the kept label's text, font, indent and
    // style sheet; it is built anew on each call, so it stores nothing.
    const auto fresh = [&kept](int width) {
        QLabel label(kept.text());
        label.setWordWrap(true);
        label.setFont(kept.font());
        label.setIndent(kept.indent());
        label.setStyleSheet(kept.styleSheet());
        return label.heightForWidth(width);
    };
    // Each change touches one input of the height: the text, the font size, the indent, a style
    // sheet with padding and its own font size, and then the first text again.
    const std::function<void()> changes[] = {
        [&] { kept.setText(sentence); },
        [&] { kept.setText(QStringLiteral("Total number of rooms")); },
        [&] {
            QFont font = kept.font();
            font.setPixelSize(22);
            kept.setFont(font);
        },
        [&] { kept.setIndent(30); },
        [&] { kept.setStyleSheet(QStringLiteral("QLabel { padding: 0 40px; font-size: 9px; }")); },
        [&] { kept.setText(sentence); },
    };
    int step = 0;
    for (const auto &change : changes) {
        change();
        // The widths repeat out of order and 60 sits next to 61, so an answer stored for one width
        // and returned for another shows up.
        for (const int width : {60, 140, 60, 400, 140, 61, 400})
            EXPECT_EQ(kept.heightForWidth(width), fresh(width)) << "change " << step << ", width " << width;
        ++step;
    }
}

} // namespace
