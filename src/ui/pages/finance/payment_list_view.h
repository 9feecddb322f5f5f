#pragma once

// A watched list of the current hotel's payments over a period (paymentPagesProvider), the latest
// first: the spinner while it loads, the error's message when it fails, else the painted rows,
// separated by thin lines and read a page at a time as the list is scrolled, so a long history
// costs only what is looked at.

#include "data/models/payment_model.h"
#include "ui/common/records_model.h"
#include "ui/common/row_painter.h"
#include "base/helpers.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace quelmo {

class RecordTable;
struct HeaderStyle;

// "1 500 FCFA": formatPrice of the amount (0 when none) and the currency.
QString priceText(std::optional<double> amount);

// The column of an amount, which is never cut: at least as wide as the number of the largest.
ListColumn amountColumn(const QFont &font);
// The rows of the payment tables in `columns`: texts of 14 px, on up to two lines.
RowStyle paymentRows(QList<ListColumn> columns, const QFont &font);

class PaymentListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentListView)

public:
    using CellsOf = RecordRows<PaymentModel>::CellsOf;
    enum class View { empty, loading, error, rows };

    // The rows' cells and look; `titles` make the header over them (none when empty). `cellsOf`
    // runs on whichever thread paints a row: it reads only its payment and what any thread may.
    PaymentListView(CellsOf cellsOf, RowStyle rows, QStringList titles, QWidget *parent = nullptr);

    // Watches the payments of the period; nothing: no query, no row under the header.
    void setPeriod(std::optional<Period> period);
    std::optional<Period> period() const { return m_period; }

    View view() const;
    QString errorText() const;
    RecordTable *table() const { return m_table; }
    const RecordRows<PaymentModel> &rows() const { return *m_rows; }
    // The rows known so far, and what a row says: the texts and badge labels of its cells in order
    // (empty while its page is read).
    int rowCount() const { return m_rows->rowCount(); }
    QStringList rowTexts(int row) const;

private:
    RecordRows<PaymentModel> *m_rows;
    RecordTable *m_table;
    std::optional<Period> m_period;
};

} // namespace quelmo
