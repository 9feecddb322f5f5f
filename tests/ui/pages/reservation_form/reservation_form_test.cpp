/*
 * Drives the reservation form through its four steps (customer, stay, room, pricing) and then the
 * success page, the way a clerk would. Each test opens a fresh form with `open()` and moves it on
 * with `next()` or the navigation buttons. It then checks four things: the draft held by
 * `newReservationProvider`, the visible summary panel, the total labels and toasts, and, through
 * the DAOs, what was stored. The fixture's clock stands at 09:00 unless a case moves it, and
 * check-in and check-out fall at noon. Because the app stays offline, every stored row still
 * counts as unsynchronised.
 */
#include "reservation_form_fixture.h"

#include "data/dao/client_dao.h"
#include "data/dao/payment_dao.h"
#include "ui/common/busy_button.h"
#include "ui/common/elided_label.h"
#include "ui/common/lines_label.h"
#include "ui/pages/reservation_form/step_bars.h"
#include "ui/pages/reservation_form/summary.h"

#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>

using namespace quelmo;
using quelmo::test::await;
using quelmo::test::drainEvents;
using quelmo::test::spinUntil;

namespace {

// Adds lookups by object name to the fixture: the visible summary, a total's text and the extras
// chips. Tests read the form through these rather than through the draft alone.
class ReservationFormFlowTest : public test::ReservationFormTest
{
protected:
    // The summary panel standing beside the step shown.
    static Summary *summaryOf(ReservationForm *form)
    {
        // The form can hold more than one `Summary`. `isVisibleTo(form)` keeps the one beside the
        // current page even when the window itself is not shown. The result is null when none is
        // visible.
        for (Summary *summary : form->findChildren<Summary *>())
            if (summary->isVisibleTo(form))
                return summary;
        return nullptr;
    }

    // A missing label yields an empty string, so a misnamed total fails as a text mismatch instead
    // of a null dereference.
    static QString totalText(ReservationForm *form, const QString &name)
    {
        const auto *label = form->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }

    // Chips come back in child order. Index 0 is Breakfast and index 1 is Spa, as the extras tests
    // rely on.
    static QList<QWidget *> chips(ReservationForm *form)
    {
        return form->extrasChips()->findChildren<QWidget *>(QStringLiteral("extraChip"));
    }
};

// Each locale opens its own form and closes it at the end, so the second pass starts from a blank
// draft and step 0.
TEST_F(ReservationFormFlowTest, theCustomerStepRequiresEveryFieldInBothLanguages)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        AppLocalizations::setCurrent(*loc);
        ReservationForm *form = open();
        ASSERT_NE(form, nullptr);
        // The summary stays empty until the customer step passes.
        EXPECT_EQ(summaryOf(form)->shownData(), (QList<std::pair<QString, QString>>{}));
        // With every field empty, `next` stays on step 0 and puts the locale's required message on
        // every field.
        next(form);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(form->currentPage(), 0);
        for (CustomInput *input :
             {form->nameInput(), form->emailInput(), form->phoneInput(), form->idNumberInput()})
            EXPECT_EQ(input->errorText(), loc->fieldRequired()) << input->label()->text().toStdString();
        EXPECT_EQ(form->clientTypeField()->errorText(), loc->fieldRequired());
        EXPECT_FALSE(draft().client.has_value());

        // Filled, the step passes and its fields become the new reservation's client.
        fillCustomer(form);
        next(form);
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(form->currentPage(), 1);
        ASSERT_TRUE(draft().client.has_value());
        EXPECT_EQ(draft().client->name, QStringLiteral("Binta Sow"));
        EXPECT_EQ(draft().client->type, ClientType::individual);
        // A typed-in client gets the `newClient` fidelity status and no `clientId`, because no
        // record was picked.
        EXPECT_EQ(draft().client->fidelityStatus, FidelityStatus::newClient);
        EXPECT_FALSE(draft().clientId.has_value());
        // The summary row's label comes from `loc->pick`, so its expected text differs per locale.
        EXPECT_EQ(summaryOf(form)->shownData(),
                  (QList<std::pair<QString, QString>>{
                      {loc->pick(u"Client", u"Customer"), QStringLiteral("Binta Sow")}}));
        // Closing removes the form. Without this, the next pass's `open()` would find the old one.
        press(form->findChild<QPushButton *>(QStringLiteral("closeForm")));
        EXPECT_EQ(find<ReservationForm>(), nullptr);
    }
}

// Covers the default dates, the picker's bounds and cancel, and the rule that check-out must come
// after check-in.
TEST_F(ReservationFormFlowTest, theStayStepTakesPickedDaysAtNoonAndRefusesACheckoutNotAfterTheCheckin)
{
    ReservationForm *form = open();
    fillCustomer(form);
    next(form);
    const QDate today = QDate::currentDate();
    // The stay step starts on today and tomorrow, shown as M/d/yyyy.
    EXPECT_EQ(form->checkInInput()->text(), today.toString(QStringLiteral("M/d/yyyy")));
    EXPECT_EQ(form->checkOutInput()->text(), today.addDays(1).toString(QStringLiteral("M/d/yyyy")));

    // The picker offers the opening day to a year after it, the opening day selected.
    press(form->checkInButton());
    // The picker exists only after the check-in button was pressed.
    DatePickerDialog *picker = form->datePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), today);
    // The range runs from the opening day to 365 days after it.
    EXPECT_EQ(picker->calendar()->maximumDate(), today.addDays(365));
    EXPECT_EQ(picker->calendar()->selectedDate(), today);
    picker->calendar()->setSelectedDate(today.addDays(5));
    // Rejecting the dialog must leave the field as it was, even though another day was selected in
    // the calendar.
    picker->reject(); // cancelled: nothing changes
    drainEvents();
    EXPECT_EQ(form->checkInInput()->text(), today.toString(QStringLiteral("M/d/yyyy")));

    // Days after today for check-in and check-out, and whether `next` should move on to step 2.
    struct Case
    {
        int checkIn, checkOut;
        bool accepted;
    };
    // The cases are an equal day (3, 3), a check-out before check-in (4, 2), then a valid stay (2,
    // 4). The accepted case comes last, so the loop ends on step 2 with that stay in the draft.
    // The toast is dismissed each round so `contains` sees only that round's message.
    for (const Case &c : {Case{3, 3, false}, Case{4, 2, false}, Case{2, 4, true}}) {
        pickDate(form, true, today.addDays(c.checkIn));
        pickDate(form, false, today.addDays(c.checkOut));
        next(form);
        EXPECT_EQ(step(), c.accepted ? 2 : 1);
        EXPECT_EQ(toastMessages().contains(QStringLiteral("Checkout must be after checkin")), !c.accepted);
        toastOverlay()->dismissAll();
    }
    // The picked days are stored at 12:00: today plus 2 and today plus 4.
    EXPECT_EQ(draft().checkIn, QDateTime(today.addDays(2), QTime(12, 0)));
    EXPECT_EQ(draft().checkOut, QDateTime(today.addDays(4), QTime(12, 0)));
    // The space step lists the rooms free over that stay.
    EXPECT_EQ(form->spaceGrid()->period(), (Period{draft().checkIn, draft().checkOut}));
}

// Checks that a held room is filtered out, that a room is required, and that exactly one card
// shows as selected.
TEST_F(ReservationFormFlowTest, theSpaceStepRequiresARoomAndShowsTheTappedOneSelected)
{
    // One stay holds room 102 over the default dates: it is not offered.
    holdRoom(QStringLiteral("r102"), QStringLiteral("26-HELD-1"));
    ReservationForm *form = open();
    fillCustomer(form);
    next(form);
    next(form);
    // Four rooms minus room 102, whose held stay overlaps today to tomorrow, leaves three cards.
    ASSERT_EQ(step(), 2);
    ASSERT_NE(card(form, QStringLiteral("101")), nullptr);
    EXPECT_EQ(card(form, QStringLiteral("102")), nullptr);
    EXPECT_EQ(form->spaceGrid()->cards().size(), 3);

    // Without a tapped card, `next` stays on step 2 and shows a toast.
    next(form);
    EXPECT_EQ(step(), 2);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("Please select a room")));

    // Tapping 103, then 101, then 101 again shows that a second tap on the selected card keeps it
    // selected. Each round, only the tapped card is selected.
    for (const QString &number : QStringList{u"103"_qs, u"101"_qs, u"101"_qs}) {
        QTest::mouseClick(card(form, number), Qt::LeftButton);
        drainEvents();
        EXPECT_EQ(draft().roomId, QStringLiteral("r") + number);
        for (SpaceCard *card : form->spaceGrid()->cards())
            EXPECT_EQ(card->isSelected(), card->room().number == number)
                << card->room().number->toStdString();
    }
    SpaceCard *chosen = card(form, QStringLiteral("101"));
    // The price comes from the fixture's room type at 20000 a night.
    EXPECT_EQ(chosen->findChild<QLabel *>(QStringLiteral("spacePrice"))->text(),
              QStringLiteral("20000 FCFA / Night"));
    EXPECT_EQ(chosen->findChild<QLabel *>(QStringLiteral("spaceFloor"))->text(), QStringLiteral("Floor 1"));
    // The picture loads asynchronously, so the test waits for its state. On failure it prints the
    // state reached.
    EXPECT_TRUE(spinUntil([&] { return chosen->pictureState() == QStringLiteral("default"); }))
        << chosen->pictureState().toStdString();
    next(form);
    EXPECT_EQ(step(), 3);
    // The fourth summary row names the room type with the room number.
    EXPECT_EQ(summaryOf(form)->shownData().at(3),
              (std::pair<QString, QString>(QStringLiteral("Space"), QStringLiteral("Double (No 101)"))));
}

// Where every field and button of the shown step stands in the window.
QList<QRect> placesOf(const QWidget *window, const ReservationForm *form)
{
    // Collects the window-relative rectangles of every visible line edit, combo box and button.
    // Taking the list before and after a failed step shows whether error messages pushed any of
    // them. The comparison relies on `findChildren` returning widgets in the same order both
    // times.
    QList<QRect> places;
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        const bool field = qobject_cast<const QLineEdit *>(widget) ||
                           qobject_cast<const QComboBox *>(widget) ||
                           qobject_cast<const QAbstractButton *>(widget);
        if (field && widget->isVisible())
            places.append(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    }
    return places;
}

// Checks placement twice: on the empty customer step, then on the pricing step with an amount but
// no method.
TEST_F(ReservationFormFlowTest, theMessagesOfAStepMoveNoFieldNorButton)
{
    ReservationForm *form = open();
    QList<QRect> before = placesOf(window.get(), form);
    next(form);
    EXPECT_EQ(form->nameInput()->errorText(), english.fieldRequired());
    EXPECT_EQ(placesOf(window.get(), form), before);

    // `reachPricing` refills the customer fields, which clears the errors left by the failed
    // `next`.
    reachPricing(form);
    before = placesOf(window.get(), form);
    form->amountInput()->setText(QStringLiteral("5000"));
    next(form);
    EXPECT_EQ(form->paymentMethodField()->errorText(), english.fieldRequired());
    EXPECT_EQ(placesOf(window.get(), form), before);
}

// A long room number, type and status in French, at 1366 px: the number and the status read whole
// on the room's card, the type on its two lines (or whole in its tooltip), the price whole.
TEST_F(ReservationFormFlowTest, theRoomCardsShowTheirWholeNumberStatusAndType)
{
    // The French locale gives the longest status text. The new room type and room belong to hotel
    // h1, so the space step lists them next to the fixture's four rooms.
    AppLocalizations::setCurrent(french);
    job([](sql::Connection &c) {
        const QString category = insert(c, RoomCategoriesCompanion{.label = Value(QStringLiteral("Suites"))});
        const QString type =
            insert(c, RoomTypesCompanion{.label = Value(QStringLiteral("Suite présidentielle vue sur mer")),
                                         .categoryId = Value(category)});
        // An available room with the cleaning status, so its status badge shows the housekeeping
        // text.
        RoomsCompanion room{.number = Value(QStringLiteral("B-1408")),
                            .price = Value(1250000.0),
                            .capacity = Value(4),
                            .floor = Value(14),
                            .hkStatus = Value(HKStatus::cleaning),
                            .occStatus = Value(OccupancyStatus::available),
                            .typeId = Value(type),
                            .hotelId = Value(QStringLiteral("h1"))};
        room.id = Value(QStringLiteral("rB"));
        insert(c, room);
    });
    ReservationForm *form = open();
    fillCustomer(form);
    next(form);
    next(form);
    // The suite appears because it belongs to h1 and has no stay over the default dates.
    SpaceCard *suite = card(form, QStringLiteral("B-1408"));
    ASSERT_NE(suite, nullptr);
    // A further drain lets pending layout run before elision and widths are read.
    drainEvents();
    QStringList badges;
    for (const ElidedLabel *label : suite->findChildren<ElidedLabel *>(QStringLiteral("badgeLabel"))) {
        badges.append(label->text());
        EXPECT_FALSE(label->isElided()) << label->text().toStdString();
    }
    // The first badge is the number with its "No " prefix, the second the French cleaning status.
    EXPECT_EQ(badges, (QStringList{QStringLiteral("No B-1408"), QStringLiteral("Nettoyage en cours")}));
    const auto *type = suite->findChild<LinesLabel *>(QStringLiteral("spaceType"));
    ASSERT_NE(type, nullptr);
    // The type may be cut over its two lines only if its tooltip carries the full text.
    EXPECT_TRUE(!type->isCut() || type->toolTip() == type->text());
    const auto *price = suite->findChild<QLabel *>(QStringLiteral("spacePrice"));
    // The price label must be at least as wide as its text, so none of it is clipped.
    EXPECT_GE(price->width(), price->fontMetrics().horizontalAdvance(price->text()));
}

// Covers Apply with valid and refused discounts, live typing, and how extras add to the total to
// pay.
TEST_F(ReservationFormFlowTest, totalsFollowTheAppliedDiscountAndTheExtrasAddToTheTotalToPay)
{
    ReservationForm *form = open();
    reachPricing(form);
    // One night in room 101 at 20000, with no discount yet.
    EXPECT_EQ(totalText(form, QStringLiteral("totalHT")), QStringLiteral("20000 FCFA"));
    EXPECT_EQ(totalText(form, QStringLiteral("totalDiscount")), QStringLiteral("0 %"));

    struct Case
    {
        QString typed;
        QString discount, total;
        bool refused;
    };
    // 12.5 gives 20000 × 0.875 = 17500. "abc" and 150 are refused, and the totals fall back to 0 %
    // and 20000. 12.5 is repeated after "abc" to show that a refusal does not block the next valid
    // value. 0 is accepted and leaves the full 20000. Each round, the summary's last row mirrors
    // the total.
    for (const Case &c : {Case{u"12.5"_qs, u"12.5 %"_qs, u"17500 FCFA"_qs, false},
                          Case{u"abc"_qs, u"0 %"_qs, u"20000 FCFA"_qs, true},
                          Case{u"12.5"_qs, u"12.5 %"_qs, u"17500 FCFA"_qs, false},
                          Case{u"150"_qs, u"0 %"_qs, u"20000 FCFA"_qs, true},
                          Case{u"0"_qs, u"0 %"_qs, u"20000 FCFA"_qs, false}}) {
        form->discountInput()->setText(c.typed);
        press(form->applyButton());
        EXPECT_EQ(totalText(form, QStringLiteral("totalDiscount")), c.discount) << c.typed.toStdString();
        EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), c.total);
        EXPECT_EQ(summaryOf(form)->shownData().last().second, c.total);
        EXPECT_EQ(form->discountInput()->hasError(), c.refused);
    }
    // Typed without Apply: the totals follow at once, key by key; on the way to 150 they show
    // 15 % only while the field holds 15.
    form->discountInput()->setText(QStringLiteral("50"));
    // Half of 20000 leaves 10000, without pressing Apply.
    EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("10000 FCFA"));
    form->discountInput()->setText(QString());
    // `keyClicks` types one key at a time. After "15" the totals read 15 % and 20000 × 0.85 =
    // 17000.
    QTest::keyClicks(form->discountInput()->lineEdit(), QStringLiteral("15"));
    EXPECT_EQ(totalText(form, QStringLiteral("totalDiscount")), QStringLiteral("15 %"));
    EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("17000 FCFA"));
    // The extra "0" makes 150. The totals drop back to 0 % and 20000 instead of keeping 15 %.
    QTest::keyClicks(form->discountInput()->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(form->discountInput()->text(), QStringLiteral("150"));
    EXPECT_EQ(totalText(form, QStringLiteral("totalDiscount")), QStringLiteral("0 %"));
    EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("20000 FCFA"));
    EXPECT_EQ(summaryOf(form)->shownData().last().second, QStringLiteral("20000 FCFA"));
    // An empty field means no discount, so the extras below are reckoned on the full room price.
    form->discountInput()->setText(QString());
    EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("20000 FCFA"));

    // Extras load asynchronously, so the test waits until both chips exist.
    ASSERT_TRUE(spinUntil([&] { return chips(form).size() == 2; }));
    const auto tapChip = [&](int index) {
        QTest::mouseClick(chips(form).at(index), Qt::LeftButton);
        drainEvents();
    };
    // Spa (index 1) is tapped before Breakfast (index 0). The draft keeps tap order, so Spa comes
    // first and the summary reads "Spa, Breakfast". The total is 20000 + 2 × 5000 = 30000.
    tapChip(1);
    tapChip(0);
    ASSERT_TRUE(draft().extras.has_value());
    EXPECT_EQ(draft().extras->size(), 2);
    EXPECT_EQ(draft().extras->at(0).label, QStringLiteral("Spa"));
    EXPECT_TRUE(summaryOf(form)->shownData().contains(
        std::pair<QString, QString>(QStringLiteral("Extras"), QStringLiteral("Spa, Breakfast"))));
    // Each extra (5 000) is to be paid with the stay; the discount is on the room.
    EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("30000 FCFA"));
    // The lines add up as they read: the room, the extras, the discount, the total to pay.
    EXPECT_EQ(totalText(form, QStringLiteral("totalExtras")), QStringLiteral("10000 FCFA"));
    // Each total label sits in a line widget. That line's index in its parent's layout gives its
    // reading position. The lambda dereferences the found label, hence the check on the next line
    // before it is called.
    const auto lineIndex = [form](const char *name) {
        const QWidget *line = form->findChild<QLabel *>(QString::fromLatin1(name))->parentWidget();
        return line->parentWidget()->layout()->indexOf(line);
    };
    ASSERT_NE(form->findChild<QLabel *>(QStringLiteral("totalExtras")), nullptr);
    EXPECT_LT(lineIndex("totalHT"), lineIndex("totalExtras"));
    EXPECT_LT(lineIndex("totalExtras"), lineIndex("totalDiscount"));
    EXPECT_LT(lineIndex("totalDiscount"), lineIndex("totalTTC"));
    // Untapping Spa leaves Breakfast, so the total is 20000 + 5000 = 25000. The room line stays at
    // 20000.
    tapChip(1);
    EXPECT_EQ(draft().extras->size(), 1);
    EXPECT_EQ(chips(form).at(0)->property("selected").toBool(), true); // Breakfast is left
    EXPECT_EQ(chips(form).at(1)->property("selected").toBool(), false);
    EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("25000 FCFA"));
    EXPECT_EQ(summaryOf(form)->shownData().last().second, QStringLiteral("25000 FCFA"));
    EXPECT_EQ(totalText(form, QStringLiteral("totalHT")), QStringLiteral("20000 FCFA"));
    // Untapping the last chip leaves an empty list rather than no list, and the summary drops its
    // Extras row instead of showing it empty.
    tapChip(0);
    EXPECT_TRUE(draft().extras->isEmpty());
    EXPECT_FALSE(summaryOf(form)->shownData().contains(
        std::pair<QString, QString>(QStringLiteral("Extras"), QString())));
}

// Covers amounts with no method, amounts that are not numbers, and amounts above what the stay
// comes to. Nothing may be stored.
TEST_F(ReservationFormFlowTest, thePricingStepRefusesAnAmountWithoutMethodOrThatIsNoNumber)
{
    ReservationForm *form = open();
    reachPricing(form);
    struct Case
    {
        QString amount;
        bool chooseMethod;
        std::optional<QString> amountMessage, methodMessage;
    };
    // Expected messages come from the English localizations, which are current here.
    const QString required = english.fieldRequired();
    const QString invalid = english.invalidData();
    // "5000" without a method fails only on the method. "5 000" and "-10" are invalid. 20000.5
    // exceeds the one night at 20000. A method is chosen anew each round that needs one.
    for (const Case &c :
         {Case{u"5000"_qs, false, std::nullopt, required}, Case{u"5 000"_qs, true, invalid, std::nullopt},
          Case{u"-10"_qs, true, invalid, std::nullopt},
          // More than the stay comes to (one night, 20 000), as the reservation dialog refuses it.
          Case{u"20000.5"_qs, true, u"The amount exceeds the balance due (20000 FCFA)"_qs, std::nullopt}}) {
        form->amountInput()->setText(c.amount);
        if (c.chooseMethod)
            chooseMethod(form, QStringLiteral("pm-C"));
        next(form);
        // Every case stays on the pricing step.
        EXPECT_EQ(step(), 3);
        EXPECT_EQ(form->amountInput()->errorText(), c.amountMessage) << c.amount.toStdString();
        EXPECT_EQ(form->paymentMethodField()->errorText(), c.methodMessage);
    }
    EXPECT_TRUE(stored().isEmpty());

    // With an extra chosen, the room and the extra can be paid at once, and no more; in French too.
    ASSERT_TRUE(spinUntil([&] { return chips(form).size() == 2; }));
    // Chip 0 is Breakfast at 5000, so the balance due becomes 25000: 25001 fails and 25000 passes.
    // `validate()` is called directly, without `next`.
    QTest::mouseClick(chips(form).at(0), Qt::LeftButton);
    drainEvents();
    AppLocalizations::setCurrent(french);
    form->amountInput()->setText(QStringLiteral("25001"));
    EXPECT_FALSE(form->amountInput()->validate());
    EXPECT_EQ(form->amountInput()->errorText(),
              QStringLiteral("Le montant dépasse le reste à payer (25000 FCFA)"));
    form->amountInput()->setText(QStringLiteral("25000"));
    EXPECT_TRUE(form->amountInput()->validate());
    AppLocalizations::setCurrent(english);
}

// Each case books a room with a different amount, discount and confirmation hour, then checks the
// stored statuses, client, discount and payment.
TEST_F(ReservationFormFlowTest, confirmingStoresTheReservationWithItsStatusesClientAndFirstPayment)
{
    struct Case
    {
        QString amount, discount;
        int hour; // of the clock at confirmation
        PaymentStatus status;
        StayStatus stay;
        bool payment;
    };
    // Before the 12:00 check-in (09:00) a stay is expected; at 14:00 it is checked in. An empty
    // amount or 0 leaves the payment pending with no payment row. 20000 pays the night and 15000
    // is partial. With a 25 % discount the night comes to 15000, so 15000 pays it.
    const QList<Case> cases{
        {u""_qs, u""_qs, 9, PaymentStatus::pending, StayStatus::expected, false},
        {u"0"_qs, u""_qs, 14, PaymentStatus::pending, StayStatus::checkedIn, false},
        {u"20000"_qs, u""_qs, 9, PaymentStatus::paid, StayStatus::expected, true},
        {u"15000"_qs, u""_qs, 9, PaymentStatus::partial, StayStatus::expected, true},
        // A discount typed without Apply: shown in the totals, stored, and the status reckoned
        // against it.
        {u"15000"_qs, u"25"_qs, 9, PaymentStatus::paid, StayStatus::expected, true},
    };
    // The clock is moved before each `open()`, so that case's confirmation runs at its hour.
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        clock.set(QDateTime(QDate::currentDate(), QTime(c.hour, 0)));
        ReservationForm *form = open();
        // Cases 0 to 3 take rooms 101 to 104. Case 4 wraps to 101, and `i / 4` = 1 books it the
        // next night. A distinct ID number per case makes each client a new one.
        const QString room = QStringLiteral("10") + QString::number(i % 4 + 1);
        // Room 101 is free again after the first stay: the next night.
        reachPricing(form, room, QStringLiteral("ID-") + QString::number(i), i / 4);
        form->amountInput()->setText(c.amount);
        form->discountInput()->setText(c.discount);
        chooseMethod(form, QStringLiteral("pm-M"));
        form->preferencesInput()->setPlainText(QStringLiteral("Vue sur le lac"));
        // The confirmation goes through the navigation's button, as a click would.
        press(form->navigation()->nextButton());
        // Saving is asynchronous. On timeout, the failure prints the case index and any toasts.
        ASSERT_TRUE(spinUntil([&] { return form->isSaved(); }))
            << i << toastMessages().join(u';').toStdString();
        // Once saved, the draft is reset, so its room is empty.
        EXPECT_EQ(draft().roomId, std::nullopt); // the new reservation is blank again

        const ReservationModel saved = *form->savedReservation();
        const auto read = await(ReservationDao::getReservationById(*saved.id));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->paymentStatus, c.status) << i;
        EXPECT_EQ(read->stayStatus, c.stay) << i;
        // The stored discount is the typed number, or 0 when the field was empty, even though
        // Apply was never pressed.
        EXPECT_EQ(read->discount, c.discount.isEmpty() ? 0.0 : c.discount.toDouble());
        EXPECT_EQ(read->roomId, QStringLiteral("r") + room);
        ASSERT_TRUE(read->client.has_value());
        EXPECT_EQ(read->client->idNumber, QStringLiteral("ID-") + QString::number(i));
        EXPECT_EQ(read->client->groupId, QStringLiteral("g1"));
        EXPECT_EQ(read->client->preferences, QStringLiteral("Vue sur le lac"));
        const QList<PaymentModel> payments = await(PaymentDao::getPaymentsByResId(*saved.id));
        // A payment row is stored only for a positive amount. The empty and "0" cases store none.
        ASSERT_EQ(payments.size(), c.payment ? 1 : 0) << i;
        if (c.payment) {
            EXPECT_EQ(payments.front().amount, c.amount.toDouble());
            EXPECT_EQ(payments.front().paymentMethodId, QStringLiteral("pm-M"));
        }

        // The success page shows the reference and room; Back leaves the form.
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("successReference"))->text(), *read->reference);
        EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("successRoom"))->text(), room);
        // Odd cases press Print and even cases Back. Both must close the form and reset the step
        // to 0.
        press(form->findChild<QPushButton *>(i % 2 ? QStringLiteral("successPrint")
                                                   : QStringLiteral("successBack")));
        EXPECT_EQ(find<ReservationForm>(), nullptr);
        EXPECT_EQ(step(), 0);
    }
    // One stored reservation per case.
    EXPECT_EQ(stored().size(), cases.size());
}

// A second click and a direct `next()` while the first save runs must start no other save.
TEST_F(ReservationFormFlowTest, aSecondConfirmationWhileSavingStoresNothingMore)
{
    ReservationForm *form = open();
    reachPricing(form);
    BusyButton *confirm = form->navigation()->nextButton();
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirm the reservation"));
    // The first click turns the button busy before the save completes, which is what the two
    // following attempts run into.
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(confirm->isBusy());
    QTest::mouseClick(confirm, Qt::LeftButton);
    form->next();
    ASSERT_TRUE(spinUntil([&] { return form->isSaved(); }));
    // The extra drain lets any second save finish and raise its toast before the checks below.
    drainEvents();
    EXPECT_EQ(stored().size(), 1);
    // No second save was tried (it would have been refused for the room just taken).
    EXPECT_TRUE(toastMessages().isEmpty()) << toastMessages().join(u';').toStdString();
}

// Checks that a picked client links by `clientId` and that later edits to the fields leave the
// stored record unchanged.
TEST_F(ReservationFormFlowTest, aPickedClientIsLinkedAndKeptWhenTheFieldsChangeAfterwards)
{
    ReservationForm *form = open();
    ClientSearchField *search = form->clientSearch();
    search->lineEdit()->setFocus();
    // Typing "mous" with the field focused triggers the search, which returns only the fixture's
    // client.
    QTest::keyClicks(search->lineEdit(), QStringLiteral("mous"));
    ASSERT_TRUE(spinUntil([&] { return search->suggestions().size() == 1; }));
    EXPECT_EQ(search->completer()->model()->index(0, 0).data().toString(), QStringLiteral("Moussa Diallo"));
    EXPECT_TRUE(search->completer()->popup()->isVisible());
    // A click on the entry in the list picks it.
    const QModelIndex entry = search->completer()->popup()->model()->index(0, 0);
    // The click lands at the centre of the entry's rectangle in the popup's viewport.
    QTest::mouseClick(search->completer()->popup()->viewport(), Qt::LeftButton, {},
                      search->completer()->popup()->visualRect(entry).center());
    drainEvents();
    // On to the stay at once, although the client has no phone.
    EXPECT_EQ(step(), 1);
    // Picking fills the fields from the record, including the empty phone and the company type,
    // and links the client by id.
    EXPECT_EQ(draft().clientId, QStringLiteral("c-moussa"));
    EXPECT_EQ(form->nameInput()->text(), QStringLiteral("Moussa Diallo"));
    EXPECT_EQ(form->phoneInput()->text(), QString());
    EXPECT_EQ(form->clientTypeField()->value().toInt(), int(ClientType::company));

    // Back on the customer step, `next` validates the fields as typed, so the empty phone now
    // blocks.
    press(form->navigation()->previousButton());
    EXPECT_EQ(step(), 0);
    next(form);
    EXPECT_EQ(step(), 0); // the missing phone now fails
    EXPECT_EQ(form->phoneInput()->errorText(), english.fieldRequired());
    form->phoneInput()->setText(QStringLiteral("699999999"));
    // The summary follows the edited name, but the reservation keeps `c-moussa`. The stored client
    // record keeps its name, and no second client is added to g1.
    form->nameInput()->setText(QStringLiteral("M. Diallo"));
    next(form);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(summaryOf(form)->shownData().front().second, QStringLiteral("M. Diallo"));
    // On to the room step, room 101, the pricing step, and a confirmation with nothing paid.
    next(form);
    QTest::mouseClick(card(form, QStringLiteral("101")), Qt::LeftButton);
    drainEvents();
    next(form);
    next(form);
    ASSERT_TRUE(spinUntil([&] { return form->isSaved(); }));
    const auto read = await(ReservationDao::getReservationById(*form->savedReservation()->id));
    EXPECT_EQ(read->clientId, QStringLiteral("c-moussa"));
    EXPECT_EQ(read->client->name, QStringLiteral("Moussa Diallo")); // the record is not changed
    EXPECT_EQ(await(ClientDao::getClientsByGroupId(QStringLiteral("g1"))).size(), 1);
}

// Closing mid-way clears the draft. A room set in the draft before opening survives into the new
// form.
TEST_F(ReservationFormFlowTest, leavingWithoutSavingClearsTheNewReservationButAnOpenerCanPresetTheRoom)
{
    ReservationForm *form = open();
    fillCustomer(form);
    next(form);
    next(form);
    QTest::mouseClick(card(form, QStringLiteral("102")), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(draft().roomId, QStringLiteral("r102"));
    // Closing after a room was chosen clears the draft's client, room and check-in.
    press(form->findChild<QPushButton *>(QStringLiteral("closeForm")));
    EXPECT_EQ(find<ReservationForm>(), nullptr);
    EXPECT_FALSE(draft().client.has_value());
    EXPECT_FALSE(draft().roomId.has_value());
    EXPECT_FALSE(draft().checkIn.has_value());

    // A room put there before opening (the free-room list's Book) shows as chosen.
    const RoomModel room{.id = QStringLiteral("r103"), .number = QStringLiteral("103")};
    // Only `id` and `number` are set on the preset room. `open()` keeps this draft, so card 103
    // shows as selected at step 2.
    appContainer().set(newReservationProvider, ReservationModel{.roomId = room.id, .room = room});
    form = open();
    EXPECT_EQ(step(), 0);
    fillCustomer(form);
    next(form);
    next(form);
    EXPECT_TRUE(card(form, QStringLiteral("103"))->isSelected());
}

// After a save fails, everything the clerk entered must still be there for another try.
TEST_F(ReservationFormFlowTest, aRefusedSaveShowsTheErrorAndKeepsEverythingForAnotherTry)
{
    ReservationForm *form = open();
    reachPricing(form);
    form->amountInput()->setText(QStringLiteral("5000"));
    chooseMethod(form, QStringLiteral("pm-C"));
    // Another desk books room 101 meanwhile.
    holdRoom(QStringLiteral("r101"), QStringLiteral("26-HELD-2"));
    // The stay on room 101 is seeded after the space step offered that room, so the failure only
    // shows at confirmation, as a toast.
    next(form);
    ASSERT_TRUE(spinUntil([&] { return !toastMessages().isEmpty(); }));
    EXPECT_FALSE(form->isSaved());
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(form->amountInput()->text(), QStringLiteral("5000"));
    EXPECT_EQ(draft().roomId, QStringLiteral("r101"));
    // The seeded stay is stored unsynchronised too, so it is the single row counted.
    EXPECT_EQ(stored().size(), 1); // only the other desk's
    // The button leaves its busy state, so the clerk can confirm again. No client was created, and
    // g1 keeps only the fixture's.
    EXPECT_FALSE(form->navigation()->nextButton()->isBusy());
    EXPECT_EQ(await(ClientDao::getClientsByGroupId(QStringLiteral("g1"))).size(), 1);
}

// Checks the stepper's French titles and the navigation buttons at the first and last steps.
TEST_F(ReservationFormFlowTest, theStepperAndNavigationFollowTheStepInFrench)
{
    AppLocalizations::setCurrent(french);
    ReservationForm *form = open();
    EXPECT_EQ(form->stepper()->titles(),
              (QStringList{u"Client"_qs, u"Séjour"_qs, u"Chambre"_qs, u"Tarification"_qs}));
    // The previous button is hidden on the first step, and `previous()` there stays on step 0.
    EXPECT_FALSE(form->navigation()->previousButton()->isVisibleTo(form));
    EXPECT_EQ(form->navigation()->nextButton()->text(), QStringLiteral("Suivant"));
    form->previous();
    EXPECT_EQ(step(), 0);
    reachPricing(form);
    EXPECT_EQ(form->stepper()->activeStep(), 3);
    EXPECT_TRUE(form->navigation()->previousButton()->isVisibleTo(form));
    // On the pricing step the next button becomes the confirmation.
    EXPECT_EQ(form->navigation()->nextButton()->text(), QStringLiteral("Confirmer la réservation"));
    // Going back to the room step keeps both the selected card and the customer fields.
    form->previous();
    EXPECT_EQ(form->stepper()->activeStep(), 2);
    EXPECT_EQ(form->currentPage(), 2);
    EXPECT_TRUE(card(form, QStringLiteral("101"))->isSelected()); // nothing entered is lost
    EXPECT_EQ(form->nameInput()->text(), QStringLiteral("Binta Sow"));
}

// `successPage` is built on its own with no reservation and no-op callbacks. Both labels stay
// empty. The test owns the page and deletes it.
TEST(SuccessPageTest, aMissingReservationShowsEmptyTexts)
{
    QWidget *page = successPage(
        AppLocalizations::of(), std::nullopt, [] {}, [] {});
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("successReference"))->text(), QString());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("successRoom"))->text(), QString());
    delete page;
}

} // namespace
