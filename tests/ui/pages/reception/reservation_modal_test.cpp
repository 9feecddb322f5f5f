/*
 * Tests the reservation dialog against the reception fixture's real database. Each test makes one
 * two-night stay in room 12 for guest CNI-1 and opens the dialog with showReservationModal. It
 * then works the ReservationModal inside it: text is set or typed into fields, buttons are
 * clicked, combo boxes emit activated, and each confirmation is answered through answer(). Results
 * are read back from the stored rows through the DAOs, from the toasts and from the modal's own
 * texts. One test also calls allowedStayStatuses directly against the fixture's clock, 1 July
 * 09:00.
 */
#include "data/models/stay_rules.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/field_message.h"
#include "ui/pages/reception/reception_support.h"
#include "ui/pages/reception/reservation_dialog.h"
#include "data/dao/payment_dao.h"
#include "reception_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

using namespace quelmo;

namespace {

// Shares one room, one guest and one stay across a test; `dialog` is a QPointer, so it reads null
// once the dialog object is destroyed.
class ReservationModalTest : public test::ReceptionTest
{
protected:
    void SetUp() override
    {
        ReceptionTest::SetUp();
        // Room 12 and CNI-1 are the values that the expected field texts and history rows check
        // against.
        roomId = room(QStringLiteral("12"));
        clientId = client(QStringLiteral("CNI-1"));
        // Two nights at 20 000: 40 000 to pay.
        reservationId = stay(roomId, clientId, at(7, 1, 12), at(7, 3, 11));
    }

    // Replaces `dialog` on each call. The wait lasts until the modal exists and its method box
    // holds at least one entry, so fillPayment's findText("Cash") can find the method. If the wait
    // times out, the modal returned may be null, which is why every caller asserts on it.
    ReservationModal *open(const QString &id)
    {
        dialog = showReservationModal(window.get(), id);
        EXPECT_TRUE(
            test::spinUntil([this] { return dialog->modal() && dialog->modal()->methodBox()->count() > 0; }));
        return dialog->modal();
    }

    QList<PaymentModel> payments() const
    {
        // Reads the stay's stored payments straight from the database, not from the dialog, so a
        // payment counts only once it is written.
        return test::await(PaymentDao::getPaymentsByResId(reservationId));
    }

    // Fills the payment form without pressing Collect; with chooseMethod false the method box is
    // left with no selection, index -1.
    void fillPayment(ReservationModal *modal, const QString &amount, bool chooseMethod = true)
    {
        modal->amountInput()->setText(amount);
        // An index of -1 clears the selection; this is the case where the method's "required"
        // message is expected.
        modal->methodBox()->setCurrentIndex(
            chooseMethod ? modal->methodBox()->findText(QStringLiteral("Cash")) : -1);
    }

    QString roomId, clientId, reservationId;
    // Tests that close the dialog and call open() again get a fresh dialog here each time.
    QPointer<ReservationDialog> dialog;
};

// Paid: 15 000 + 5 000 = 20 000. Total: 40 000 for the room + 1 000 breakfast = 41 000. Balance:
// 41 000 − 20 000 = 21 000.
TEST_F(ReservationModalTest, showsTheGuestTheStayTheFiguresAndThePaymentsInOrder)
{
    // The two payments are dated 1 and 2 July, so the history must list them in that order,
    // whatever order rows come back from storage.
    payment(reservationId, 15000, at(7, 1, 10));
    payment(reservationId, 5000, at(7, 2, 10));
    extra(reservationId, QStringLiteral("Breakfast"));
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->statusBadgeText(), QStringLiteral("Active"));
    QStringList fields;
    for (CustomInput *input : modal->readOnlyFields()) {
        EXPECT_TRUE(input->lineEdit()->isReadOnly());
        fields.append(input->text());
    }
    const ReservationModel r = stored(reservationId);
    // The read-only fields come in a fixed order; the fifth, at index 4, is the check-in date,
    // which the French test reads by position.
    EXPECT_EQ(fields, (QStringList{*r.reference, QStringLiteral("12"), QStringLiteral("Double"),
                                   QStringLiteral("2"), QStringLiteral("Jul 1, 2026 12:00"),
                                   QStringLiteral("Jul 3, 2026 11:00"), QStringLiteral("2")}));
    // The room's two nights and the breakfast (1 000).
    EXPECT_EQ(modal->totalText(), QStringLiteral("41000 FCFA"));
    EXPECT_EQ(modal->paidText(), QStringLiteral("20000 FCFA"));
    EXPECT_EQ(modal->netText(), QStringLiteral("21000 FCFA"));
    EXPECT_EQ(modal->extraLabels(), QStringList{QStringLiteral("Breakfast")});
    EXPECT_EQ(modal->historyRows(), (QStringList{QStringLiteral("Jul 1, 2026 | Cash | 15000 FCFA"),
                                                 QStringLiteral("Jul 2, 2026 | Cash | 5000 FCFA")}));
    EXPECT_EQ(modal->stayStatusBox()->currentText(), QStringLiteral("Expected"));
}

// The locale is set before opening, so every label, badge and date is built in French from the
// start.
TEST_F(ReservationModalTest, aReservationWithoutExtrasOrPaymentsReadsInFrench)
{
    AppLocalizations::setCurrent(french);
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->statusBadgeText(), QStringLiteral("Actif"));
    EXPECT_TRUE(modal->extraLabels().isEmpty());
    EXPECT_TRUE(modal->historyRows().isEmpty());
    // Index 4 is the check-in field, per the order checked in the first test.
    EXPECT_EQ(modal->readOnlyFields().at(4)->text(), QStringLiteral("1 juil. 2026 12:00"));
    EXPECT_EQ(modal->collectButton()->text(), QStringLiteral("Encaisser paiement"));
    EXPECT_EQ(modal->cancelButton()->text(), QStringLiteral("Annuler la réservation"));
    EXPECT_EQ(modal->stayStatusBox()->currentText(), QStringLiteral("Attendu"));
}

TEST_F(ReservationModalTest, aCancelledReservationAllowsNoActionButTheInertReceiptButton)
{
    // A second, cancelled stay in the same room, 10 to 12 July, so it does not overlap the
    // fixture's stay.
    const QString cancelled = stay(roomId, clientId, at(7, 10), at(7, 12), /*cancelled*/ true);
    ReservationModal *modal = open(cancelled);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->statusBadgeText(), QStringLiteral("Canceled"));
    EXPECT_FALSE(modal->stayStatusBox()->isEnabled());
    EXPECT_FALSE(modal->cancelButton()->isEnabled());
    EXPECT_FALSE(modal->collectButton()->isEnabled());
    EXPECT_TRUE(modal->printButton()->isEnabled());
    // The print button is enabled but does nothing: no confirmation, no toast, and the dialog
    // stays open.
    QTest::mouseClick(modal->printButton(), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
    EXPECT_TRUE(toastMessages().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ReservationModalTest, aRefusedPaymentFormShowsItsMessageAndAsksNothing)
{
    // 40 000 due − 30 000 paid leaves a balance of 10 000, the limit the over-balance cases test
    // against.
    payment(reservationId, 30000, at(7, 1, 10)); // 10 000 left to pay
    struct Case
    {
        const AppLocalizations *loc;
        QString amount;
        bool method;
        std::optional<QString> amountMessage;
        std::optional<QString> methodMessage;
    };
    // Each case pairs what is typed with the message expected under the amount and under the
    // method; nullopt means that field must show no message.
    const Case cases[] = {
        {&english, QString(), true, QStringLiteral("This field is required"), std::nullopt},
        {&english, QStringLiteral("abc"), true, QStringLiteral("Invalid data"), std::nullopt},
        {&french, QStringLiteral("abc"), true, QStringLiteral("Donnée incorrecte"), std::nullopt},
        {&english, QStringLiteral("5000"), false, std::nullopt, QStringLiteral("This field is required")},
        {&french, QString(), false, QStringLiteral("Ce champ est obligatoire"),
         QStringLiteral("Ce champ est obligatoire")},
        {&english, QStringLiteral("0"), true, QStringLiteral("The amount must be greater than 0"),
         std::nullopt},
        {&english, QStringLiteral("-500"), true, QStringLiteral("The amount must be greater than 0"),
         std::nullopt},
        {&english, QStringLiteral("10000.01"), true,
         QStringLiteral("The amount exceeds the balance due (10000 FCFA)"), std::nullopt},
        {&french, QStringLiteral("12000"), true,
         QStringLiteral("Le montant dépasse le reste à payer (10000 FCFA)"), std::nullopt},
    };
    // Each case opens a new dialog after setting its locale, so the messages come out in that
    // case's language.
    for (const Case &c : cases) {
        AppLocalizations::setCurrent(*c.loc);
        ReservationModal *modal = open(reservationId);
        ASSERT_NE(modal, nullptr);
        fillPayment(modal, c.amount, c.method);
        QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
        test::drainEvents();
        // Validation happens on the click itself; only drainEvents runs before the message is
        // read.
        EXPECT_EQ(modal->amountInput()->errorText(), c.amountMessage) << c.amount.toStdString();
        // Under the narrow field, the message shows whole.
        if (c.amountMessage) {
            EXPECT_TRUE(modal->amountInput()->message()->isVisible());
            EXPECT_TRUE(modal->amountInput()->message()->showsWhole())
                << c.amountMessage->toStdString() << " in " << modal->amountInput()->message()->width() << " px";
        }
        EXPECT_EQ(modal->methodError(), c.methodMessage) << c.amount.toStdString();
        // A refused form must not open a confirmation, so nothing can be stored.
        EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
        // Closing before the next iteration lets open() replace `dialog` with a fresh form.
        dialog->close();
        test::drainEvents();
    }
    // Only the payment made at the start of this test remains: none of the cases stored anything.
    EXPECT_EQ(payments().size(), 1);
}

TEST_F(ReservationModalTest, collectingAPaymentAsksStoresItOnceAndShowsItInTheOpenDialog)
{
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    // 10 000 is a quarter of the 40 000 due.
    fillPayment(modal, QStringLiteral("10000"));
    // Refused: nothing stored, the form keeps what was typed.
    QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
    // A refused confirmation stores nothing, and the typed amount is still in the form.
    ASSERT_TRUE(answer(false));
    EXPECT_TRUE(payments().isEmpty());
    EXPECT_EQ(modal->amountInput()->text(), QStringLiteral("10000"));

    QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
    ASSERT_NE(openDialog<ConfirmDialog>(), nullptr);
    EXPECT_EQ(openDialog<ConfirmDialog>()->message(),
              QStringLiteral("Do you want to collect this payment ?"));
    QTest::mouseClick(openDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // While it is stored the button is busy: a second press asks nothing.
    EXPECT_TRUE(modal->collectButton()->isBusy());
    QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);

    ASSERT_TRUE(test::spinUntil([&] { return modal->historyRows().size() == 1; }));
    // The same modal object is still in place after the refresh, so the earlier pointer stays
    // valid.
    EXPECT_EQ(dialog->modal(), modal);
    EXPECT_FALSE(modal->collectButton()->isBusy());
    const QList<PaymentModel> stored = payments();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().amount, 10000.0);
    // m_method is the fixture's "Cash" method, the one fillPayment chose.
    EXPECT_EQ(stored.front().paymentMethodId, m_method);
    // The fixture's fixed clock makes the stored date exactly 1 July 09:00, hence "Jul 1, 2026" in
    // the history.
    EXPECT_EQ(stored.front().date, clock.now());
    EXPECT_EQ(modal->historyRows().front(), QStringLiteral("Jul 1, 2026 | Cash | 10000 FCFA"));
    EXPECT_EQ(modal->paidText(), QStringLiteral("10000 FCFA"));
    // 40 000 − 10 000 = 30 000 left to pay.
    EXPECT_EQ(modal->netText(), QStringLiteral("30000 FCFA"));
    EXPECT_TRUE(modal->amountInput()->text().isEmpty());
    EXPECT_EQ(modal->methodBox()->currentIndex(), -1);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("Payment collected successfully")));
}

// A payment first refused for its empty Amount, then collected: the emptied field shows no message.
TEST_F(ReservationModalTest, afterACollectedPaymentTheEmptiedAmountShowsNoMessage)
{
    // The same stay is used for both languages, so the second pass starts with the payment stored
    // in the first; `before` takes that into account.
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        const qsizetype before = payments().size();
        ReservationModal *modal = open(reservationId);
        ASSERT_NE(modal, nullptr);
        fillPayment(modal, QString());
        QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
        // The empty-amount refusal is checked in the current locale through the localisation's own
        // string.
        EXPECT_EQ(modal->amountInput()->errorText(), loc->fieldRequired());
        QTest::keyClicks(modal->amountInput()->lineEdit(), QStringLiteral("1000"));
        // Typing into the field clears its message at once, before Collect is pressed again.
        EXPECT_EQ(modal->amountInput()->errorText(), std::nullopt);
        QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
        ASSERT_TRUE(answer(true));
        ASSERT_TRUE(test::spinUntil([&] { return payments().size() == before + 1; }));
        ASSERT_TRUE(test::spinUntil([&] { return dialog->modal()->historyRows().size() == before + 1; }));
        // The modal is fetched from the dialog again instead of reusing the earlier pointer.
        modal = dialog->modal();
        EXPECT_TRUE(modal->amountInput()->text().isEmpty());
        EXPECT_EQ(modal->amountInput()->errorText(), std::nullopt);
        dialog->close();
        test::drainEvents();
    }
}

// Each case starts from a stay already in status `from`, picks `chosen`, answers the confirmation,
// then checks the stored stay and its room.
TEST_F(ReservationModalTest, aStayStatusChangeAsksThenCallsTheOperationOfThatStatus)
{
    struct Case
    {
        StayStatus from;
        StayStatus chosen;
        bool confirm;
        StayStatus expected;
        OccupancyStatus roomAfter;
        std::optional<HKStatus> hkAfter;
    };
    // A confirmed check-in occupies the room; a refusal changes nothing; a no-show leaves the room
    // available; a check-out frees the room and marks it dirty.
    const Case cases[] = {
        {StayStatus::expected, StayStatus::checkedIn, true, StayStatus::checkedIn, OccupancyStatus::occupied,
         HKStatus::clean},
        {StayStatus::expected, StayStatus::checkedIn, false, StayStatus::expected, OccupancyStatus::available,
         HKStatus::clean},
        {StayStatus::expected, StayStatus::noShow, true, StayStatus::noShow, OccupancyStatus::available,
         HKStatus::clean},
        {StayStatus::checkedIn, StayStatus::checkedOut, true, StayStatus::checkedOut,
         OccupancyStatus::available, HKStatus::dirty},
    };
    for (const Case &c : cases) {
        // Each case gets its own room (R0 to R3, from the case's index), so one case's occupancy
        // does not affect the next.
        const QString r = room(QStringLiteral("R") + QString::number(&c - cases));
        // Arrival is 08:00, an hour before the clock, so both the check-in and the no-show are
        // allowed from expected.
        const QString id = stay(r, clientId, at(7, 1, 8), at(7, 3, 11));
        // The starting status is written directly in SQL using the enum's constant name, bypassing
        // the dialog's rules.
        job([=](sql::Connection &conn) {
            return conn.execute(QStringLiteral("UPDATE reservations SET stay_status = ? WHERE id = ?"),
                                {constantName(c.from), id});
        });
        ReservationModal *modal = open(id);
        ASSERT_NE(modal, nullptr);
        // Clears earlier toasts so the success check only sees this case's toast.
        toastOverlay()->dismissAll();
        // The box is looked up by its English label because the fixture leaves the locale in
        // English.
        const int index = modal->stayStatusBox()->findText(toTranslate(c.chosen, english));
        modal->stayStatusBox()->setCurrentIndex(index);
        Q_EMIT modal->stayStatusBox()->activated(index);
        ASSERT_NE(openDialog<ConfirmDialog>(), nullptr);
        EXPECT_EQ(openDialog<ConfirmDialog>()->message(),
                  QStringLiteral("Do you want to perform this update ?"));
        answer(c.confirm);
        if (c.confirm) {
            ASSERT_TRUE(test::spinUntil(
                [&] { return toastMessages().contains(QStringLiteral("Update successful")); }));
        }
        test::drainEvents();
        EXPECT_EQ(stored(id).stayStatus, c.expected);
        EXPECT_EQ(storedRoom(r).occStatus, c.roomAfter);
        EXPECT_EQ(storedRoom(r).hkStatus, c.hkAfter);
        EXPECT_EQ(modal->stayStatusBox()->currentText(), toTranslate(c.expected, english));
        dialog->close();
        test::drainEvents();
    }
}

TEST_F(ReservationModalTest, statusesThatContradictTheStayAreNotOffered)
{
    struct Case
    {
        StayStatus current;
        QDateTime checkIn, checkOut;
        QList<StayStatus> allowed;
    };
    // Every case below is judged against this instant.
    const QDateTime now = clock.now(); // 1 July 09:00
    const Case cases[] = {
        {StayStatus::expected, at(7, 1, 12), at(7, 3, 11), {StayStatus::checkedIn, StayStatus::noShow}},
        // Arriving tomorrow: may come early, cannot be absent yet.
        {StayStatus::expected, at(7, 2, 12), at(7, 3, 11), {StayStatus::checkedIn}},
        // The stay is over: too late to arrive.
        {StayStatus::expected, at(6, 28, 12), at(6, 30, 11), {StayStatus::noShow}},
        // A no-show recorded before the hour of arrival may be taken back; later, only a late arrival.
        {StayStatus::noShow, at(7, 1, 12), at(7, 3, 11), {StayStatus::expected, StayStatus::checkedIn}},
        {StayStatus::noShow, at(7, 1, 8), at(7, 3, 11), {StayStatus::checkedIn}},
        // Checked in by the automatic run but never came: no-show; the stay under way is not set
        // back to expected (the next run would check it in again).
        {StayStatus::checkedIn, at(6, 30, 12), at(7, 3, 11), {StayStatus::checkedOut, StayStatus::noShow}},
        // Checked in early, by mistake: back to expected until the hour of arrival.
        {StayStatus::checkedIn,
         at(7, 1, 12),
         at(7, 3, 11),
         {StayStatus::expected, StayStatus::checkedOut, StayStatus::noShow}},
        // A check-out by mistake is undone while the stay lasts.
        {StayStatus::checkedOut, at(6, 30, 12), at(7, 3, 11), {StayStatus::checkedIn}},
        {StayStatus::checkedOut, at(6, 28, 12), at(6, 30, 11), {}},
    };
    for (const Case &c : cases) {
        // Only the dates and the status are set; that is all allowedStayStatuses needs here.
        const ReservationModel r{.checkIn = c.checkIn, .checkOut = c.checkOut, .stayStatus = c.current};
        // QList equality compares order too, so the order in which statuses are offered is part of
        // what is tested.
        EXPECT_EQ(allowedStayStatuses(r, now), c.allowed) << toString(c.current).toStdString();
    }
    ReservationModel cancelled{.checkIn = at(7, 1), .checkOut = at(7, 3), .stayStatus = StayStatus::expected};
    cancelled.isCancelled = true;
    // A cancelled stay offers no status at all, whatever its dates.
    EXPECT_TRUE(allowedStayStatuses(cancelled, now).isEmpty());

    // In the dialog: checking out a guest who never arrived is greyed out, and refused if asked.
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    auto *items = qobject_cast<QStandardItemModel *>(modal->stayStatusBox()->model());
    ASSERT_NE(items, nullptr);
    // The box's items are indexed by the enum's value, so the box lists the statuses in enum
    // order.
    EXPECT_FALSE(items->item(static_cast<int>(StayStatus::checkedOut))->isEnabled());
    EXPECT_TRUE(items->item(static_cast<int>(StayStatus::checkedIn))->isEnabled());
    // chooseStayStatus goes around the greyed-out item; the modal still refuses it, with a toast
    // and no confirmation.
    modal->chooseStayStatus(StayStatus::checkedOut);
    test::drainEvents();
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("This status does not match the stay")));
    EXPECT_EQ(stored(reservationId).stayStatus, StayStatus::expected);
}

// The dialog opens while the stay is expected. Then checkinDue checks the guest in behind it,
// because arrival at 08:00 is before the clock. The action taken from the now-stale dialog must
// work on the stored row.
TEST_F(ReservationModalTest, aDialogLeftOpenWhileTheRunChecksTheGuestInChangesTheStoredStay)
{
    struct Case
    {
        const char *name;
        std::optional<StayStatus> chosen; // none: the cancellation
        StayStatus stored;
        bool cancelled;
    };
    // Cancelling keeps the run's checkedIn status but marks the stay cancelled; choosing no-show
    // replaces checkedIn.
    const Case cases[] = {
        {"cancelled", std::nullopt, StayStatus::checkedIn, true},
        {"never came", StayStatus::noShow, StayStatus::noShow, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rooms are named after the case so they differ and stay clear of room 12.
        const QString r = room(QString::fromLatin1(c.name));
        const QString id = stay(r, clientId, at(7, 1, 8), at(7, 3, 11));
        ReservationModal *modal = open(id);
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->stayStatusBox()->currentText(), QStringLiteral("Expected"));
        // The synchronisation's automatic check-in, while the dialog shows the stay expected.
        test::await(ReservationDao::checkinDue(clock.now()));
        ASSERT_EQ(storedRoom(r).occStatus, OccupancyStatus::occupied);
        toastOverlay()->dismissAll();
        if (c.chosen)
            modal->chooseStayStatus(*c.chosen);
        else
            QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(answer(true));
        // Waits for any toast, success or error, before reading what was stored.
        ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
        test::drainEvents();
        const ReservationModel after = stored(id);
        EXPECT_EQ(after.stayStatus, c.stored);
        EXPECT_EQ(after.isCancelled, c.cancelled);
        // The guest is not in the room: it is free and to be cleaned.
        EXPECT_EQ(storedRoom(r).occStatus, OccupancyStatus::available);
        EXPECT_EQ(storedRoom(r).hkStatus, HKStatus::dirty);
        // The dialog shows what was stored.
        ASSERT_NE(dialog->modal(), nullptr);
        EXPECT_EQ(dialog->modal()->stayStatusBox()->currentText(), toTranslate(c.stored, english));
        EXPECT_EQ(dialog->modal()->statusBadgeText(),
                  c.cancelled ? QStringLiteral("Canceled") : QStringLiteral("Active"));
        dialog->close();
        test::drainEvents();
    }
}

TEST_F(ReservationModalTest, anExtraCanBePaidOnceTheRoomIsPaidAndNotMore)
{
    // The room is paid in full, so the only balance left is the extra's 1 000.
    payment(reservationId, 40000, at(7, 1, 8));        // the room's two nights
    extra(reservationId, QStringLiteral("Breakfast")); // 1 000
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        ReservationModal *modal = open(reservationId);
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->netText(), QStringLiteral("1000 FCFA"));
        // 1000.5 is over the 1 000 balance by half a unit, and is refused in both languages.
        fillPayment(modal, QStringLiteral("1000.5"));
        QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
        test::drainEvents();
        // pick takes the French text first and the English second, and returns the one for the
        // current locale.
        EXPECT_EQ(modal->amountInput()->errorText(),
                  loc->pick(u"Le montant dépasse le reste à payer (1000 FCFA)",
                            u"The amount exceeds the balance due (1000 FCFA)"));
        EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
        dialog->close();
        test::drainEvents();
    }
    AppLocalizations::setCurrent(english);
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    fillPayment(modal, QStringLiteral("1000"));
    QTest::mouseClick(modal->collectButton(), Qt::LeftButton);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(test::spinUntil([&] { return modal->historyRows().size() == 2; }));
    // After 1 000 more is paid nothing is left to pay, and the stored payment status becomes paid.
    EXPECT_EQ(modal->netText(), QStringLiteral("0 FCFA"));
    EXPECT_EQ(stored(reservationId).paymentStatus, PaymentStatus::paid);
}

TEST_F(ReservationModalTest, cancellingAsksThenStoresTheCancellationAndTheDialogShowsIt)
{
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
    ASSERT_NE(openDialog<ConfirmDialog>(), nullptr);
    EXPECT_EQ(openDialog<ConfirmDialog>()->message(),
              QStringLiteral("Do you want to cancel this reservation ?"));
    // Clicked directly rather than through answer(), so the busy state can be checked before any
    // event is processed.
    QTest::mouseClick(openDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // While it is stored, neither the cancellation nor a status change can be asked again.
    EXPECT_TRUE(modal->cancelButton()->isBusy());
    // While the cancellation is being stored, the status box is disabled too, so a status change
    // cannot run alongside it.
    EXPECT_FALSE(modal->stayStatusBox()->isEnabled());
    QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(openDialog<ConfirmDialog>(), nullptr);
    ASSERT_TRUE(test::spinUntil(
        [&] { return toastMessages().contains(QStringLiteral("Reservation canceled successfully")); }));
    test::drainEvents();
    const ReservationModel after = stored(reservationId);
    EXPECT_TRUE(after.isCancelled);
    // Cancelling leaves the stay status and the dates as they were; only the cancelled flag
    // changes.
    EXPECT_EQ(after.stayStatus, StayStatus::expected);
    EXPECT_EQ(after.checkIn, at(7, 1, 12));
    EXPECT_EQ(dialog->modal()->statusBadgeText(), QStringLiteral("Canceled"));
    EXPECT_FALSE(dialog->modal()->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->modal()->collectButton()->isEnabled());
}

TEST_F(ReservationModalTest, aStorageFailureShowsTheErrorAndNoSuccess)
{
    ReservationModal *modal = open(reservationId);
    ASSERT_NE(modal, nullptr);
    // After this, every update to reservations aborts, so the cancellation's write fails.
    breakReservationWrites();
    QTest::mouseClick(modal->cancelButton(), Qt::LeftButton);
    answer(true);
    // Waits for the first toast; it should be the error, since no success toast may follow.
    ASSERT_TRUE(test::spinUntil([&] { return !toastMessages().isEmpty(); }));
    test::drainEvents();
    EXPECT_FALSE(toastMessages().contains(QStringLiteral("Reservation canceled successfully")));
    EXPECT_EQ(toastOverlay()->toasts().front()->kind(), ToastKind::error);
    EXPECT_FALSE(stored(reservationId).isCancelled);
    // The badge and the button go back to their state before the attempt, and the dialog stays
    // open so the user can try again.
    EXPECT_EQ(modal->statusBadgeText(), QStringLiteral("Active"));
    EXPECT_FALSE(modal->cancelButton()->isBusy());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ReservationModalTest, aReservationThatNoLongerExistsShowsANotice)
{
    // Opened without open(), since that helper waits for a modal that is never built for an
    // unknown id.
    dialog = showReservationModal(window.get(), QStringLiteral("missing"));
    ASSERT_TRUE(test::spinUntil([this] { return !dialog->messageText().isEmpty(); }));
    EXPECT_EQ(dialog->messageText(), QStringLiteral("This reservation no longer exists"));
    EXPECT_EQ(dialog->modal(), nullptr);
}

} // namespace
