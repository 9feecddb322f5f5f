/*
 * Supplies the pieces the payment tables share: priceText, the amount column, the row style and
 * PaymentListView. The view wraps a RecordRows model of payments in a RecordTable with a header.
 * setPeriod points the model at paymentPagesProvider for the period, or at a provider holding an
 * already-resolved empty result when there is no period. view() then reports empty, loading, error
 * or rows from the period and the model state.
 */
#include "ui/pages/finance/payment_list_view.h"

#include "ui/common/record_table.h"
#include "state/providers/list_provider.h"

#include <QVBoxLayout>

namespace quelmo {
namespace {

// What a list of no period shows: the header and no row, and no query runs.
const state::Provider<state::AsyncValue<Paged<PaymentModel>>> noPaymentsProvider([](state::Ref &) {
    // Resolved data rather than loading, so the table shows its header and no rows without
    // waiting.
    return state::AsyncValue<Paged<PaymentModel>>::data(Paged<PaymentModel>::whole());
});

} // namespace

QString priceText(std::optional<double> amount)
{
    return fcfaText(amount);
}

ListColumn amountColumn(const QFont &font)
{
    // Wide enough for the sample text at 14 px, the size of the row text.
    return ListColumn{.share = 1,
                      .minimumWidth =
                          longestWordWidth(sizedFont(font, 14), {QStringLiteral("999999999 FCFA")})};
}

RowStyle paymentRows(QList<ListColumn> columns, const QFont &font)
{
    // The height holds two 14 px lines plus 10 px above and below.
    return RowStyle{
        .columns = std::move(columns),
        .padding = QMargins(10, 10, 10, 10),
        .textSize = 14,
        .height = rowHeightFor(font, 14, 2, QMargins(0, 10, 0, 10)),
    };
}

PaymentListView::PaymentListView(CellsOf cellsOf, RowStyle rows, QStringList titles, QWidget *parent)
    : QWidget(parent)
    , m_rows(new RecordRows<PaymentModel>(std::move(cellsOf), RecordsModel::CellsThread::any, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new RecordTable(m_rows, std::move(rows), std::move(titles), RecordTable::blueHeader(), this);
    layout->addWidget(m_table);
}

void PaymentListView::setPeriod(std::optional<Period> period)
{
    m_period = std::move(period);
    if (m_period)
        m_rows->follow(paymentPagesProvider(*m_period));
    else
        m_rows->follow(noPaymentsProvider);
}

PaymentListView::View PaymentListView::view() const
{
    // Without a period the list is empty whatever the model's state.
    if (!m_period)
        return View::empty;
    switch (m_rows->state()) {
    case RecordsModel::State::loading:
        return View::loading;
    case RecordsModel::State::error:
        return View::error;
    case RecordsModel::State::rows:
        break;
    }
    return View::rows;
}

QString PaymentListView::errorText() const
{
    return m_table->errorText();
}

QStringList PaymentListView::rowTexts(int row) const
{
    QStringList texts;
    // A row's texts are its cells' words concatenated in column order.
    for (const Cell &cell : m_rows->cells(row))
        texts += cell.words();
    return texts;
}

} // namespace quelmo
