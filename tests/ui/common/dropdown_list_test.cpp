#include "ui/pages/house_keeper/filled_combo_box.h"
#include "components_fixture.h"
#include "base/ui_data.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>

#include <functional>
#include <memory>

using namespace quelmo;

namespace {

using DropdownListTest = test::ComponentsTest;

const UIData::Colors &colors = UIData::colors();

// How an entry of the open list is drawn: the share of its pixels in the primary blue, and whether
// any of them is white (the text over the blue) or black (the text over white).
struct EntryLook
{
    double primaryShare = 0;
    bool hasWhite = false;
    bool hasDarkText = false;
};

EntryLook lookOf(const QImage &list, const QRect &entry)
{
    EntryLook look;
    int primary = 0;
    int all = 0;
    for (int y = entry.top(); y <= entry.bottom(); ++y) {
        for (int x = entry.left(); x <= entry.right(); ++x) {
            const QColor pixel = list.pixelColor(x, y);
            ++all;
            if (pixel.rgb() == colors.primary.rgb())
                ++primary;
            if (pixel.rgb() == colors.white.rgb())
                look.hasWhite = true;
            if (pixel.lightness() < 60)
                look.hasDarkText = true;
        }
    }
    look.primaryShare = all ? double(primary) / all : 0;
    return look;
}

// Every drop-down of the screens, whatever its own look: the theme's plain box, a box with a
// style sheet of its own (the reservation form's), and the filled boxes of the housekeeping board.
TEST_F(DropdownListTest, theHighlightedEntryIsWhiteOnPrimaryAndTheOthersDarkOnWhite)
{
    const std::function<QComboBox *()> boxes[] = {
        [] { return new QComboBox; },
        [] {
            auto *box = new QComboBox;
            box->setObjectName(QStringLiteral("dropdown"));
            box->setStyleSheet(
                QStringLiteral("QComboBox#dropdown::drop-down { border: none; width: 28px; }"));
            return box;
        },
        [] { return new FilledComboBox(colors.primary); },
    };
    for (const auto &make : boxes) {
        std::unique_ptr<QComboBox> box(make());
        box->setParent(&window);
        box->addItems({QStringLiteral("All"), QStringLiteral("Clean"), QStringLiteral("Dirty"),
                       QStringLiteral("To be inspected")});
        box->setCurrentIndex(0);
        box->resize(200, 40);
        box->show();
        box->showPopup();
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        // The entry under the pointer becomes the list's current entry.
        list->setCurrentIndex(list->model()->index(2, 0));
        const QImage drawn = list->viewport()->grab().toImage();
        SCOPED_TRACE(box->metaObject()->className());

        const EntryLook highlighted = lookOf(drawn, list->visualRect(list->model()->index(2, 0)));
        EXPECT_GT(highlighted.primaryShare, 0.5);
        EXPECT_TRUE(highlighted.hasWhite);
        const EntryLook plain = lookOf(drawn, list->visualRect(list->model()->index(1, 0)));
        EXPECT_EQ(plain.primaryShare, 0.0);
        EXPECT_TRUE(plain.hasDarkText);
        box->hidePopup();
    }
}

} // namespace
