/*
 * Tests the cash desk and general ledger finance pages against payments written through the
 * HotelScreensTest fixture. FinanceTest adds one room, one client and one partly paid stay, and
 * every payment is booked on that stay. settled() is the readiness test given to spinUntil: it is
 * true once a PaymentListView shows its rows view with the expected count. Each test writes
 * payments first, then signs in and shows a page, and waits for its lists before reading labels.
 * Texts are compared in English unless the current localization is switched to French.
 */
#include "app/presentation/desktop/common/select_button.h"
#include "app/presentation/desktop/pages/finance/cash_and_treasury_page.h"
#include "app/presentation/desktop/pages/finance/general_ledger_page.h"
#include "app/presentation/desktop/pages/finance/payment_list_view.h"
#include "hotel_screens_fixture.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

using namespace quelmo;
using namespace Qt::StringLiterals;

namespace {

class FinanceTest : public test::HotelScreensTest
{
protected:
    void SetUp() override
    {
        HotelScreensTest::SetUp();
        const QString r101 = room(QStringLiteral("101"));
        const QString guest = client(QStringLiteral("Awa Diop"));
        // The reference given here is the one the ledger rows show in their reference column.
        booking = stay(r101, guest, at(12, 14), at(12, 18), PaymentStatus::partial, false,
                       QStringLiteral("RES-0042"));
    }

    // Even a count of zero requires the rows view, so a list that is loading or in its empty view
    // is not settled.
    static bool settled(const PaymentListView *list, qsizetype rows)
    {
        return list->view() == PaymentListView::View::rows && list->rows().size() == rows;
    }

    QString booking;
};

// The header titles of a list: the labels of its customListHeader.
QStringList headerTitles(const QWidget *list)
{
    // Returns an empty list when no child is named listHeader, so a missing header fails the
    // comparison instead of crashing.
    const auto *header = list->findChild<QWidget *>(QStringLiteral("listHeader"));
    return header ? test::HotelScreensTest::textsOf(header) : QStringList();
}

TEST_F(FinanceTest, cashDeskListsTodaysPaymentsSumsThemAndKeepsOlderOnesInTheHistory)
{
    // Each case runs the same page in one language and gives the header, the cells of the 15000
    // row, the history label and the long date to expect.
    const struct
    {
        bool french;
        QStringList header;
        QStringList row;
        QString historyLabel;
        QString date;
    } cases[] = {
        {false,
         {u"Hour"_s, u"Type"_s, u"Mode"_s, u"Amount"_s, u"Status"_s},
         {u"14:05"_s, u"Income"_s, u"Cash"_s, u"15000 FCFA"_s, u"Paid"_s},
         u"Reception"_s,
         u"Wednesday, December 16, 2026"_s},
        {true,
         {u"Heure"_s, u"Type"_s, u"Mode"_s, u"Montant"_s, u"Statut"_s},
         {u"14:05"_s, u"Entrée"_s, u"Cash"_s, u"15000 FCFA"_s, u"Payé"_s},
         u"Réception"_s,
         u"mercredi 16 décembre 2026"_s},
    };
    // These two payments fall on the desk's day and sum to 15000 + 250.5 = 15250.5. The other two
    // fall outside it, yet all four reach the history, which settles at 4 rows.
    payment(booking, 15000, at(12, 16, 14, 5));
    payment(booking, 250.5, at(12, 16, 8, 30));
    payment(booking, 250.0, at(12, 15, 18));  // yesterday: history only
    payment(booking, 1000, at(12, 17, 0, 0)); // tomorrow at midnight: not today
    signIn();
    for (const auto &c : cases) {
        AppLocalizations::setCurrent(c.french ? french : english);
        auto *page = show(new CashAndTreasuryPage);
        PaymentListView *today = page->transactions()->list();
        // Today's list must hold exactly the two same-day payments.
        ASSERT_TRUE(test::spinUntil([&] { return settled(today, 2) && settled(page->history(), 4); }));
        EXPECT_EQ(page->balanceLabel()->text(), u"15250.5 FCFA"_s);
        EXPECT_EQ(page->dateLabel()->text(), c.date);
        EXPECT_EQ(headerTitles(page->transactions()), c.header);
        // Finds a row by its amount, since row order is not asserted; payments() and rows() share
        // one index. It returns null when no amount matches, which the next ASSERT catches.
        const auto rowOf = [](PaymentListView *list, double amount) {
            for (int i = 0; i < list->payments().size(); ++i)
                if (list->payments()[i].amount == amount)
                    return list->rows()[i];
            return static_cast<QWidget *>(nullptr);
        };
        ASSERT_TRUE(rowOf(today, 15000));
        EXPECT_EQ(textsOf(rowOf(today, 15000)), c.row);
        // Index 3 is the Amount column, where the fractional amount keeps its one decimal.
        EXPECT_EQ(textsOf(rowOf(today, 250.5))[3], u"250.5 FCFA"_s);
        const QStringList history = textsOf(rowOf(page->history(), 250.0));
        // mid(1, 3) skips the first cell and takes the label, the total and the status text of the
        // older payment's row.
        EXPECT_EQ(history.mid(1, 3), (QStringList{c.historyLabel, u"Total: 250 FCFA"_s, u"OK"_s}));
        EXPECT_EQ(page->userNameLabel()->text(), u"Awa Ndiaye"_s);
        EXPECT_EQ(page->userRoleLabel()->text(), c.french ? u"Réception"_s : u"Reception"_s);
        EXPECT_EQ(page->userEmailLabel()->text(), awaEmail);

        // The report button must raise no toast and leave the balance as it was.
        page->reportButton()->click();
        test::drainEvents();
        EXPECT_TRUE(toastMessages().isEmpty());
        EXPECT_EQ(page->balanceLabel()->text(), u"15250.5 FCFA"_s);
        // Closes the page before the next language's case shows a fresh one.
        window.reset();
    }
}

TEST_F(FinanceTest, cashDeskWithoutPaymentsTodayReadsZeroAndMovesToTheNextDayAfterMidnight)
{
    // One payment falls the day before and one the day after, so the desk's day has no rows while
    // the history holds both.
    payment(booking, 4000, at(12, 15, 10));
    payment(booking, 700, at(12, 17, 9));
    signIn();
    auto *page = show(new CashAndTreasuryPage);
    ASSERT_TRUE(test::spinUntil(
        [&] { return settled(page->transactions()->list(), 0) && settled(page->history(), 2); }));
    EXPECT_EQ(page->balanceLabel()->text(), u"0 FCFA"_s);
    // The period runs from midnight to the next midnight, and the 12/17 payment lies outside it.
    EXPECT_EQ(page->period().from, at(12, 16, 0));
    EXPECT_EQ(page->period().to, at(12, 17, 0));

    // Left open overnight, or shown again the next day: the desk is the new day's.
    clock.set(at(12, 17, 8));
    // Hiding and showing the window again makes the page take its period from the advanced clock;
    // the next day's payment becomes its only row.
    window->hide();
    window->show();
    ASSERT_TRUE(test::spinUntil([&] { return settled(page->transactions()->list(), 1); }));
    EXPECT_EQ(page->period().from, at(12, 17, 0));
    EXPECT_EQ(page->balanceLabel()->text(), u"700 FCFA"_s);
    EXPECT_EQ(page->dateLabel()->text(), u"Thursday, December 17, 2026"_s);
}

TEST_F(FinanceTest, ledgerSumsEveryPaymentAsRevenueAndItsExpensesTabIsEmpty)
{
    payment(booking, 120, at(12, 16, 14, 5));
    payment(booking, 30.5, at(3, 2, 9, 7));
    signIn();
    auto *page = show(new GeneralLedgerPage);
    GeneralLedgerList *ledger = page->ledger();
    // The ledger lists payments of any day: 120 + 30.5 = 150.5. With no expenses, net equals that
    // total.
    ASSERT_TRUE(test::spinUntil([&] { return settled(ledger->list(), 2); }));
    // The total is awaited on its own because it may update after the rows.
    ASSERT_TRUE(test::spinUntil([&] { return page->totalLabel()->text() == u"150.5 FCFA"_s; }));
    EXPECT_EQ(page->expensesLabel()->text(), u"0 FCFA"_s);
    EXPECT_EQ(page->netLabel()->text(), u"150.5 FCFA"_s);
    EXPECT_EQ(headerTitles(ledger), (QStringList{u"Date"_s, u"Reference"_s, u"Status"_s, u"Category"_s,
                                                 u"Payment method"_s, u"Amount"_s}));
    QStringList rows;
    for (QWidget *row : ledger->list()->rows())
        rows.append(textsOf(row).join(u'|'));
    // Sorted first, so the order the ledger shows is not checked.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{u"12/16 - 14:05|RES-0042|Income|Booking|Cash|120 FCFA"_s,
                                 u"3/2 - 09:07|RES-0042|Income|Booking|Cash|30.5 FCFA"_s}));

    // Goes back to expenses after revenues so that a switch in each direction is checked, along
    // with the buttons' selection.
    const struct
    {
        int tab;
        PaymentListView::View view;
        qsizetype rows;
    } tabs[] = {{GeneralLedgerList::expenses, PaymentListView::View::empty, 0},
                {GeneralLedgerList::revenues, PaymentListView::View::rows, 2},
                {GeneralLedgerList::expenses, PaymentListView::View::empty, 0},
                {GeneralLedgerList::all, PaymentListView::View::rows, 2}};
    for (const auto &t : tabs) {
        QTest::mouseClick(ledger->tabButtons()[t.tab], Qt::LeftButton);
        ASSERT_TRUE(test::spinUntil([&] { return ledger->list()->view() == t.view; })) << t.tab;
        EXPECT_EQ(ledger->list()->rows().size(), t.rows) << t.tab;
        EXPECT_EQ(ledger->tab(), t.tab);
        // Exactly one of the three tab buttons is selected: the one of the current tab.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ledger->tabButtons()[i]->isSelected(), i == t.tab);
        if (t.tab == GeneralLedgerList::expenses) {
            EXPECT_FALSE(ledger->list()->period()) << "no query runs for the expenses";
        }
    }
    // Export and new transaction must leave the rows and the total unchanged.
    ledger->exportButton()->click();
    ledger->newTransactionButton()->click();
    test::drainEvents();
    EXPECT_EQ(ledger->list()->rows().size(), 2);
    EXPECT_EQ(page->totalLabel()->text(), u"150.5 FCFA"_s);
}

TEST_F(FinanceTest, aLongHistoryBuildsItsRowsAPageAtATimeAsItIsScrolledAndLosesNone)
{
    // One full page plus 30 rows, so a second page must be built before the list is complete.
    const int count = PaymentListView::rowsPerPage + 30;
    const QString method = m_method;
    const QString reservation = booking;
    // The day cycles through 1 to 28, and the amounts 1000 + i keep every row distinct.
    job([=](sql::Connection &c) {
        for (int i = 0; i < count; ++i) {
            PaymentsCompanion row{.amount = Value(1000.0 + i),
                                  .date = Value(at(11, 1 + i % 28, 9)),
                                  .reservationId = Value(reservation),
                                  .paymentMethodId = Value(method)};
            insert(c, row);
        }
        return 0;
    });
    signIn();
    auto *page = show(new GeneralLedgerPage);
    PaymentListView *list = page->ledger()->list();
    // At first only one page of rows is built, while payments() already holds every payment.
    ASSERT_TRUE(test::spinUntil([&] { return settled(list, PaymentListView::rowsPerPage); }));
    EXPECT_EQ(list->payments().size(), count);
    auto *scroll = list->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // Each poll scrolls to the bottom, which builds the next page; the wait ends once every
    // payment has a row.
    ASSERT_TRUE(test::spinUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return list->rows().size() == count;
    }));
}

TEST_F(FinanceTest, ledgerWithoutPaymentsReadsZeroEverywhereInFrench)
{
    // With no payment at all, the three totals read 0 and the header titles are French.
    AppLocalizations::setCurrent(french);
    signIn();
    auto *page = show(new GeneralLedgerPage);
    ASSERT_TRUE(test::spinUntil([&] { return settled(page->ledger()->list(), 0); }));
    for (const QLabel *value : {page->totalLabel(), page->expensesLabel(), page->netLabel()})
        EXPECT_EQ(value->text(), u"0 FCFA"_s);
    EXPECT_EQ(headerTitles(page->ledger()),
              (QStringList{u"Date"_s, u"Référence"_s, u"Statut"_s, u"Catégorie"_s, u"Moyen de paiement"_s,
                           u"Montant"_s}));
}

} // namespace
