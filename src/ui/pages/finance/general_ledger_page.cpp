/*
 * Builds the ledger screen: GeneralLedgerPage stacks a title, three figure cards and a
 * GeneralLedgerList. The cards follow totalRevenusProvider over a default Period, and each total
 * goes to showTotal, which writes the revenue, the fixed zero expense figure and their difference.
 * GeneralLedgerList puts three tab buttons and two action buttons over a PaymentListView whose
 * cells a lambda builds per payment. Switching tabs moves that list between the payments query of
 * a default Period and no query at all. The list's period must be set after the list exists, since
 * setTab reads it to decide whether to restart the query.
 */
#include "ui/pages/finance/general_ledger_page.h"

#include "data/models/reservation_model.h"
#include "ui/common/asset_images.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_main_container.h"
#include "ui/common/decorated_box.h"
#include "ui/common/select_button.h"
#include "ui/common/text_style.h"
#include "ui/pages/finance/payment_list_view.h"
#include "ui/pages/planning/date_patterns.h"
#include "state/providers/app_container.h"
#include "state/providers/payment_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quelmo {

namespace {

// No expense is recorded anywhere: the figure is always 0.
constexpr double expensesTotal = 0.0;

} // namespace

GeneralLedgerList::GeneralLedgerList(QWidget *parent)
    : QWidget(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer;
    card->column()->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(card);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(10);
    // Indexed by the Tab value (all = 0, revenues = 1, expenses = 2), so this order must match the
    // enum.
    const QString labels[] = {loc.pick(u"Tout", u"All"), loc.pick(u"Recettes", u"Revenues"),
                              loc.pick(u"Dépenses", u"Expenses")};
    // One button per enum value; a button's index in m_tabs equals its tab, which setTab relies on
    // when it marks the selection.
    for (int tab = all; tab <= expenses; ++tab) {
        // The tab is captured by value, so each button selects its own tab; only the button of
        // m_tab (all at construction) starts selected.
        SelectButton *button = selectButton(labels[tab], tab == m_tab, [this, tab] { setTab(tab); });
        button->setFixedWidth(100);
        m_tabs.append(button);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    // Both are shown enabled; neither has an action yet.
    m_export = new QPushButton(QStringLiteral("Export Excel"));
    m_export->setObjectName(QStringLiteral("exportExcel"));
    // The selector uses the object name set just above, so the style reaches this button only; %1
    // (primary) colours both the text and the border.
    m_export->setStyleSheet(
        QStringLiteral("QPushButton#exportExcel { color: %1; background: %2; border: 1px solid %1; "
                       "border-radius: 5px; padding: 8px 15px; }")
            .arg(UIData::css(colors.primary), UIData::css(colors.background)));
    m_newTransaction = new QPushButton(loc.pick(u"Nouveau mouvement", u"New transaction"));
    bar->addWidget(m_export);
    bar->addWidget(m_newTransaction);
    card->column()->addLayout(bar);
    card->column()->addSpacing(15);
    // The date, the reference and the amount show whole.
    const QFont font = sizedFont(this->font(), 14);
    // Six columns, matching the six cells the row lambda returns and the six header titles; the
    // three middle columns take ListColumn's defaults.
    const RowStyle rows = paymentRows(
        {ListColumn{.share = 1, .minimumWidth = longestWordWidth(font, {QStringLiteral("00/00 - 00:00")})},
         ListColumn{.share = 1, .minimumWidth = longestWordWidth(font, {QStringLiteral("00-WWWW-0")})},
         ListColumn{}, ListColumn{}, ListColumn{}, amountColumn(this->font())},
        this->font());
    m_list = new PaymentListView(
        [](const PaymentModel &payment) {
            const AppLocalizations &loc = AppLocalizations::of();
            // createdAt is preferred, then date; with neither the QDateTime is invalid and the
            // date cell is left empty.
            const QDateTime created =
                LocalZone::toLocal(payment.createdAt.value_or(payment.date.value_or(QDateTime())));
            const QString when = created.isValid()
                                     ? formatDate(created, DatePattern::dayMonth, loc) +
                                           QStringLiteral(" - ") + formatDate(created, DatePattern::time, loc)
                                     : QString();
            // Status and category are the same for every row ("Income", "Booking"); a payment
            // without reservation or method gets an empty cell there.
            return RowCells{
                Cell::text({.text = when, .lines = 2, .whole = true}),
                Cell::text({.text = payment.reservation ? payment.reservation->reference.value_or(QString())
                                                        : QString(),
                            .lines = 2,
                            .whole = true}),
                Cell::text({.text = loc.pick(u"Entrée", u"Income")}),
                Cell::text({.text = loc.pick(u"Réservation", u"Booking")}),
                Cell::text({.text = payment.paymentMethod ? payment.paymentMethod->label.value_or(QString())
                                                          : QString(),
                            .lines = 2}),
                Cell::text({.text = priceText(payment.amount), .lines = 2, .whole = true}),
            };
        },
        rows,
        {QStringLiteral("Date"), loc.pick(u"Référence", u"Reference"), loc.pick(u"Statut", u"Status"),
         loc.pick(u"Catégorie", u"Category"), loc.pick(u"Moyen de paiement", u"Payment method"),
         loc.pick(u"Montant", u"Amount")});
    card->addWidget(m_list, 1);
    // Starts the All tab with its query; setTab later tests period() to know whether a query is
    // running.
    m_list->setPeriod(Period{});
}

// Out-of-range values are ignored. From All to Revenues the period is already set and the query is
// kept; from Expenses to All the period is empty, so a default Period is set and the query starts
// again.
void GeneralLedgerList::setTab(int tab)
{
    if (tab < all || tab > expenses)
        return;
    m_tab = tab;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setSelected(i == tab);
    // Every payment is revenue; the expenses tab has nothing to query.
    if (tab == expenses)
        m_list->setPeriod(std::nullopt);
    else if (!m_list->period())
        m_list->setPeriod(Period{});
}

GeneralLedgerPage::GeneralLedgerPage(QWidget *parent)
    : QWidget(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new CustomMainContainer(Qt::Vertical);
    layout->addWidget(page);
    QBoxLayout *column = page->box();

    auto *title = new QLabel(loc.pick(u"Grand livre", u"General ledger"));
    setTextStyle(title, {.size = 18, .weight = QFont::Bold});
    column->addWidget(title);
    auto *subtitle = new QLabel(
        loc.pick(u"Audit financier et état de synthèse", u"Financial audit and summary statement"));
    setTextStyle(subtitle, {.color = colors.grey});
    column->addWidget(subtitle);
    column->addSpacing(15);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    // buildStatsCard creates the value label and stores it through its reference parameter, so
    // m_total, m_expenses and m_net all exist before showTotal runs.
    cards->addWidget(buildStatsCard(loc.pick(u"Recette totale", u"Total revenue"), m_total, colors.green,
                                    u"total_revenue.png"),
                     1);
    cards->addWidget(
        buildStatsCard(loc.pick(u"Dépenses", u"Expenses"), m_expenses, colors.danger, u"expense.png"), 1);
    cards->addWidget(
        buildStatsCard(loc.pick(u"Solde net", u"Net balance"), m_net, colors.primary, u"net_balance.png"), 1);
    column->addLayout(cards);
    column->addSpacing(20);
    m_ledger = new GeneralLedgerList;
    column->addWidget(m_ledger, 1);

    // The watch is tied to this page and calls showTotal on each new total; the current value is
    // shown at once on the next line, so the cards are never left blank.
    auto *handle = appContainer().watch(totalRevenusProvider(Period{}), this,
                                        [this](double total) { showTotal(total); });
    showTotal(handle->value());
}

// Returns the card and writes its value label into `value` for the caller to fill later.
QWidget *GeneralLedgerPage::buildStatsCard(const QString &label, QLabel *&value, const QColor &color,
                                           QStringView icon)
{
    auto *card = new DecoratedBox;
    // The fill is the card's colour at 10% opacity, framed by a 1 px border in the full colour.
    card->setFill(UIData::withOpacity(color, 0.1));
    card->setBorder(color, 1);
    card->setRadius(10);
    card->setPadding(QMargins(15, 12, 15, 12));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *caption = new QLabel(label);
    setTextStyle(caption, {.size = 12});
    texts->addWidget(caption);
    value = new QLabel;
    setTextStyle(value, {.color = color, .size = 18, .weight = QFont::Bold});
    texts->addWidget(value);
    row->addLayout(texts, 1);
    row->addWidget(assetImageLabel(icon, 25), 0, Qt::AlignRight | Qt::AlignVCenter);
    return card;
}

// Net is total minus the constant expense figure: a total of 150000 gives expenses 0 and net
// 150000.
void GeneralLedgerPage::showTotal(double total)
{
    m_total->setText(priceText(total));
    m_expenses->setText(priceText(expensesTotal));
    m_net->setText(priceText(total - expensesTotal));
}

} // namespace quelmo
