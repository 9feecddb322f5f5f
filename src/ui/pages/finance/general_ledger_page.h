#pragma once

// The screen of "/general_ledger": the hotel's payments summed up as revenue (total revenue,
// expenses, net balance) over a table with the tabs All, Revenues and Expenses. No expenses are
// recorded: their figure is 0 and their tab is empty. It reads payments and writes nothing.

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quelmo {

class PaymentListView;
class SelectButton;

// The table of the ledger: the tab buttons, "Export Excel" and "New transaction", the list header
// and one row per payment (date and time, reservation reference, "Income", "Booking", method,
// amount). The Expenses tab runs no query and shows nothing under the header.
class GeneralLedgerList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralLedgerList)

public:
    enum Tab { all = 0, revenues = 1, expenses = 2 };

    explicit GeneralLedgerList(QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);

    QList<SelectButton *> tabButtons() const { return m_tabs; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *newTransactionButton() const { return m_newTransaction; }
    PaymentListView *list() const { return m_list; }

private:
    int m_tab = all;
    QList<SelectButton *> m_tabs;
    QPushButton *m_export = nullptr;
    QPushButton *m_newTransaction = nullptr;
    PaymentListView *m_list = nullptr;
};

class GeneralLedgerPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralLedgerPage)

public:
    explicit GeneralLedgerPage(QWidget *parent = nullptr);

    // The values of the three cards: total revenue, expenses, net balance.
    QLabel *totalLabel() const { return m_total; }
    QLabel *expensesLabel() const { return m_expenses; }
    QLabel *netLabel() const { return m_net; }
    GeneralLedgerList *ledger() const { return m_ledger; }

private:
    QWidget *buildStatsCard(const QString &label, QLabel *&value, const QColor &color, QStringView icon);
    void showTotal(double total);

    QLabel *m_total = nullptr;
    QLabel *m_expenses = nullptr;
    QLabel *m_net = nullptr;
    GeneralLedgerList *m_ledger = nullptr;
};

} // namespace quelmo
