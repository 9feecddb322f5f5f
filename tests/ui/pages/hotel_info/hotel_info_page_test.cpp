/*
 * Checks the hotel information page against seeded hotels. The page shows the current hotel's
 * stored fields and lists the hotels of its group in a property chooser. Choosing another hotel
 * moves the app's current hotel, and only a real picture replaces the logo. Each test shows a
 * fresh page and waits with until() for the asynchronous load. It then reads the page, or reads
 * the database directly through stored().
 */
#include "ui/common/user_avatar.h"
#include "ui/pages/hotel_info/hotel_info_page.h"
#include "ui/pages/inventory/inventory_page.h"
#include "ui/pages/inventory/room_card.h"
#include "ui/pages/settings_pages_fixture.h"
#include "state/providers/hotel_provider.h"

#include <QAbstractButton>
#include <QComboBox>

using namespace quelmo;

namespace {

class HotelInfoPageTest : public test::SettingsPagesTest
{
protected:
    void SetUp() override
    {
        SettingsPagesTest::SetUp();
        // Every test expects h1 "Hôtel du Lac" (an inn in Kribi, in XAF) and h2 "Hôtel de la
        // Plage" of the same group to be stored before any page is built.
        seedHotels();
    }

    // Reads every hotel row straight from the database, bypassing the page and its providers, and
    // converts the one whose id matches; an id with no row gives std::nullopt.
    static std::optional<HotelModel> stored(const QString &id)
    {
        const auto rows = job([](sql::Connection &c) { return readRecords(c, HotelsTable(), sql::Expr()); });
        for (const Hotel &row : rows)
            if (row.id == id)
                return HotelModel::fromData(row);
        return std::nullopt;
    }
};

TEST_F(HotelInfoPageTest, showsTheCurrentHotelWithItsTypeUntranslatedAndTheHotelsOfItsGroup)
{
    // The same assertions run in both locales, so texts that must not be translated, such as the
    // type "inn", are caught if they change with the language.
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        auto *page = show(new HotelInfoPage);
        // A count of 2 means both hotels of h1's group have loaded; reading the fields before that
        // could see an empty page.
        ASSERT_TRUE(until([&] { return !page->isLoading() && page->propertyChoice()->count() == 2; }));
        EXPECT_EQ(page->fieldText(HotelInfoField::name), QStringLiteral("Hôtel du Lac"));
        EXPECT_EQ(page->fieldText(HotelInfoField::type), QStringLiteral("inn"));
        EXPECT_EQ(page->fieldText(HotelInfoField::description), QStringLiteral("Au bord du lac"));
        EXPECT_EQ(page->fieldText(HotelInfoField::city), QStringLiteral("Kribi"));
        EXPECT_EQ(page->fieldText(HotelInfoField::website), QString());
        EXPECT_EQ(page->fieldText(HotelInfoField::currency), QStringLiteral("XAF"));
        EXPECT_EQ(page->fieldText(HotelInfoField::timezone), QString());
        EXPECT_EQ(page->hotelNameText(), QStringLiteral("Hôtel du Lac"));
        EXPECT_EQ(page->logo()->initials(), QStringLiteral("HD"));
        QComboBox *choice = page->propertyChoice();
        ASSERT_EQ(choice->count(), 2);
        EXPECT_EQ(choice->currentData().toString(), QStringLiteral("h1"));
        // Destroys the window and the page with it, so the next locale starts from a freshly built
        // page.
        window.reset();
    }
}

TEST_F(HotelInfoPageTest, choosingAnotherPropertyMovesTheScreensToItAndWritesNothing)
{
    const QString category = this->category(QStringLiteral("Chambres"));
    const QString type = roomType(QStringLiteral("Double"), category);
    // One room per hotel, so the inventory's only card tells which hotel the screens are showing.
    room(QStringLiteral("101"), type, QStringLiteral("h1"));
    room(QStringLiteral("201"), type, QStringLiteral("h2"));
    auto *page = show(new HotelInfoPage);
    // The inventory page sits in the same window and follows the same current-hotel state, so it
    // shows whether the choice reaches other screens.
    auto *inventory = new InventoryPage;
    window->layout()->addWidget(inventory);
    const auto firstNumber = [inventory] {
        const std::optional<RoomCard> card = inventory->card(0);
        return card ? card->numberText() : QString();
    };
    ASSERT_TRUE(until([&] { return inventory->cardCount() == 1 && page->propertyChoice()->count() == 2; }));
    EXPECT_EQ(firstNumber(), QStringLiteral("No 101"));

    QComboBox *choice = page->propertyChoice();
    const int plage = choice->findData(QStringLiteral("h2"));
    ASSERT_GE(plage, 0);
    choice->setCurrentIndex(plage);
    // In Qt, setCurrentIndex alone does not emit activated(), so the signal is emitted by hand to
    // act like a user's pick.
    Q_EMIT choice->activated(plage);
    ASSERT_TRUE(until([&] {
        return page->fieldText(HotelInfoField::name) == QStringLiteral("Hôtel de la Plage") &&
               inventory->cardCount() == 1 && firstNumber() == QStringLiteral("No 201");
    }));
    EXPECT_EQ(appContainer().read(hotelIdProvider), std::optional<QString>(QStringLiteral("h2")));
    EXPECT_EQ(page->fieldText(HotelInfoField::name), QStringLiteral("Hôtel de la Plage"));
    EXPECT_EQ(page->fieldText(HotelInfoField::type), QStringLiteral("hotel"));
    EXPECT_EQ(choice->currentData().toString(), QStringLiteral("h2"));
    ASSERT_EQ(inventory->cardCount(), 1);
    EXPECT_EQ(firstNumber(), QStringLiteral("No 201"));
    // The choice only moves the current hotel: h1's stored row keeps its name.
    EXPECT_EQ(stored(QStringLiteral("h1"))->name, QStringLiteral("Hôtel du Lac"));
}

TEST_F(HotelInfoPageTest, editedFieldsAreNeverSavedAndComeBackFromTheHotel)
{
    auto *page = show(new HotelInfoPage);
    page->setFieldText(HotelInfoField::name, QStringLiteral("Autre nom"));
    // The edit is made but never saved: the page is destroyed and pending work is settled before
    // the stored row is checked.
    window.reset();
    settle();
    EXPECT_EQ(stored(QStringLiteral("h1"))->name, QStringLiteral("Hôtel du Lac"));
    page = show(new HotelInfoPage);
    EXPECT_TRUE(
        until([&] { return page->fieldText(HotelInfoField::name) == QStringLiteral("Hôtel du Lac"); }));
}

TEST_F(HotelInfoPageTest, aPickedPictureBecomesTheLogoAndARefusedFileChangesNothing)
{
    auto *page = show(new HotelInfoPage);
    ASSERT_TRUE(until([&] { return page->hotelNameText() == QStringLiteral("Hôtel du Lac"); }));
    ASSERT_NE(page->logo()->editButton(), nullptr);

    // Cancelled: nothing asked of the database, nothing shown.
    QTest::mouseClick(page->logo()->editButton(), Qt::LeftButton);
    settle();
    // The chooser was asked once, and with no path set nothing is read, stored or toasted.
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_FALSE(stored(QStringLiteral("h1"))->bytes.has_value());
    EXPECT_TRUE(toastMessages().isEmpty());

    // Not a picture: an error toast, the logo as it was.
    chooser.path = file(QStringLiteral("logo.png"), "plain text");
    page->changeLogo();
    settle();
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Choose a PNG or JPG image")});
    EXPECT_FALSE(stored(QStringLiteral("h1"))->bytes.has_value());

    const QByteArray png = test::pngOf(QSize(16, 16), Qt::blue);
    chooser.path = file(QStringLiteral("real.png"), png);
    page->changeLogo();
    ASSERT_TRUE(until([&] { return page->logo()->source() == UserAvatar::Source::bytes; }));
    // The stored bytes are the picture as storedPicture() turns it with logoKeep, not the raw PNG
    // file.
    EXPECT_EQ(stored(QStringLiteral("h1"))->bytes, std::optional<QByteArray>(storedPicture(png, logoKeep)));
    EXPECT_EQ(stored(QStringLiteral("h1"))->name, QStringLiteral("Hôtel du Lac"));
    EXPECT_EQ(page->logo()->source(), UserAvatar::Source::bytes);
    // The single toast is the earlier error, which is still listed; the successful change adds
    // none.
    EXPECT_EQ(toastMessages().size(), 1); // no success toast for a logo
}

TEST_F(HotelInfoPageTest, theLogoPreviewOpensOnlyForAHotelWithALogoAddress)
{
    auto *page = show(new HotelInfoPage);
    ASSERT_TRUE(until([&] { return page->hotelNameText() == QStringLiteral("Hôtel du Lac"); }));
    // A click inside the logo, away from its edit button; h1 has no logo address, so no preview
    // opens.
    QTest::mouseClick(page->logo(), Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_EQ(openDialog<QDialog>(), nullptr);

    hotel(QStringLiteral("h3"), QStringLiteral("Résidence Soleil"), HotelType::residence,
          QStringLiteral("file:///nowhere/logo.png"));
    // Setting the provider directly is enough for the open page to switch to h3; the address need
    // not lead to a readable file for the preview to open.
    appContainer().set(hotelIdProvider, std::optional<QString>(QStringLiteral("h3")));
    ASSERT_TRUE(until([&] { return page->hotelNameText() == QStringLiteral("Résidence Soleil"); }));
    EXPECT_EQ(page->fieldText(HotelInfoField::type), QStringLiteral("residence"));
    QTest::mouseClick(page->logo(), Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_NE(openDialog<QDialog>(), nullptr);
}

} // namespace
