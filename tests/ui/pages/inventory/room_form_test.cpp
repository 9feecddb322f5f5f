/*
 * Tests the room form on its own, opened either for a new space or to edit a stored room. It
 * covers field checks in both languages, what a save stores (the room, its amenity links and its
 * pictures), a taken room number, negative values, picture deletion and the busy state. openForm
 * shows a new test window with a toast overlay and opens the form over it. choose, tick and fill
 * drive the fields as a user would, category before type. After a save, the tests read the rows
 * back, and stored() turns one into a RoomModel to compare its fields.
 */
#include "ui/common/busy_button.h"
#include "ui/common/choice_field.h"
#include "ui/common/custom_input.h"
#include "ui/common/select_button.h"
#include "ui/pages/inventory/room_form.h"
#include "state/providers/amenity_provider.h"
#include "state/providers/room_category_provider.h"
#include "state/providers/room_provider.h"
#include "state/providers/room_type_provider.h"
#include "inventory_fixture.h"

#include <QAbstractButton>
#include <QComboBox>

using namespace quelmo;

namespace {

class RoomFormTest : public test::InventoryTest
{
protected:
    // A form in the test window (the page that opens it is the inventory).
    RoomForm *openForm(std::optional<RoomModel> room = std::nullopt)
    {
        // Each call makes a new window, so a second openForm replaces the earlier window.
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        installToastOverlay(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        RoomForm *form = RoomForm::open(std::move(room), window.get());
        settle();
        return form;
    }

    static void choose(ChoiceField *field, const QString &id)
    {
        QComboBox *combo = field->comboBox();
        const int index = combo->findData(id);
        // An ASSERT in a void helper returns from the helper only; the test itself goes on.
        ASSERT_GE(index, 0) << id.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which QComboBox sends only for a user's choice,
        // so it is emitted here for the form to react as it would to a user.
        Q_EMIT combo->activated(index);
        settle();
    }

    static void tick(RoomForm *form, const QString &label)
    {
        for (SelectButton *chip : form->amenityChips())
            if (chip->text() == label) {
                QTest::mouseClick(chip, Qt::LeftButton);
                settle();
                return;
            }
        // Reached only when no chip carries that label.
        ADD_FAILURE() << "no chip " << label.toStdString();
    }

    void fill(RoomForm *form, const QString &number)
    {
        // The category is chosen first because choosing another category clears the type, as a
        // test below shows.
        choose(form->categoryField(), rooms);
        choose(form->typeField(), doubleType);
        form->numberInput()->setText(number);
        form->capacityInput()->setText(QStringLiteral("3"));
        form->floorInput()->setText(QStringLiteral("2"));
        form->priceInput()->setText(QStringLiteral("30000.5"));
    }

    static void save(RoomForm *form)
    {
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        settle();
    }

    static RoomModel stored(const QString &number)
    {
        const std::optional<Room> row = storedRoom(number);
        EXPECT_TRUE(row.has_value()) << number.toStdString();
        // A missing row records a failure and yields an empty model, so the caller can still run.
        return row ? RoomModel::fromData(*row) : RoomModel();
    }
};

TEST_F(RoomFormTest, saveChecksEveryFieldInBothLanguagesAndStoresNothing)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        RoomForm *form = openForm();
        // "two" is no number and "12,5" uses a comma, so both are invalid data; the number,
        // category, type and floor were left empty and are required.
        form->capacityInput()->setText(QStringLiteral("two"));
        form->priceInput()->setText(QStringLiteral("12,5"));
        save(form);
        EXPECT_EQ(form->numberInput()->errorText(), loc->fieldRequired());
        EXPECT_EQ(form->categoryField()->errorText(), loc->fieldRequired());
        EXPECT_EQ(form->typeField()->errorText(), loc->fieldRequired());
        EXPECT_EQ(form->capacityInput()->errorText(), loc->invalidData());
        EXPECT_EQ(form->floorInput()->errorText(), loc->fieldRequired());
        EXPECT_EQ(form->priceInput()->errorText(), loc->invalidData());
        EXPECT_TRUE(form->isVisible());
        closeDialogs();
    }
    EXPECT_TRUE(storedRooms().isEmpty());
    // Field checks show errors under the fields only, never as a toast.
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(RoomFormTest, aNewSpaceIsStoredAvailableToInspectWithItsAmenitiesAndPictures)
{
    RoomForm *form = openForm();
    fill(form, QStringLiteral("205"));
    tick(form, QStringLiteral("Wi-Fi"));
    tick(form, QStringLiteral("TV"));
    // A second tick on the same chip unticks it, so only Wi-Fi is linked.
    tick(form, QStringLiteral("TV")); // ticked twice: off again
    const QByteArray png = test::pngOf(QSize(6, 6), Qt::yellow);
    chooser.path = file(QStringLiteral("room.png"), png);
    form->addPicture();
    // The chooser returns the same file twice, which gives two pictures.
    form->addPicture();
    ASSERT_EQ(form->pictures().size(), 2);
    // A picture not yet stored is removed at once, without a confirmation.
    QTest::mouseClick(form->pictureDeleteButtons().at(1), Qt::LeftButton); // not stored: no question
    settle();
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
    ASSERT_EQ(form->pictures().size(), 1);
    // A file that is no picture is refused with a message and adds nothing.
    chooser.path = file(QStringLiteral("notes.png"), "text");
    form->addPicture();
    EXPECT_EQ(form->pictures().size(), 1);

    QPointer<RoomForm> shown(form);
    save(form);
    // A saved form is either deleted or hidden; the QPointer covers both cases.
    ASSERT_TRUE(until([&] { return shown.isNull() || !shown->isVisible(); }));
    const RoomModel room = stored(QStringLiteral("205"));
    EXPECT_EQ(room.price, std::optional<double>(30000.5));
    EXPECT_EQ(room.capacity, std::optional<qint64>(3));
    EXPECT_EQ(room.floor, std::optional<qint64>(2));
    EXPECT_EQ(room.typeId, std::optional<QString>(doubleType));
    EXPECT_EQ(room.hotelId, std::optional<QString>(QStringLiteral("h1")));
    // A new space starts out available and to be inspected, in the current hotel h1.
    EXPECT_EQ(room.hkStatus, std::optional<HKStatus>(HKStatus::toInspect));
    EXPECT_EQ(room.occStatus, OccupancyStatus::available);
    EXPECT_EQ(storedAmenityIds(*room.id), QStringList{wifi});
    const QList<RoomImage> pictures = storedPictures(*room.id);
    ASSERT_EQ(pictures.size(), 1);
    // Kept in its stored form: a JPEG at the size the screens show.
    EXPECT_EQ(pictures.front().image, std::optional<QByteArray>(storedPicture(png, roomPictureKeep)));
    QStringList toasts = toastMessages();
    // Sorted, so the order in which the two toasts appeared does not matter.
    toasts.sort();
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("Choose a PNG or JPG image"),
                                   QStringLiteral("Item added successfully")}));
}

TEST_F(RoomFormTest, aTakenNumberShowsUnderNumberUntilChangedAndTheNextSaveCloses)
{
    room(QStringLiteral("101"), doubleType);
    // Number 102 is taken only in h2, so it is free in the current hotel.
    room(QStringLiteral("102"), doubleType, QStringLiteral("h2")); // another hotel's number: no clash
    AppLocalizations::setCurrent(french);
    RoomForm *form = openForm();
    fill(form, QStringLiteral("101"));
    save(form);
    // The clash is found during the save, so the test waits for the error to appear.
    ASSERT_TRUE(until([&] { return form->numberInput()->hasError(); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->numberInput()->errorText(),
              std::optional<QString>(QStringLiteral("Ce numéro de chambre est déjà pris dans cet hôtel")));
    EXPECT_TRUE(toastMessages().isEmpty());
    // The saving flag is cleared after the refusal, so the next save is not blocked.
    EXPECT_FALSE(appContainer().read(isSavingRoomProvider));
    EXPECT_EQ(form->priceInput()->text(), QStringLiteral("30000.5")); // the input stays

    form->numberInput()->setText(QStringLiteral("102"));
    // Editing the number clears its error at once, before saving.
    EXPECT_FALSE(form->numberInput()->hasError());
    QPointer<RoomForm> shown(form);
    save(form);
    ASSERT_TRUE(until([&] { return shown.isNull() || !shown->isVisible(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Élément ajouté avec succès")});
    // The two seeded rooms plus the new one.
    EXPECT_EQ(storedRooms().size(), 3);
}

TEST_F(RoomFormTest, aNegativePriceCapacityOrFloorIsRefusedWithItsMessage)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        RoomForm *form = openForm();
        fill(form, QStringLiteral("101"));
        // fill set valid values; these three replace them with negatives, each refused with the
        // same message.
        form->capacityInput()->setText(QStringLiteral("-2"));
        form->floorInput()->setText(QStringLiteral("-1"));
        form->priceInput()->setText(QStringLiteral("-0.5"));
        save(form);
        const QString negative = loc->pick(u"La valeur ne peut pas être négative", u"Must not be negative");
        EXPECT_EQ(form->capacityInput()->errorText(), negative);
        EXPECT_EQ(form->floorInput()->errorText(), negative);
        EXPECT_EQ(form->priceInput()->errorText(), negative);
        EXPECT_TRUE(form->isVisible());
        closeDialogs();
    }
    EXPECT_TRUE(storedRooms().isEmpty());

    // Nought is a value like any other.
    RoomForm *form = openForm();
    fill(form, QStringLiteral("001"));
    form->floorInput()->setText(QStringLiteral("0"));
    form->priceInput()->setText(QStringLiteral("0"));
    save(form);
    ASSERT_TRUE(until([&] { return storedRoom(QStringLiteral("001")).has_value(); }));
    EXPECT_EQ(stored(QStringLiteral("001")).floor, std::optional<qint64>(0));
}

TEST_F(RoomFormTest, anEditSendsOnlyTheNewPictureKeepsTheRoomsOccupancyAndAsksForAnInspection)
{
    const QString id = room(QStringLiteral("101"), suiteType);
    const QString kept = picture(id, Qt::red);
    const QString removed = picture(id, Qt::green);
    // stored() gives the room without its type, so the suite type and its category are attached
    // for the form to preselect both.
    RoomModel room = stored(QStringLiteral("101"));
    RoomTypeModel type;
    type.id = suiteType;
    type.categoryId = rooms;
    room.roomType = type;
    RoomForm *form = openForm(room);
    ASSERT_TRUE(until([&] { return form->pictures().size() == 2; }));
    EXPECT_EQ(form->capacityInput()->text(), QStringLiteral("2"));

    // A stored picture asks first; Cancel keeps it, Confirm deletes it.
    const int removedIndex = form->pictures().at(0).id == removed ? 0 : 1;
    QTest::mouseClick(form->pictureDeleteButtons().at(removedIndex), Qt::LeftButton);
    answerConfirmation(false);
    EXPECT_EQ(form->pictures().size(), 2);
    QTest::mouseClick(form->pictureDeleteButtons().at(removedIndex), Qt::LeftButton);
    answerConfirmation(true);
    // Confirming deletes the stored picture at once, with its own toast, before any save.
    ASSERT_TRUE(until([&] { return form->pictures().size() == 1; }));
    EXPECT_EQ(form->pictures().front().id, std::optional<QString>(kept));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Delete successful")});

    const QByteArray png = test::pngOf(QSize(5, 5), Qt::blue);
    chooser.path = file(QStringLiteral("new.png"), png);
    form->addPicture();
    form->floorInput()->setText(QStringLiteral("4"));
    tick(form, QStringLiteral("Wi-Fi"));
    // Save pressed twice: the edit runs once (no saving flag of its own), so one picture is added.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return toastShown(QStringLiteral("Update successful")); }));
    settle();
    const RoomModel saved = stored(QStringLiteral("101"));
    EXPECT_EQ(saved.floor, std::optional<qint64>(4));
    // A guest is in the room (occupied, clean): it stays occupied and is to be inspected.
    EXPECT_EQ(saved.hkStatus, std::optional<HKStatus>(HKStatus::toInspect));
    EXPECT_EQ(saved.occStatus, OccupancyStatus::occupied);
    const QList<RoomImage> pictures = storedPictures(id);
    // The kept picture plus the new one; the deleted picture is gone.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(storedAmenityIds(id), QStringList{wifi});
    EXPECT_EQ(toastMessages().count(QStringLiteral("Update successful")), 1);
}

TEST_F(RoomFormTest, anEditToAnotherRoomsNumberIsAnErrorToastNotTheNumberMessage)
{
    room(QStringLiteral("101"), doubleType);
    room(QStringLiteral("102"), doubleType);
    // Room 102 is edited to take 101's number; this clash comes back as a toast only, with no
    // error under the number field.
    RoomForm *form = openForm(stored(QStringLiteral("102")));
    choose(form->categoryField(), rooms);
    choose(form->typeField(), doubleType);
    form->numberInput()->setText(QStringLiteral("101"));
    save(form);
    ASSERT_TRUE(until([&] { return !toastMessages().isEmpty(); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->numberInput()->hasError());
    EXPECT_EQ(toastMessages(),
              QStringList{QStringLiteral("This room number is already taken in this hotel")});
    // The failed edit leaves room 102 stored as clean, not to be inspected.
    EXPECT_EQ(stored(QStringLiteral("102")).hkStatus, std::optional<HKStatus>(HKStatus::clean));
}

TEST_F(RoomFormTest, saveIgnoresPressesWhileARoomIsBeingInsertedAndAnotherCategoryClearsTheType)
{
    RoomForm *form = openForm();
    fill(form, QStringLiteral("300"));
    // While the saving flag is set, the save button is busy and a press stores nothing.
    appContainer().set(isSavingRoomProvider, true);
    settle();
    EXPECT_TRUE(form->saveButton()->isBusy());
    save(form);
    EXPECT_TRUE(storedRooms().isEmpty());
    appContainer().set(isSavingRoomProvider, false);
    settle();
    EXPECT_FALSE(form->saveButton()->isBusy());

    EXPECT_EQ(appContainer().read(selectedRoomTypeProvider), std::optional<QString>(doubleType));
    // Switching to Salles clears the selected type; the type dropdown then lists Salles's single
    // type with nothing selected.
    choose(form->categoryField(), halls);
    EXPECT_EQ(appContainer().read(selectedRoomTypeProvider), std::nullopt);
    EXPECT_EQ(form->typeField()->comboBox()->count(), 1);
    EXPECT_EQ(form->typeField()->comboBox()->currentIndex(), -1);
}

TEST_F(RoomFormTest, closingTheFormReleasesTheSelectionSoTheNextStartsEmpty)
{
    RoomForm *form = openForm();
    fill(form, QStringLiteral("400"));
    tick(form, QStringLiteral("TV"));
    // Cancel clears the shared selections, so the next form starts with no category, no amenities
    // and an empty number.
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    settle();
    form = openForm();
    EXPECT_EQ(appContainer().read(selectedRoomCatProvider), std::nullopt);
    EXPECT_EQ(appContainer().read(selectedAmenitiesProvider), QStringList());
    EXPECT_TRUE(form->numberInput()->text().isEmpty());
    EXPECT_TRUE(storedRooms().isEmpty());
}

} // namespace
