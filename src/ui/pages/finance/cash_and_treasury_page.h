#pragma once

// The screen of "/cash_and_treasury": the cash desk of the day. A card with the day's takings and
// the signed-in user, the table of today's payments (CashTransactionsList) and, on the right, every
// payment under "Shift history". It reads payments and writes nothing.

#include "base/helpers.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quelmo {

class PaymentListView;

// Today's payments: the list header, then one row per payment (hour, "Income", the method, the
// amount, "Paid").
class CashTransactionsList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashTransactionsList)

public:
    explicit CashTransactionsList(QWidget *parent = nullptr);

    void setPeriod(const Period &day);
    PaymentListView *list() const { return m_list; }

private:
    PaymentListView *m_list = nullptr;
};

class CashAndTreasuryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashAndTreasuryPage)

public:
    explicit CashAndTreasuryPage(QWidget *parent = nullptr);

    // Today from 00:00 to the next day's 00:00 (the payments dated in it).
    static Period dayPeriod();
    Period period() const { return m_day; }

    QLabel *balanceLabel() const { return m_balance; }
    QLabel *dateLabel() const { return m_date; }
    QPushButton *reportButton() const { return m_report; }
    QStackedWidget *userBlock() const { return m_user; }
    QLabel *userRoleLabel() const { return m_role; }
    QLabel *userNameLabel() const { return m_name; }
    QLabel *userEmailLabel() const { return m_email; }
    CashTransactionsList *transactions() const { return m_transactions; }
    PaymentListView *history() const { return m_history; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCheckoutCard();
    QWidget *buildHistory();
    QWidget *buildUserBlock();
    // Follows the day: the balance and today's table move to the new day after midnight.
    void followDay();

    Period m_day;
    QLabel *m_balance = nullptr;
    QLabel *m_date = nullptr;
    QPushButton *m_report = nullptr;
    QStackedWidget *m_user = nullptr;
    QLabel *m_role = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_email = nullptr;
    QLabel *m_userError = nullptr;
    QObject *m_totalWatch = nullptr;
    CashTransactionsList *m_transactions = nullptr;
    PaymentListView *m_history = nullptr;
};

} // namespace quelmo
