// What the reservation form keeps of the clerk's choices when other choices change: the room when
// the dates move, the customer search beside the register's own, the discount shown and stored.

#include "reservation_form_fixture.h"

#include "ui/common/busy_button.h"
#include "ui/pages/reservation_form/step_bars.h"
#include "state/providers/client_provider.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>

#include <limits>

using namespace quelmo;
using quelmo::test::await;
using quelmo::test::drainEvents;
using quelmo::test::spinUntil;

namespace {

class ReservationFormChoicesTest : public test::ReservationFormTest
{
protected:
    // A stay of Moussa's holding the room over the nights from `from` to `to` days ahead.
    static void holdRoomBetween(const QString &roomId, int from, int to)
    {
        job([=](sql::Connection &c) {
            insert(c, ReservationsCompanion{.reference = Value(QStringLiteral("26-HELD-") + roomId),
                                            .checkIn = Value(today().addDays(from)),
                                            .checkOut = Value(today().addDays(to)),
                                            .stayStatus = Value(StayStatus::expected),
                                            .paymentStatus = Value(PaymentStatus::pending),
                                            .isCancelled = Value(false),
                                            .clientId = Value(QStringLiteral("c-moussa")),
                                            .roomId = Value(roomId)});
        });
    }

    static QString totalText(ReservationForm *form, const QString &name)
    {
        const auto *label = form->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
};

// Room 101 is free tonight but taken three days on: moving the stay there drops it, and the space
// step refuses Next until a free room is chosen.
TEST_F(ReservationFormChoicesTest, newDatesDropAChosenRoomThatIsNoLongerFree)
{
    holdRoomBetween(QStringLiteral("r101"), 3, 4);
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        ReservationForm *form = open();
        reachPricing(form, QStringLiteral("101"));
        EXPECT_EQ(draft().roomId, QStringLiteral("r101"));
        form->previous();
        form->previous();
        ASSERT_EQ(step(), 1);
        pickDate(form, false, QDate::currentDate().addDays(4));
        pickDate(form, true, QDate::currentDate().addDays(3));
        next(form);
        ASSERT_EQ(step(), 2);
        ASSERT_TRUE(spinUntil([&] { return !draft().roomId.has_value(); }));
        EXPECT_EQ(card(form, QStringLiteral("101")), nullptr);
        EXPECT_EQ(draft().room, std::nullopt);

        next(form);
        EXPECT_EQ(step(), 2);
        EXPECT_TRUE(
            toastMessages().contains(loc->pick(u"Veuillez sélectionner un espace", u"Please select a room")));
        QTest::mouseClick(card(form, QStringLiteral("102")), Qt::LeftButton);
        drainEvents();
        next(form);
        EXPECT_EQ(step(), 3);
        EXPECT_EQ(draft().roomId, QStringLiteral("r102"));
        form->close();
        drainEvents();
        toastOverlay()->dismissAll();
    }
}

// A room still free over the new dates stays chosen.
TEST_F(ReservationFormChoicesTest, newDatesKeepAChosenRoomThatIsStillFree)
{
    ReservationForm *form = open();
    reachPricing(form, QStringLiteral("103"));
    form->previous();
    form->previous();
    pickDate(form, false, QDate::currentDate().addDays(6));
    pickDate(form, true, QDate::currentDate().addDays(5));
    next(form);
    ASSERT_TRUE(spinUntil([&] { return card(form, QStringLiteral("103")) != nullptr; }));
    EXPECT_TRUE(card(form, QStringLiteral("103"))->isSelected());
    EXPECT_EQ(draft().roomId, QStringLiteral("r103"));
    next(form);
    EXPECT_EQ(step(), 3);
}

// The client register's search text, left on its page, does not narrow the form's suggestions.
TEST_F(ReservationFormChoicesTest, theCustomerSearchIsNotNarrowedByTheRegistersSearch)
{
    const Subscription registerSearch =
        appContainer().listen(clientsProvider, [](const auto &, const auto &) {});
    appContainer().set(filterClientProvider, QStringLiteral("Binta"));
    ReservationForm *form = open();
    ClientSearchField *search = form->clientSearch();
    search->lineEdit()->setFocus();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("mous"));
    ASSERT_TRUE(spinUntil([&] { return search->suggestions().size() == 1; }));
    EXPECT_EQ(search->suggestions().front().name, QStringLiteral("Moussa Diallo"));
    EXPECT_EQ(appContainer().read(filterClientProvider), QStringLiteral("Binta"));
}

// The customer suggestions match a name whatever its accents and case, in the order of the names,
// and show each name with its accents.
TEST_F(ReservationFormChoicesTest, theCustomerSuggestionsIgnoreAccentsAndCaseAndShowTheNamesAsWritten)
{
    job([](sql::Connection &c) {
        for (const QString &name :
             {QStringLiteral("Élodie Ngo"), QStringLiteral("Eloi Kamga"), QStringLiteral("Mélodie Ekwa")}) {
            insert(c, ClientsCompanion{.idNumber = Value(QStringLiteral("ID-") + name.left(3)),
                                       .name = Value(name),
                                       .type = Value(ClientType::individual),
                                       .phone = Value(QString()),
                                       .email = Value(QStringLiteral("guest@example.org")),
                                       .fidelityStatus = Value(FidelityStatus::newClient),
                                       .preferences = Value(QString()),
                                       .groupId = Value(QStringLiteral("g1"))});
        }
        return 0;
    });
    ReservationForm *form = open();
    ClientSearchField *search = form->clientSearch();
    search->lineEdit()->setFocus();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("ELO"));
    ASSERT_TRUE(spinUntil([&] { return search->suggestions().size() == 3; }));
    QStringList shown;
    const QAbstractItemModel *model = search->completer()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        shown.append(model->index(row, 0).data().toString());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Élodie Ngo"), QStringLiteral("Eloi Kamga"),
                                  QStringLiteral("Mélodie Ekwa")}));

    // Each row holds its name whole, accents included, under the one above.
    QAbstractItemView *list = search->completer()->popup();
    ASSERT_TRUE(list->isVisible());
    const QFontMetrics metrics(list->font());
    int previousBottom = std::numeric_limits<int>::min();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect place = list->visualRect(index);
        const QRect ink = metrics.boundingRect(index.data().toString());
        EXPECT_GE(place.height(), std::max(ink.height(), metrics.height())) << shown.at(row).toStdString();
        EXPECT_GT(place.top(), previousBottom) << shown.at(row).toStdString();
        EXPECT_TRUE(list->viewport()->rect().contains(place)) << shown.at(row).toStdString();
        previousBottom = place.bottom();
    }
}

// A discount typed without Apply shows in the totals and the recap at once, and that is the
// discount stored, the payment status reckoned against it; a text that is no percentage is
// refused by Next and the totals show no discount meanwhile.
TEST_F(ReservationFormChoicesTest, theDiscountStoredIsTheOneTheTotalsShow)
{
    for (const AppLocalizations *loc : {&english, &french}) {
        SCOPED_TRACE(loc->localeName().toStdString());
        AppLocalizations::setCurrent(*loc);
        ReservationForm *form = open();
        const QString room = loc == &english ? QStringLiteral("101") : QStringLiteral("102");
        reachPricing(form, room, QStringLiteral("ID-") + room);
        form->discountInput()->setText(QStringLiteral("10"));
        EXPECT_EQ(totalText(form, QStringLiteral("totalDiscount")), QStringLiteral("10 %"));
        EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("18000 FCFA"));
        EXPECT_EQ(draft().discount, 10.0);

        form->discountInput()->setText(QStringLiteral("dix"));
        EXPECT_EQ(totalText(form, QStringLiteral("totalTTC")), QStringLiteral("20000 FCFA"));
        next(form);
        EXPECT_EQ(step(), 3);
        EXPECT_EQ(form->discountInput()->errorText(), loc->invalidData());

        form->discountInput()->setText(QStringLiteral("10"));
        form->amountInput()->setText(QStringLiteral("18000"));
        chooseMethod(form, QStringLiteral("pm-C"));
        press(form->navigation()->nextButton());
        ASSERT_TRUE(spinUntil([&] { return form->isSaved(); })) << toastMessages().join(u';').toStdString();
        const auto read = await(ReservationDao::getReservationById(*form->savedReservation()->id));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->discount, 10.0);
        EXPECT_EQ(read->totalTTC(), 18000.0);
        EXPECT_EQ(read->paymentStatus, PaymentStatus::paid);
        form->close();
        drainEvents();
    }
}

} // namespace
