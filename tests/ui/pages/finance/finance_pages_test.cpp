/*
 * Checks the cash-and-treasury page and the general ledger page against payments written into the
 * fixture's database. Each test books one stay, adds payments at fixed clock times with at(month,
 * day, hour, minute), signs in and shows a page. It then waits with spinUntil until the page's
 * PaymentListView has reached its rows view with the expected row count, and only then reads
 * labels, header titles and row texts. The cash desk splits the clock's day from its history,
 * while the ledger counts every payment as revenue. Language cases switch AppLocalizations before
 * each new page is built.
 */
#include "ui/common/record_table.h"
#include "ui/common/select_button.h"
#include "ui/pages/finance/cash_and_treasury_page.h"
#include "ui/pages/finance/general_ledger_page.h"
#include "ui/pages/finance/payment_list_view.h"
#include "hotel_screens_fixture.h"
#include "support/record_clicks.h"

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
    // The base SetUp runs first, since room, client and stay write through the fixture it
    // prepares. The one stay, with reference RES-0042 and a partial payment status, is kept in
    // booking so that every payment in these tests belongs to it.
    void SetUp() override
    {
        HotelScreensTest::SetUp();
        const QString r101 = room(QStringLiteral("101"));
        const QString guest = client(QStringLiteral("Awa Diop"));
        booking = stay(r101, guest, at(12, 14), at(12, 18), PaymentStatus::partial, false,
                       QStringLiteral("RES-0042"));
    }

    // Checks the view as well as the count, so a count of 0 passes only once the list shows its
    // rows view (an empty table). A list that switched to its empty view fails, as the expenses
    // tab below does.
    static bool settled(const PaymentListView *list, qsizetype rows)
    {
        return list->view() == PaymentListView::View::rows && list->rowCount() == rows;
    }

    QString booking;
};

// The header titles of a list.
QStringList headerTitles(const QWidget *list)
{
    // Takes the first TableHeader found under the widget; with none it returns an empty list, so a
    // missing header fails the comparison instead of dereferencing null.
    const auto *header = list->findChild<TableHeader *>();
    return header ? header->titles() : QStringList();
}

TEST_F(FinanceTest, cashDeskListsTodaysPaymentsSumsThemAndKeepsOlderOnesInTheHistory)
{
    // One case per language: the header titles, the texts of the 15000 row, the history's label
    // for the payment and the date label.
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
    // The clock's day runs from day 16 at 00:00 to day 17 at 00:00, so only these first two
    // payments fall in it and the balance is 15000 + 250.5 = 15250.5.
    payment(booking, 15000, at(12, 16, 14, 5));
    payment(booking, 250.5, at(12, 16, 8, 30));
    payment(booking, 250.0, at(12, 15, 18));  // yesterday: history only
    payment(booking, 1000, at(12, 17, 0, 0)); // tomorrow at midnight: not today
    signIn();
    // Each language gets a new page, and window.reset() at the end of the loop drops it, so the
    // next page reads its texts under the newly set localization.
    for (const auto &c : cases) {
        AppLocalizations::setCurrent(c.french ? french : english);
        auto *page = show(new CashAndTreasuryPage);
        PaymentListView *today = page->transactions()->list();
        // Today's list holds the two payments of day 16 (the one at midnight of day 17 is outside
        // the day's end), while the history holds all four payments.
        ASSERT_TRUE(test::spinUntil([&] { return settled(today, 2) && settled(page->history(), 4); }));
        EXPECT_EQ(page->balanceLabel()->text(), u"15250.5 FCFA"_s);
        EXPECT_EQ(page->dateLabel()->text(), c.date);
        EXPECT_EQ(headerTitles(page->transactions()), c.header);
        // Rows are found by amount because their order is not under test; a row not yet read
        // (null) is skipped, and a missing amount yields an empty list so the comparison fails.
        const auto rowOf = [](PaymentListView *list, double amount) {
            for (int i = 0; i < list->rowCount(); ++i)
                if (const PaymentModel *payment = list->rows().at(i); payment && payment->amount == amount)
                    return list->rowTexts(i);
            return QStringList();
        };
        EXPECT_EQ(rowOf(today, 15000), c.row);
        // Column 3 is the amount. value() gives an empty string if the row was not found, and
        // 250.5 keeps its decimal while 15000 shows none.
        EXPECT_EQ(rowOf(today, 250.5).value(3), u"250.5 FCFA"_s);
        const QStringList history = rowOf(page->history(), 250.0);
        // Skips the first column and checks the label, the total and the status of yesterday's
        // 250.0 payment, shown as 250.
        EXPECT_EQ(history.mid(1, 3), (QStringList{c.historyLabel, u"Total: 250 FCFA"_s, u"OK"_s}));
        EXPECT_EQ(page->userNameLabel()->text(), u"Awa Ndiaye"_s);
        EXPECT_EQ(page->userRoleLabel()->text(), c.french ? u"Réception"_s : u"Reception"_s);
        EXPECT_EQ(page->userEmailLabel()->text(), awaEmail);
        // An address wider than its place goes on further lines, whole, within the card.
        const QString longAddress = u"reception.principale.nuit@hotel-teranga-dakar-plateau.sn"_s;
        page->userEmailLabel()->setText(longAddress);
        page->userEmailLabel()->updateGeometry();
        test::drainEvents();
        const QFontMetrics metrics(page->userEmailLabel()->font());
        // Proves the address really is wider than the label, so the two height checks below test
        // wrapping rather than a single line.
        EXPECT_GT(metrics.horizontalAdvance(longAddress), page->userEmailLabel()->width());
        EXPECT_GE(page->userEmailLabel()->height(),
                  page->userEmailLabel()->heightForWidth(page->userEmailLabel()->width()));
        EXPECT_GE(page->userEmailLabel()->heightForWidth(page->userEmailLabel()->width()),
                  2 * metrics.lineSpacing());

        // Pressing the report button must raise no toast and leave the balance as it was.
        page->reportButton()->click();
        test::drainEvents();
        EXPECT_TRUE(toastMessages().isEmpty());
        EXPECT_EQ(page->balanceLabel()->text(), u"15250.5 FCFA"_s);
        window.reset();
    }
}

TEST_F(FinanceTest, cashDeskWithoutPaymentsTodayReadsZeroAndMovesToTheNextDayAfterMidnight)
{
    // One payment before the clock's day and one after it, so the day starts empty while the
    // history holds both.
    payment(booking, 4000, at(12, 15, 10));
    payment(booking, 700, at(12, 17, 9));
    signIn();
    auto *page = show(new CashAndTreasuryPage);
    ASSERT_TRUE(test::spinUntil(
        [&] { return settled(page->transactions()->list(), 0) && settled(page->history(), 2); }));
    EXPECT_EQ(page->balanceLabel()->text(), u"0 FCFA"_s);
    // The period spans exactly the clock's day: from its midnight up to the next midnight.
    EXPECT_EQ(page->period().from, at(12, 16, 0));
    EXPECT_EQ(page->period().to, at(12, 17, 0));

    // Left open overnight, or shown again the next day: the desk is the new day's.
    clock.set(at(12, 17, 8));
    // Hiding and showing the window again is what makes the page look at the clock anew; the 700
    // payment then becomes the day's only one.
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
    // A payment months before the clock's day still counts, since the ledger is not limited to a
    // day: 120 + 30.5 = 150.5.
    payment(booking, 30.5, at(3, 2, 9, 7));
    signIn();
    auto *page = show(new GeneralLedgerPage);
    GeneralLedgerList *ledger = page->ledger();
    ASSERT_TRUE(test::spinUntil([&] { return settled(ledger->list(), 2); }));
    // The total is waited for separately, as it may settle after the list has its rows.
    ASSERT_TRUE(test::spinUntil([&] { return page->totalLabel()->text() == u"150.5 FCFA"_s; }));
    EXPECT_EQ(page->expensesLabel()->text(), u"0 FCFA"_s);
    EXPECT_EQ(page->netLabel()->text(), u"150.5 FCFA"_s);
    EXPECT_EQ(headerTitles(ledger), (QStringList{u"Date"_s, u"Reference"_s, u"Status"_s, u"Category"_s,
                                                 u"Payment method"_s, u"Amount"_s}));
    // Each row is joined with '|' and the rows are sorted, so the check does not depend on the
    // list's order.
    QStringList rows;
    for (int i = 0; i < ledger->list()->rowCount(); ++i)
        rows.append(ledger->list()->rowTexts(i).join(u'|'));
    rows.sort();
    EXPECT_EQ(rows, (QStringList{u"12/16 - 14:05|RES-0042|Income|Booking|Cash|120 FCFA"_s,
                                 u"3/2 - 09:07|RES-0042|Income|Booking|Cash|30.5 FCFA"_s}));

    // Each step clicks a tab and expects its view and row count. Expenses comes twice to show that
    // leaving and returning to it gives the empty view again.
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
        EXPECT_EQ(ledger->list()->rowCount(), t.rows) << t.tab;
        EXPECT_EQ(ledger->tab(), t.tab);
        // Exactly one of the three tab buttons is selected: the one just clicked.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ledger->tabButtons()[i]->isSelected(), i == t.tab);
        if (t.tab == GeneralLedgerList::expenses) {
            EXPECT_FALSE(ledger->list()->period()) << "no query runs for the expenses";
        }
    }
    // Export and new-transaction must leave both the rows and the total unchanged.
    ledger->exportButton()->click();
    ledger->newTransactionButton()->click();
    test::drainEvents();
    EXPECT_EQ(ledger->list()->rowCount(), 2);
    EXPECT_EQ(page->totalLabel()->text(), u"150.5 FCFA"_s);
}

TEST_F(FinanceTest, aLongHistoryIsReadAPageAtATimeAsItIsScrolledAndLosesNone)
{
    // Four full pages plus 30 rows, so the list needs several pages and ends on a partial one.
    const int count = int(pageRows) * 4 + 30;
    const QString method = m_method;
    const QString reservation = booking;
    // All rows are inserted in one job on the connection. Each amount, 1000 + i, is distinct, so
    // the amount set below shows a lost or repeated row; dates spread over days 1 to 28.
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
    // At first the list holds exactly one page of rows, and that first page is not counted by
    // pagesRead.
    ASSERT_TRUE(test::spinUntil([&] { return settled(list, pageRows); })) << list->rowCount();
    EXPECT_EQ(list->rows().pagesRead(), 0) << "the first page only";
    RecordView *view = list->table()->view();
    // Rows are painted by the view, not built as child widgets.
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>().isEmpty()) << "no widget per row";
    // Scrolling to the end reaches all count rows, while the pages held stay within keptPages, so
    // earlier pages are let go.
    EXPECT_EQ(test::scrollToEnd(view), count);
    EXPECT_LE(list->rows().pagesHeld(), RecordsModel::keptPages);
    // Every payment, once, the latest first, as each part of the list shows.
    QSet<double> amounts;
    std::optional<QDateTime> previous;
    // The walk runs backwards from the last row. A row whose page was let go reads as null and is
    // scrolled back into view, then waited for.
    for (int i = count - 1; i >= 0; --i) {
        if (!list->rows().at(i)) {
            ASSERT_TRUE(test::showRow(view, i));
        }
        ASSERT_TRUE(test::spinUntil([&] { return list->rows().at(i) != nullptr; })) << i;
        const PaymentModel &payment = *list->rows().at(i);
        amounts.insert(*payment.amount);
        if (previous) {
            // Going backwards, dates never decrease, which means the list runs from latest to
            // earliest.
            EXPECT_GE(*payment.date, *previous) << i;
        }
        previous = payment.date;
    }
    EXPECT_EQ(amounts.size(), count);
}

TEST_F(FinanceTest, ledgerWithoutPaymentsReadsZeroEverywhereInFrench)
{
    AppLocalizations::setCurrent(french);
    signIn();
    auto *page = show(new GeneralLedgerPage);
    // The French ledger without payments still reaches its rows view with 0 rows before the labels
    // are read.
    ASSERT_TRUE(test::spinUntil([&] { return settled(page->ledger()->list(), 0); }));
    for (const QLabel *value : {page->totalLabel(), page->expensesLabel(), page->netLabel()})
        EXPECT_EQ(value->text(), u"0 FCFA"_s);
    EXPECT_EQ(headerTitles(page->ledger()),
              (QStringList{u"Date"_s, u"Référence"_s, u"Statut"_s, u"Catégorie"_s, u"Moyen de paiement"_s,
                           u"Montant"_s}));
}

} // namespace
