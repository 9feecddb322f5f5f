#pragma once

// The reservation form over a real database: the signed-in user's hotel "h1" of group "g1" with
// four double rooms at 20000 a night, two extras, two payment methods and one client on file, the
// clock standing on today at 09:00, and helpers that drive the form's steps as a clerk does.

#include "../screens_fixture.h"
#include "data/dao/reservation_dao.h"
#include "data/database/tables.h"
#include "support/builders.h"
#include "ui/common/custom_input.h"
#include "ui/pages/reservation_form/form_fields.h"
#include "ui/pages/reservation_form/reservation_form.h"
#include "ui/pages/reservation_form/space_card.h"
#include "ui/pages/tasks/date_picker.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/reservation_provider.h"
#include "platform/async/fire_and_forget.h"
#include "platform/clock.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace quelmo::test {

class ReservationFormTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        job([](sql::Connection &c) {
            const StockedHotel stocked =
                insertRow(c, StockedHotelRow{.groupId = QStringLiteral("g1"),
                                             .hotelId = QStringLiteral("h1"),
                                             .method = QString()});
            for (const QString &number : QStringList{u"101"_qs, u"102"_qs, u"103"_qs, u"104"_qs})
                insertRow(c, RoomRow{.number = number,
                                     .typeId = stocked.roomType,
                                     .hotelId = QStringLiteral("h1"),
                                     .synced = false,
                                     .id = QStringLiteral("r") + number});
            for (const QString &label : QStringList{u"Cash"_qs, u"Mobile Money"_qs})
                insertRow(c, MethodRow{.label = label, .id = QStringLiteral("pm-") + label.left(1)});
            for (const QString &label : QStringList{u"Breakfast"_qs, u"Spa"_qs}) {
                ExtrasCompanion extra{
                    .label = Value(label), .price = Value(5000.0), .hotelId = Value(QStringLiteral("h1"))};
                extra.id = Value(QStringLiteral("x-") + label);
                insert(c, extra);
            }
            insertRow(c, ClientRow{.idNumber = QStringLiteral("CNI-1"),
                                   .groupId = QStringLiteral("g1"),
                                   .name = QStringLiteral("Moussa Diallo"),
                                   .type = ClientType::company,
                                   .phone = QString(),
                                   .email = QStringLiteral("moussa@example.org"),
                                   .fidelityStatus = FidelityStatus::gold,
                                   .preferences = QString(),
                                   .synced = false,
                                   .id = QStringLiteral("c-moussa")});
        });
        signIn();
        // Offline: no synchronisation run marks the new rows as sent while a test counts them.
        connectivity.setOnline(false);
        start(QStringLiteral("/home"));
        toastOverlay()->setDuration(std::chrono::milliseconds(100000));
    }

    void TearDown() override { ScreensTest::TearDown(); }

    // Opens the form as the header's button does, and waits for the current hotel.
    ReservationForm *open()
    {
        fireAndForget(appRouter().push(QStringLiteral("/reservation_form")));
        drainEvents();
        ReservationForm *form = find<ReservationForm>();
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(spinUntil([] { return appContainer().read(currentGroupIdProvider).has_value(); }));
        return form;
    }

    static int step() { return appContainer().read(activeStepProvider); }
    static ReservationModel draft() { return appContainer().read(newReservationProvider); }

    void press(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
    }

    void fillCustomer(ReservationForm *form, const QString &idNumber = QStringLiteral("CNI-9"))
    {
        form->nameInput()->setText(QStringLiteral("Binta Sow"));
        form->emailInput()->setText(QStringLiteral("binta@example.org"));
        form->phoneInput()->setText(QStringLiteral("690000001"));
        form->idNumberInput()->setText(idNumber);
        form->clientTypeField()->setValue(int(ClientType::individual));
    }

    // Picks `day` in the date picker of the check-in or check-out field.
    void pickDate(ReservationForm *form, bool checkIn, const QDate &day)
    {
        press(checkIn ? form->checkInButton() : form->checkOutButton());
        DatePickerDialog *picker = form->datePicker();
        ASSERT_NE(picker, nullptr);
        picker->calendar()->setSelectedDate(day);
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        drainEvents();
    }

    SpaceCard *card(ReservationForm *form, const QString &number)
    {
        EXPECT_TRUE(spinUntil([&] { return form->spaceGrid()->state() == QStringLiteral("data"); }));
        for (SpaceCard *card : form->spaceGrid()->cards())
            if (card->room().number == number)
                return card;
        return nullptr;
    }

    // Customer, stay (the default dates, or one night `daysAhead` days later) and room `number`:
    // on the pricing step.
    void reachPricing(ReservationForm *form, const QString &number = QStringLiteral("101"),
                      const QString &idNumber = QStringLiteral("CNI-9"), int daysAhead = 0)
    {
        fillCustomer(form, idNumber);
        next(form);
        if (daysAhead > 0) {
            pickDate(form, false, QDate::currentDate().addDays(daysAhead + 1));
            pickDate(form, true, QDate::currentDate().addDays(daysAhead));
        }
        next(form);
        SpaceCard *room = card(form, number);
        ASSERT_NE(room, nullptr);
        QTest::mouseClick(room, Qt::LeftButton);
        drainEvents();
        next(form);
        ASSERT_EQ(step(), 3);
    }

    // Chooses a payment method once the methods are listed.
    void chooseMethod(ReservationForm *form, const QString &id)
    {
        ASSERT_TRUE(spinUntil([&] { return form->paymentMethodField()->comboBox()->count() == 2; }));
        form->paymentMethodField()->setValue(id);
    }

    void next(ReservationForm *form)
    {
        form->next();
        drainEvents();
    }

    // A stay of Moussa's holding the room from today at 12:00 to tomorrow, stored directly (as
    // another desk's, pulled by the synchronisation).
    static void holdRoom(const QString &roomId, const QString &reference)
    {
        seed(StayRow{.roomId = roomId,
                     .clientId = QStringLiteral("c-moussa"),
                     .checkIn = today(),
                     .checkOut = today().addDays(1),
                     .reference = reference});
    }

    // The stored reservations (every new row is still unsynchronised).
    static QList<ReservationModel> stored() { return await(ReservationDao::getUnsyncedReservations()); }

    ManualClock clock{QDateTime(QDate::currentDate(), QTime(9, 0))};
    ScopedClockOverride clockOverride{clock};
};

} // namespace quelmo::test
