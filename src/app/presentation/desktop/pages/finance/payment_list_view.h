#pragma once

// A watched list of the current hotel's payments (revenusProvider over a period): the spinner
// while it loads, the error's message when it fails, else one row per payment in the provider's
// order, separated by thin lines, in a scroll area. Rows are built a page at a time as the list
// is scrolled down, so a long history costs only what is looked at.

#include "app/data/models/payment_model.h"
#include "platform/state/async_value.h"
#include "utils/helpers.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelmo {

// A row of equal cells 10 px apart with 10 px at both ends, lined up with customListHeader.
QWidget *tableRow(const QList<QWidget *> &cells);
// A one-line cell of a table row, cut with an ellipsis.
QWidget *tableCell(const QString &text);
// "1 500 FCFA": formatPrice of the amount (0 when none) and the currency.
QString priceText(std::optional<double> amount);

class PaymentListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentListView)

public:
    using RowBuilder = std::function<QWidget *(const PaymentModel &payment)>;
    enum class View { empty, loading, error, rows };
    static constexpr int rowsPerPage = 100;

    explicit PaymentListView(RowBuilder buildRow, QWidget *parent = nullptr);

    // Watches the payments of the period; nothing: no query, an empty area.
    void setPeriod(std::optional<Period> period);
    std::optional<Period> period() const { return m_period; }

    View view() const;
    QLabel *errorLabel() const { return m_error; }
    // The payments listed, and the rows built so far (the first of them, up to what was scrolled to).
    const QList<PaymentModel> &payments() const { return m_payments; }
    QList<QWidget *> rows() const { return m_rows; }

private:
    void showValue(const state::AsyncValue<QList<PaymentModel>> &value);
    void clearRows();
    void buildMoreRows();

    RowBuilder m_buildRow;
    std::optional<Period> m_period;
    QObject *m_watch = nullptr;
    QList<PaymentModel> m_payments;
    QList<QWidget *> m_rows;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace quelmo
