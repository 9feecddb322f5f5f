/*
 * Builds the day's cash desk page. The left column stacks the blue checkout card (balance and
 * signed-in user) over CashTransactionsList; the right holds the shift history. followDay()
 * computes today's period and, only when it differs or no takings watch exists yet, rewrites the
 * date, replaces the takings watch and moves the transactions table. It runs from the constructor,
 * from the day-change hook and on every show. The user block is a stacked widget whose page
 * follows the signed-in user's state: loading, error or details. WholeTextLabel wraps the e-mail
 * character by character and caches the lines per width.
 */
#include "ui/pages/finance/cash_and_treasury_page.h"

#include "data/models/enums.h"
#include "data/models/user_model.h"
#include "ui/common/asset_images.h"
#include "ui/common/badge.h"
#include "ui/common/custom_container.h"
#include "ui/common/custom_main_container.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dot.h"
#include "ui/common/loading.h"
#include "ui/common/text_style.h"
#include "ui/pages/finance/payment_list_view.h"
#include "ui/pages/planning/date_patterns.h"
#include "state/providers/app_container.h"
#include "state/providers/auth_provider.h"
#include "state/providers/payment_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"
#include "platform/clock.h"
#include "platform/day_clock.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>

namespace quelmo {

namespace {

const QColor white = Qt::white;

// The blue card, with its two decorative pictures against its left and right edges.
class CheckoutCard final : public DecoratedBox
{
public:
    CheckoutCard()
    {
        setFill(UIData::colors().primary);
        setRadius(10);
        setPadding(QMargins(20, 20, 20, 20));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        DecoratedBox::paintEvent(event);
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        // At most 230 px high, less on a shorter card; for a card 300 px high the height is 230
        // and top is (300 - 230) / 2 = 35.
        const int height = std::min(230, this->height());
        const QPixmap left = widgets::renderSvg(assetImage(u"vector_1.png"), QSize(0, height), {}, ratio);
        const QPixmap right = widgets::renderSvg(assetImage(u"vector_2.png"), QSize(0, height), {}, ratio);
        const int top = (this->height() - height) / 2;
        painter.drawPixmap(0, top, left);
        // Dividing by the ratio turns the pixmap's device pixels into logical ones, so the picture
        // ends at the right edge.
        painter.drawPixmap(width() - int(right.width() / ratio), top, right);
    }
};

// A text that identifies (the e-mail) and must show whole: where it is wider than its place it goes
// on further lines, broken anywhere since an address has no spaces, right-aligned as the block.
class WholeTextLabel final : public QLabel
{
public:
    WholeTextLabel()
    {
        setTextFormat(Qt::PlainText);
        // Ignored width stops the e-mail's own length from widening the layout; the height then
        // follows the width through heightForWidth.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Number of wrapped lines times the line spacing: an address broken into 3 lines at 16 px
        // spacing asks for 48 px.
        return int(linesAt(width).size()) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override
    {
        // Width hint is the whole text on one line; the height is taken at the current width.
        return {QFontMetrics(font()).horizontalAdvance(text()), heightForWidth(width())};
    }
    // Zero minimum width lets the column shrink the label, which then wraps instead of clipping.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QFontMetrics metrics(font());
        int y = 0;
        for (const QString &line : linesAt(width())) {
            // Each line is right-aligned in its own row of one line spacing.
            painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignRight | Qt::AlignVCenter,
                             line);
            y += metrics.lineSpacing();
        }
    }

private:
    // Wrapping measures the line anew at each character: kept per width while the text and font
    // stay, since the layouts ask the same widths many times.
    const QStringList &linesAt(int width) const
    {
        // Text and font are compared on every call, so any change to either empties the cache.
        if (m_wrappedText != text() || m_wrappedFont != font()) {
            m_wrappedText = text();
            m_wrappedFont = font();
            m_lines.clear();
        }
        if (const auto known = m_lines.constFind(width); known != m_lines.cend())
            return *known;
        const QFontMetrics metrics(font());
        // Starts with one empty line, so back() is always valid; an empty text gives one empty
        // line, one line spacing high.
        QStringList lines{QString()};
        for (const QChar c : text()) {
            // A character starts a new line only when the current one is not empty, so every line
            // holds at least one character even when narrower than that; widths below 1 count as
            // 1, giving one character per line.
            if (!lines.back().isEmpty() && metrics.horizontalAdvance(lines.back() + c) > std::max(1, width))
                lines.append(QString());
            lines.back() += c;
        }
        // The new lines are stored under this width and returned from the hash.
        return *m_lines.insert(width, lines);
    }

    mutable QString m_wrappedText;
    mutable QFont m_wrappedFont;
    mutable QHash<int, QStringList> m_lines;
};

QLabel *styledLabel(const QString &text, const TextStyle &style)
{
    // Plain text, so characters in names or amounts are never read as markup.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

} // namespace

CashTransactionsList::CashTransactionsList(QWidget *parent)
    : QWidget(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer;
    layout->addWidget(card);
    // The time and the amount show whole.
    const RowStyle rows = paymentRows(
        {ListColumn{.share = 1, .minimumWidth = widthOf(sizedFont(font(), 14), {QStringLiteral("00:00")})},
         ListColumn{}, ListColumn{}, amountColumn(font()), ListColumn{}},
        font());
    m_list = new PaymentListView(
        [](const PaymentModel &payment) {
            const AppLocalizations &loc = AppLocalizations::of();
            // createdAt first, then the payment date, then an invalid QDateTime when both are
            // missing.
            const QDateTime created = payment.createdAt.value_or(payment.date.value_or(QDateTime()));
            return RowCells{
                Cell::text(
                    {.text = formatDate(LocalZone::toLocal(created), DatePattern::time, loc), .whole = true}),
                Cell::text({.text = loc.pick(u"Entrée", u"Income")}),
                Cell::text({.text = payment.paymentMethod ? payment.paymentMethod->label.value_or(QString())
                                                          : QString()}),
                Cell::text({.text = priceText(payment.amount), .lines = 2, .whole = true}),
                Cell::text({.text = loc.pick(u"Payé", u"Paid")}),
            };
        },
        rows,
        {loc.pick(u"Heure", u"Hour"), QStringLiteral("Type"), QStringLiteral("Mode"),
         loc.pick(u"Montant", u"Amount"), loc.pick(u"Statut", u"Status")});
    card->addWidget(m_list, 1);
}

void CashTransactionsList::setPeriod(const Period &day)
{
    m_list->setPeriod(day);
}

CashAndTreasuryPage::CashAndTreasuryPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new CustomMainContainer(Qt::Horizontal);
    layout->addWidget(page);

    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(10);
    leftColumn->addWidget(buildCheckoutCard());
    m_transactions = new CashTransactionsList;
    leftColumn->addWidget(m_transactions, 1);
    // Stretch 2 against 1 gives the left column two thirds of the width.
    page->box()->addWidget(left, 2);
    page->box()->addSpacing(10);
    page->box()->addWidget(buildHistory(), 1);

    // The hook runs followDay after a change of day; the direct call sets up the first day.
    quelmo::followDay(this, [this] { followDay(); });
    followDay();
}

Period CashAndTreasuryPage::dayPeriod()
{
    const QDateTime from = today(0);
    // The next day's midnight rather than 24 hours later, which a change of clock time would shift.
    return Period{.from = from, .to = QDateTime(from.date().addDays(1), QTime(0, 0))};
}

QWidget *CashAndTreasuryPage::buildCheckoutCard()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *card = new CheckoutCard;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    status->addWidget(customDot(colors.success, 12, colors.lightGreen));
    status->addWidget(
        styledLabel(loc.pick(u"Caisse ouverte", u"Checkout open"), {.color = white, .size = 20}));
    status->addStretch(1);
    column->addLayout(status);
    m_date = styledLabel(QString(), {.color = white, .size = 12, .weight = QFont::Light});
    column->addWidget(m_date);
    column->addSpacing(20);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(10);
    auto *balanceBox = new DecoratedBox;
    balanceBox->setFill(Qt::white);
    balanceBox->setRadius(10);
    balanceBox->setPadding(QMargins(15, 15, 15, 15));
    auto *balanceRow = new QHBoxLayout(balanceBox);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    auto *balanceColumn = new QVBoxLayout;
    balanceColumn->setSpacing(0);
    // Starts at zero until followDay writes the day's total.
    m_balance = styledLabel(priceText(0.0), {.color = colors.primary, .size = 20, .weight = QFont::Bold});
    balanceColumn->addWidget(m_balance);
    balanceColumn->addWidget(
        styledLabel(loc.pick(u"Solde actuel", u"Current balance"), {.color = colors.primary, .size = 12}));
    balanceColumn->addSpacing(5);
    // Shown enabled; there is no report yet, so pressing it changes nothing.
    m_report = new QPushButton(loc.pick(u"Rapport (provisoire)", u"Report (provisional)"));
    balanceColumn->addWidget(m_report, 0, Qt::AlignLeft);
    balanceColumn->addStretch(1);
    balanceRow->addLayout(balanceColumn, 1);
    auto *stars = new QLabel;
    stars->setPixmap(widgets::renderSvg(assetImage(u"stars.png"), QSize(130, 0), {}, devicePixelRatioF()));
    balanceRow->addWidget(stars, 0, Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(balanceBox, 3);
    // The balance box gets three parts of the row and the user block one.
    figures->addWidget(buildUserBlock(), 1);
    column->addLayout(figures);
    return card;
}

QWidget *CashAndTreasuryPage::buildUserBlock()
{
    // Page 0 is the loader, page 1 the error label and page 2 the user details; show() switches
    // among them.
    m_user = new QStackedWidget;
    m_user->addWidget(customLoading());
    m_userError = styledLabel(QString(), {.color = white});
    m_userError->setWordWrap(true);
    m_userError->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_user->addWidget(m_userError);
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_role = styledLabel(QString(), {.color = white, .size = 20});
    m_name = styledLabel(QString(), {.color = white, .size = 16});
    m_email = new WholeTextLabel;
    setTextStyle(m_email, {.color = white});
    for (QLabel *label : {m_role, m_name}) {
        label->setAlignment(Qt::AlignRight);
        // Ignored width keeps a long role or name from widening the card.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(label);
    }
    column->addWidget(m_email);
    column->addStretch(1);
    m_user->addWidget(block);

    // when() picks a branch: the user once read, the error, or loading, which returns to page 0.
    auto show = [this, block](const state::AsyncValue<std::optional<UserModel>> &value) {
        const AppLocalizations &loc = AppLocalizations::of();
        value.when(
            [&](const std::optional<UserModel> &user) {
                // A missing user clears all three labels but still shows the details page.
                m_role->setText(user && user->role ? toTranslate(*user->role, loc) : QString());
                m_name->setText(user ? user->name.value_or(QString()) : QString());
                m_email->setText(user ? user->email.value_or(QString()) : QString());
                m_user->setCurrentWidget(block);
            },
            [&](const std::exception_ptr &error) {
                m_userError->setText(exToString(loc, error));
                m_user->setCurrentWidget(m_userError);
            },
            [&] { m_user->setCurrentIndex(0); });
    };
    // The watch is registered under m_user, and show() runs at once with the current value instead
    // of waiting for a change.
    auto *handle = appContainer().watch(authUserProvider, m_user, show);
    show(handle->value());
    return m_user;
}

QWidget *CashAndTreasuryPage::buildHistory()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *card = new CustomContainer;
    card->column()->setContentsMargins(10, 10, 10, 10);
    card->column()->addWidget(customBadge({.label = loc.pick(u"Historique des shifts", u"Shift history"),
                                           .backColor = colors.background,
                                           .foreColor = colors.primary,
                                           .showBorder = false}),
                              0, Qt::AlignLeft);
    card->column()->addSpacing(10);
    // A 16 px font used only to measure the column widths and row height below.
    QFont font = this->font();
    font.setPixelSize(16);
    // The date and the total over "Reception", and the badge at the end of the row.
    const RowStyle rows{
        .columns = {ListColumn{.share = 1,
                               .minimumWidth = longestWordWidth(font, {QStringLiteral("999999999 FCFA")})},
                    ListColumn{.share = 0, .minimumWidth = 40}},
        .padding = QMargins(5, 10, 5, 10),
        .textSize = 14,
        .height = rowHeightFor(font, 14, 1, QMargins(0, 10, 0, 10)) + rowHeightFor(font, 12, 1, {}) +
                  rowHeightFor(font, 16, 2, {}) + 4,
    };
    m_history = new PaymentListView(
        [](const PaymentModel &payment) {
            const AppLocalizations &loc = AppLocalizations::of();
            const UIData::Colors &colors = UIData::colors();
            const QDateTime created = payment.createdAt.value_or(payment.date.value_or(QDateTime()));
            return RowCells{
                Cell{.texts = {{.text = formatDate(LocalZone::toLocal(created), DatePattern::shortDate, loc),
                                .whole = true},
                               {.text = loc.pick(u"Réception", u"Reception"),
                                .color = colors.grey,
                                .size = 12},
                               {.text = QStringLiteral("Total: ") + priceText(payment.amount),
                                .color = colors.primary,
                                .size = 16,
                                .lines = 2,
                                .whole = true}}},
                Cell::badge({.label = QStringLiteral("OK"),
                             .foreColor = colors.success,
                             .backColor = UIData::withOpacity(colors.success, 0.1),
                             .border = true}),
            };
        },
        rows, {});
    // An empty Period that followDay never changes, so the history does not move with the day.
    m_history->setPeriod(Period{});
    card->addWidget(m_history, 1);
    return card;
}

void CashAndTreasuryPage::followDay()
{
    const Period day = dayPeriod();
    const QDateTime now = currentDateTime();
    // Same day with a live watch: nothing to do, which makes the call from showEvent cheap; a null
    // watch forces the first setup.
    if (day == m_day && m_totalWatch)
        return;
    m_day = day;
    // The date label is rewritten only when the day changes or on the first call.
    m_date->setText(formatDate(now, DatePattern::longWeekdayDate, AppLocalizations::of()));
    // The old watch is deleted first, so the previous day's total no longer writes into the
    // balance.
    delete m_totalWatch;
    auto *handle = appContainer().watch(totalRevenusProvider(m_day), this,
                                        [this](double total) { m_balance->setText(priceText(total)); });
    m_totalWatch = handle;
    // Shows the current total at once rather than waiting for the first change.
    m_balance->setText(priceText(handle->value()));
    m_transactions->setPeriod(m_day);
}

void CashAndTreasuryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A day change missed while the page was hidden is caught up when it shows again.
    followDay();
}

} // namespace quelmo
