/*
 * Tests the inventory page and the dialogs it opens: room cards in a grid, category chips that
 * filter them, the picture gallery, deletion behind a confirmation, and the room form opened for
 * an edit. Cards are painted on the grid's viewport rather than built from widgets. The helpers
 * therefore read each card through page->card(i) and press at the centre of a rectangle the card
 * reports for one of its actions. Each test seeds rows through the inventory fixture, shows a new
 * page, and waits with until() for the load to produce its cards. It then checks stored rows,
 * toasts and open dialogs after each press.
 */
#include "ui/common/choice_field.h"
#include "ui/common/record_table.h"
#include "ui/common/select_button.h"
#include "ui/pages/inventory/images_gallery.h"
#include "ui/pages/inventory/inventory_page.h"
#include "ui/pages/inventory/room_card.h"
#include "ui/pages/inventory/room_form.h"
#include "ui/pages/inventory/room_picture.h"
#include "ui/common/custom_input.h"
#include "state/providers/amenity_provider.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/room_category_provider.h"
#include "state/providers/room_type_provider.h"
#include "platform/widgets/network_image_view.h"
#include "inventory_fixture.h"

#include <QComboBox>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

using namespace quelmo;

namespace {

using InventoryPageTest = test::InventoryTest;

QStringList numbers(const InventoryPage *page)
{
    // card(i) can be empty for an index below cardCount; such cards add nothing, so the list can
    // be shorter than the count.
    QStringList shown;
    for (int i = 0; i < page->cardCount(); ++i)
        if (const std::optional<RoomCard> card = page->card(i))
            shown.append(card->numberText());
    return shown;
}

// A press on the grid where a card shows `place`.
void press(InventoryPage *page, const QRect &place)
{
    // The press goes to the viewport because cards have no widgets of their own; the centre of the
    // given rectangle picks the action under it.
    QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, place.center());
    test::drainEvents();
}

// Large prices are written out in full, on the card and in the form, never in exponent form; the
// card writes the currency as every amount does, the form's field shows it after the number.
TEST_F(InventoryPageTest, largePricesReadAsDecimalsOnTheCardAndInTheForm)
{
    // 100000.0 must read "100000 FCFA" and 1250000.5 must read "1250000.5 FCFA": no exponent form,
    // and no ".0" on a whole amount.
    room(QStringLiteral("101"), doubleType, QStringLiteral("h1"), 100000.0);
    room(QStringLiteral("102"), doubleType, QStringLiteral("h1"), 1250000.5);
    auto *page = show(new InventoryPage);
    ASSERT_TRUE(until([&] { return page->cardCount() == 2 && page->card(0) && page->card(1); }));
    EXPECT_EQ(page->card(0)->priceText(), QStringLiteral("100000 FCFA"));
    EXPECT_EQ(page->card(1)->priceText(), QStringLiteral("1250000.5 FCFA"));
    press(page, page->card(0)->actionRect(RoomCard::editAction));
    settle();
    auto *form = openDialog<RoomForm>();
    ASSERT_NE(form, nullptr);
    // The form keeps one decimal place, so 100000.0 shows as "100000.0".
    EXPECT_EQ(form->priceInput()->text(), QStringLiteral("100000.0"));
    const QLabel *unit = form->priceInput()->suffix();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), QStringLiteral("FCFA"));
    EXPECT_TRUE(unit->isVisible());
    const QLineEdit *field = form->priceInput()->lineEdit();
    // The currency label lies inside the line edit, and the right text margin is at least the
    // label's width, so typed digits stop before the label.
    EXPECT_TRUE(field->rect().contains(unit->geometry()));
    EXPECT_GE(field->textMargins().right(), unit->width());
}

// What a button shows of its text: "&&" is one "&", a single "&" marks a shortcut and is hidden.
QString shownText(const QAbstractButton *button)
{
    QString shown;
    const QString text = button->text();
    // An "&" followed by another character is dropped and that character kept: "&&" yields "&" and
    // "&Save" yields "Save". An "&" as the last character has nothing after it and is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// Category and amenity labels are data: an "&" in them shows and makes no keyboard shortcut.
TEST_F(InventoryPageTest, chipsShowAnAmpersandAsItStands)
{
    // With the fixture's two categories and "All", this third category makes four chips, with the
    // new one last.
    const QString bar = category(QStringLiteral("Bar & Lounge"));
    amenity(QStringLiteral("Bar & Lounge"));
    auto *page = show(new InventoryPage);
    ASSERT_TRUE(until([&] { return page->chips().size() == 4; }));
    const SelectButton *chip = page->chips().at(3);
    EXPECT_EQ(chip->property("categoryId").toString(), bar);
    EXPECT_EQ(chip->label(), QStringLiteral("Bar & Lounge"));
    // The shown text equals the label only if the chip wrote the ampersand as "&&" in its button
    // text; a lone "&" would have become a hidden mnemonic.
    EXPECT_EQ(shownText(chip), QStringLiteral("Bar & Lounge"));
    EXPECT_TRUE(chip->shortcut().isEmpty());

    QTest::mouseClick(page->addSpaceButton(), Qt::LeftButton);
    settle();
    auto *form = openDialog<RoomForm>();
    ASSERT_NE(form, nullptr);
    // The form's amenity chips are the fixture's Wi-Fi and TV plus this one.
    ASSERT_TRUE(until([&] { return form->amenityChips().size() == 3; }));
    QStringList shown;
    for (const SelectButton *amenityChip : form->amenityChips()) {
        shown.append(shownText(amenityChip));
        // The label goes with the failure so the offending chip is named.
        EXPECT_TRUE(amenityChip->shortcut().isEmpty()) << amenityChip->label().toStdString();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Bar & Lounge"))) << shown.join(u", ").toStdString();
}

TEST_F(InventoryPageTest, cardsShowEachRoomAndTheChipsNarrowThemByCategory)
{
    const QString first = room(QStringLiteral("101"), doubleType);
    link(first, wifi);
    link(first, tv);
    room(QStringLiteral("102"), suiteType);
    // Room 301 belongs to hotel h2, not the current hotel, so only 101 and 102 get cards.
    room(QStringLiteral("301"), doubleType, QStringLiteral("h2")); // another hotel
    // Everything is checked once per language on a new page, since the text of the "All" chip
    // depends on the language.
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        auto *page = show(new InventoryPage);
        ASSERT_TRUE(until([&] { return page->cardCount() == 2 && page->chips().size() == 3; }));
        EXPECT_EQ(numbers(page), (QStringList{QStringLiteral("No 101"), QStringLiteral("No 102")}));
        const std::optional<RoomCard> card = page->card(0);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->typeText(), QStringLiteral("Double"));
        EXPECT_EQ(card->amenityLabels().size(), 2);
        EXPECT_TRUE(card->amenityLabels().contains(QStringLiteral("Wi-Fi")));
        EXPECT_EQ(card->priceText(), QStringLiteral("25000 FCFA"));
        EXPECT_EQ(card->capacityText(), QStringLiteral("2"));
        EXPECT_EQ(card->floorText(), QStringLiteral("1"));

        ASSERT_EQ(page->chips().size(), 3);
        EXPECT_EQ(page->chips().front()->text(), loc->pick(u"Tout", u"All"));
        EXPECT_TRUE(page->chips().front()->isSelected());
        // A category none of whose types has a room: an empty grid and no text.
        QTest::mouseClick(page->chips().at(2), Qt::LeftButton);
        settle();
        EXPECT_EQ(page->selectedCategory(), std::optional<QString>(halls));
        EXPECT_EQ(page->cardCount(), 0);
        // A grid emptied by the filter shows no message at all, unlike a page with no rooms, which
        // says "No data found".
        EXPECT_TRUE(page->messageText().isNull());
        EXPECT_TRUE(page->chips().at(2)->isSelected());
        EXPECT_FALSE(page->chips().front()->isSelected());
        // selectCategory works like a chip press: back on Chambres both rooms show, and "All"
        // shows them too.
        page->selectCategory(rooms);
        settle();
        EXPECT_EQ(page->cardCount(), 2);
        QTest::mouseClick(page->chips().front(), Qt::LeftButton);
        settle();
        EXPECT_EQ(page->cardCount(), 2);
        // Salles stays selected when the page is destroyed, so the check below shows the choice is
        // not carried to a new page.
        page->selectCategory(halls);
        window.reset();
    }
    // A new page starts from "All" again.
    auto *page = show(new InventoryPage);
    // No category selected stands for "All".
    EXPECT_EQ(page->selectedCategory(), std::nullopt);
    EXPECT_TRUE(until([&] { return page->cardCount() == 2; }));
}

TEST_F(InventoryPageTest, withoutACurrentHotelThePageSaysNoDataFound)
{
    // A hotel id that matches no hotel leaves the page with no rooms, even though a room is
    // stored.
    appContainer().set(hotelIdProvider, std::optional<QString>(QStringLiteral("no-such-hotel")));
    room(QStringLiteral("101"), doubleType);
    AppLocalizations::setCurrent(french);
    auto *page = show(new InventoryPage);
    // The wait is on loading rather than on cards, since no card will appear.
    ASSERT_TRUE(until([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->messageText(), QStringLiteral("Aucune donnée trouvée"));
    EXPECT_EQ(page->cardCount(), 0);
}

TEST_F(InventoryPageTest, onlyACardWithAPictureOpensTheGalleryWhichSelectsTheTappedThumbnail)
{
    const QString pictured = room(QStringLiteral("101"), doubleType);
    picture(pictured, Qt::red);
    picture(pictured, Qt::green);
    room(QStringLiteral("102"), doubleType);
    auto *page = show(new InventoryPage);
    ASSERT_TRUE(until([&] {
        // Pictures load after the cards, so the wait also covers both cards' pictures.
        return page->cardCount() == 2 && page->card(0) && !page->card(0)->isPictureLoading() &&
               page->card(1) && !page->card(1)->isPictureLoading();
    }));
    const RoomCard bare = *page->card(1);
    EXPECT_FALSE(bare.hasPicture());
    // A card without a picture has no picture action, and a press on its picture area opens no
    // gallery.
    EXPECT_TRUE(bare.actionRect(RoomCard::pictureAction).isNull());
    press(page, bare.pictureRect());
    EXPECT_EQ(openDialog<ImagesGallery>(), nullptr);

    // The card is a copy taken before the gallery opens; its rectangles are used again after the
    // gallery closes.
    const RoomCard card = *page->card(0);
    ASSERT_TRUE(card.hasPicture());
    press(page, card.actionRect(RoomCard::pictureAction));
    settle();
    auto *gallery = openDialog<ImagesGallery>();
    ASSERT_NE(gallery, nullptr);
    ASSERT_TRUE(until([&] { return gallery->thumbnails().size() == 2; }));
    EXPECT_EQ(gallery->selectedIndex(), 0);
    EXPECT_TRUE(gallery->thumbnails().at(0)->isHighlighted());
    QTest::mouseClick(gallery->thumbnails().at(1), Qt::LeftButton);
    EXPECT_EQ(gallery->selectedIndex(), 1);
    EXPECT_TRUE(gallery->thumbnails().at(1)->isHighlighted());
    EXPECT_FALSE(gallery->thumbnails().at(0)->isHighlighted());
    // The second thumbnail is the green picture, the second one stored, and the large view now
    // shows it.
    EXPECT_EQ(gallery->selectedPicture()->view()->image().pixelColor(0, 0), QColor(Qt::green));
    gallery->reject();
    settle();
    // Each opening starts at the first picture.
    press(page, card.actionRect(RoomCard::pictureAction));
    settle();
    ASSERT_NE(openDialog<ImagesGallery>(), nullptr);
    EXPECT_EQ(openDialog<ImagesGallery>()->selectedIndex(), 0);
}

TEST_F(InventoryPageTest, deletingAsksFirstThenRemovesTheRoom)
{
    const QString id = room(QStringLiteral("101"), doubleType);
    auto *page = show(new InventoryPage);
    ASSERT_TRUE(until([&] { return page->cardCount() == 1 && page->card(0); }));
    press(page, page->card(0)->actionRect(RoomCard::deleteAction));
    // Delete asks first; answering no leaves both the card and the row untouched.
    ASSERT_NE(openDialog<ConfirmDialog>(), nullptr);
    EXPECT_EQ(openDialog<ConfirmDialog>()->message(), QStringLiteral("Do you want to delete this element ?"));
    answerConfirmation(false);
    EXPECT_EQ(page->cardCount(), 1);
    EXPECT_FALSE(storedRoom(QStringLiteral("101"))->deletedAt.has_value());

    press(page, page->card(0)->actionRect(RoomCard::deleteAction));
    answerConfirmation(true);
    // Answering yes soft-deletes the room: the row stays with deletedAt set, which storedRoom
    // still finds because it reads deleted rows too.
    ASSERT_TRUE(until([&] { return page->cardCount() == 0; }));
    EXPECT_TRUE(storedRoom(QStringLiteral("101"))->deletedAt.has_value());
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Delete successful")});
    // With the only room gone, the page shows its no-data message.
    EXPECT_EQ(page->messageText(), QStringLiteral("No data found"));
    Q_UNUSED(id);
}

TEST_F(InventoryPageTest, aRoomWithReservationsIsNotDeletedAndTheCardSaysWhy)
{
    const QString id = room(QStringLiteral("101"), doubleType);
    // One expected reservation on room 101 is what makes its deletion refused.
    job([&](sql::Connection &c) {
        return insert(c, ReservationsCompanion{.reference = Value(QStringLiteral("26-ABCD-2")),
                                               .checkIn = Value(QDateTime(QDate(2026, 8, 1), QTime(12, 0))),
                                               .checkOut = Value(QDateTime(QDate(2026, 8, 3), QTime(12, 0))),
                                               .stayStatus = Value(StayStatus::expected),
                                               .paymentStatus = Value(PaymentStatus::pending),
                                               .clientId = Value(QStringLiteral("c1")),
                                               .roomId = Value(id)});
    });
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        auto *page = show(new InventoryPage);
        ASSERT_TRUE(until([&] { return page->cardCount() == 1 && page->card(0); }));
        press(page, page->card(0)->actionRect(RoomCard::deleteAction));
        // The confirmation is accepted, yet the room is kept and a toast in the active language
        // gives the reason.
        answerConfirmation(true);
        const QString why = loc->pick(u"Cet espace a encore des réservations : il ne peut pas être supprimé",
                                      u"This room still has reservations and cannot be deleted");
        ASSERT_TRUE(until([&] { return toastShown(why); }));
        EXPECT_FALSE(storedRoom(QStringLiteral("101"))->deletedAt.has_value());
        EXPECT_EQ(page->cardCount(), 1);
    }
}

TEST_F(InventoryPageTest, editOpensTheFormWithTheRoomsValuesAndAmenitiesTicked)
{
    const QString id = room(QStringLiteral("101"), suiteType);
    link(id, tv);
    auto *page = show(new InventoryPage);
    ASSERT_TRUE(until([&] { return page->cardCount() == 1 && page->card(0); }));
    EXPECT_EQ(page->card(0)->amenityLabels(), QStringList{QStringLiteral("TV")});
    press(page, page->card(0)->actionRect(RoomCard::editAction));
    settle();
    auto *form = openDialog<RoomForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->numberInput()->text(), QStringLiteral("101"));
    EXPECT_EQ(form->priceInput()->text(), QStringLiteral("25000.0"));
    // Opening the edit sets the shared selection providers to the room's category, type and
    // amenities, and the form's type field and amenity chips show the same.
    EXPECT_EQ(appContainer().read(selectedRoomCatProvider), std::optional<QString>(rooms));
    EXPECT_EQ(appContainer().read(selectedRoomTypeProvider), std::optional<QString>(suiteType));
    EXPECT_EQ(appContainer().read(selectedAmenitiesProvider), QStringList{tv});
    EXPECT_EQ(form->typeField()->comboBox()->currentText(), QStringLiteral("Suite"));
    QStringList ticked;
    for (const SelectButton *chip : form->amenityChips())
        if (chip->isSelected())
            ticked.append(chip->text());
    EXPECT_EQ(ticked, QStringList{QStringLiteral("TV")});
}

// At 1366 x 768 and 1920 x 1080, in both languages, a card holds in its cell without a scroll bar
// of its own: the number shows whole, and amenities that do not fit are told by "+N", which lists
// them as its tooltip. No widget is made per card.
TEST_F(InventoryPageTest, aCardHoldsInItsCellWithItsNumberWholeAndTheOtherAmenitiesInATooltip)
{
    // Room 1208 gets 14 amenities, more than a card can list, and a second room has the long
    // number "12B-Annexe".
    const QString crowded = room(QStringLiteral("1208"), doubleType);
    QStringList labels;
    for (int i = 0; i < 14; ++i) {
        labels.append(QStringLiteral("Equipement numéro %1").arg(i));
        link(crowded, amenity(labels.back()));
    }
    room(QStringLiteral("12B-Annexe"), suiteType);
    for (const AppLocalizations *loc : {&english, &french})
        for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(loc->localeName().toStdString() + " " + std::to_string(size.width()));
            AppLocalizations::setCurrent(*loc);
            auto *page = show(new InventoryPage);
            window->resize(size);
            settle();
            ASSERT_TRUE(until([&] { return page->cardCount() == 2 && page->card(0) && page->card(1); }));
            // The viewport has no child widgets, so every card is painted.
            EXPECT_TRUE(page->grid()->viewport()->findChildren<QWidget *>().isEmpty());
            // The number's width is measured at 12 pixels and must fit its rectangle with 16
            // pixels to spare.
            const QFontMetrics metrics([&] {
                QFont font = page->font();
                font.setPixelSize(12);
                return font;
            }());
            for (int i = 0; i < 2; ++i) {
                const RoomCard card = *page->card(i);
                // A contentBottom below the card's bottom would need a scroll bar inside the card.
                EXPECT_LE(card.contentBottom(), card.rect().bottom()) << "no scrolling inside a card";
                const QString number = card.room().number.value_or(QString());
                EXPECT_LE(metrics.horizontalAdvance(number) + 16, card.numberRect().width())
                    << number.toStdString();
                EXPECT_TRUE(card.rect().contains(card.actionRect(RoomCard::deleteAction)));
                // The number's rectangle must not overlap the edit action, so the number is never
                // covered.
                EXPECT_FALSE(card.numberRect().intersects(card.actionRect(RoomCard::editAction)));
            }
            // In number order: 12B-Annexe (12) before 1208.
            const RoomCard full = *page->card(1);
            ASSERT_EQ(full.numberText(), QStringLiteral("No 1208"));
            // Fewer amenities are shown than the room has, so the rest go to the "+N" tooltip.
            ASSERT_LT(full.shownAmenities().size(), labels.size());
            QStringList told;
            // Each tip lists its amenities one per line. Split back into labels and added after
            // the shown ones, they must give exactly the room's list in order, so no amenity is
            // lost or repeated.
            for (const RowTarget &tip : full.geometry().tips)
                told += tip.toolTip.split(QLatin1Char('\n'));
            EXPECT_EQ(full.shownAmenities() + told, full.amenityLabels());
            // Destroying the window drops the page before the next language and size.
            window.reset();
        }
}

} // namespace
