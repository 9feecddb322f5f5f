/*
 * Builds the payment list shown in finance pages, plus helpers for equal-width table rows and
 * price text. The list is a stack of four pages (empty, loading, error, scroll area); setPeriod
 * watches revenusProvider for the period and showValue picks the page from each value. Rows are
 * made by the caller's RowBuilder, a page of rowsPerPage at a time, when the first value arrives
 * and whenever the scroll bar nears its end. m_payments, m_rows and the column layout, whose last
 * item is always a stretch, are shared by showValue, clearRows and buildMoreRows.
 */
#include "app/presentation/desktop/pages/finance/payment_list_view.h"

#include "app/presentation/desktop/common/custom_line.h"
#include "app/presentation/desktop/common/elided_label.h"
#include "app/presentation/desktop/common/loading.h"
#include "app/presentation/desktop/common/plain_scroll_area.h"
#include "app/providers/app_container.h"
#include "app/providers/payment_provider.h"
#include "l10n/app_localizations.h"
#include "utils/ex_to_string.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quelmo {

QWidget *tableRow(const QList<QWidget *> &cells)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(10);
    for (QWidget *cell : cells) {
        // Ignoring each cell's width hint and giving all the same stretch makes the cells equal in
        // width whatever their text; their vertical policy is kept.
        cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
        layout->addWidget(cell, 1);
    }
    return row;
}

QWidget *tableCell(const QString &text)
{
    auto *cell = new ElidedLabel(text);
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return cell;
}

QString priceText(std::optional<double> amount)
{
    // No amount gives "0 FCFA", and so does an amount formatPrice cannot format.
    return formatPrice(amount.value_or(0.0)).value_or(QStringLiteral("0")) + QStringLiteral(" FCFA");
}

PaymentListView::PaymentListView(RowBuilder buildRow, QWidget *parent)
    : QWidget(parent)
    , m_buildRow(std::move(buildRow))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_empty = new QWidget;
    m_loading = customLoading();
    m_error = new QLabel;
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 10, 0, 10);
    m_column->setSpacing(0);
    // This closing stretch keeps the rows at the top; clearRows and buildMoreRows both rely on it
    // staying the column's last item.
    m_column->addStretch(1);
    m_scroll = plainScrollArea(m_content);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_scroll);
    // Within 50 px of the end the next page is built; the new rows raise the maximum, so building
    // stops until the user scrolls down again.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - 50)
            buildMoreRows();
    });
}

void PaymentListView::setPeriod(std::optional<Period> period)
{
    m_period = std::move(period);
    // The previous period's watch is deleted first; with no period the rows are emptied and no
    // query is made.
    delete m_watch;
    m_watch = nullptr;
    if (!m_period) {
        clearRows();
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    auto *handle = appContainer().watch(
        revenusProvider(*m_period), this,
        [this](const state::AsyncValue<QList<PaymentModel>> &value) { showValue(value); });
    m_watch = handle;
    // The handle's current value is shown at once instead of waiting for the first change.
    showValue(handle->value());
}

PaymentListView::View PaymentListView::view() const
{
    QWidget *current = m_stack->currentWidget();
    if (current == m_scroll)
        return View::rows;
    if (current == m_error)
        return View::error;
    return current == m_loading ? View::loading : View::empty;
}

void PaymentListView::showValue(const state::AsyncValue<QList<PaymentModel>> &value)
{
    value.when(
        [this](const QList<PaymentModel> &payments) {
            // Each loaded value replaces the whole list and builds again from its first page.
            clearRows();
            m_payments = payments;
            buildMoreRows();
            m_stack->setCurrentWidget(m_scroll);
        },
        [this](const std::exception_ptr &error) {
            // Loading and error only switch the page; rows built earlier stay in the hidden scroll
            // area.
            m_error->setText(exToString(AppLocalizations::of(), error));
            m_stack->setCurrentWidget(m_error);
        },
        [this] { m_stack->setCurrentWidget(m_loading); });
}

void PaymentListView::clearRows()
{
    m_payments.clear();
    m_rows.clear();
    // Each item holds its row and the line above it; what is left is the closing stretch.
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void PaymentListView::buildMoreRows()
{
    // end = min(payments, built + 100): with 250 payments and 200 rows built, 50 more are made;
    // once all are built the loop does not run.
    const int end = int(std::min<qsizetype>(m_payments.size(), m_rows.size() + rowsPerPage));
    for (int i = int(m_rows.size()); i < end; ++i) {
        // Each row carries the line above it (none above the first).
        auto *item = new QWidget;
        auto *itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(10);
        if (i > 0)
            itemColumn->addWidget(new CustomLine);
        QWidget *row = m_buildRow(m_payments[i]);
        itemColumn->addWidget(row);
        // Rows after the first get 10 px above their separating line.
        itemColumn->setContentsMargins(0, i > 0 ? 10 : 0, 0, 0);
        // Inserted just before the closing stretch, so rows stay in the provider's order.
        m_column->insertWidget(m_column->count() - 1, item);
        // m_rows keeps the caller's row widget, not its wrapper; its size is the index of the next
        // payment to build.
        m_rows.append(row);
    }
}

} // namespace quelmo
