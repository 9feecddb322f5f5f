// The space-selection and pricing steps of the reservation form.

#include "ui/common/badge.h"
#include "ui/common/custom_line.h"
#include "ui/common/elided_label.h"
#include "ui/common/loading.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/pages/reservation_form/form_fields.h"
#include "ui/pages/reservation_form/input_and_data.h"
#include "ui/pages/reservation_form/reservation_form.h"
#include "ui/pages/reservation_form/space_card.h"
#include "state/providers/app_container.h"
#include "state/providers/extras_provider.h"
#include "state/providers/payment_method_provider.h"
#include "state/providers/reservation_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/flow_layout.h"
#include "base/ex_to_string.h"
#include "base/helpers.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Builds one row of the totals: the label takes all spare width and elides, and the value sits
// bold at the right as plain text. The value label carries `name` as its object name, so each
// total can be found by that name.
QWidget *totalLine(const QString &label, const QString &value, std::optional<QColor> color,
                   const QString &name, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ElidedLabel(label, line), 1);
    auto *shown = new QLabel(value, line);
    shown->setObjectName(name);
    shown->setTextFormat(Qt::PlainText);
    setTextStyle(shown, {.color = color, .weight = QFont::Bold});
    row->addWidget(shown);
    return line;
}

// Empty, or a percentage from 0 to 100.
std::optional<QString> discountCheck(const QString &text)
{
    // A nullopt result means the text is accepted, and a string is the message to show. Empty text
    // is allowed and counts as no discount.
    if (text.isEmpty())
        return std::nullopt;
    // "100" passes, while "100.5", "-1" and text that does not parse all return the localized
    // invalid-data message.
    const std::optional<double> value = parseDecimal(text);
    if (!value || *value < 0 || *value > 100)
        return AppLocalizations::of().invalidData();
    return std::nullopt;
}

} // namespace

QWidget *ReservationForm::buildSpaceStep(const AppLocalizations &loc)
{
    auto *page = new QWidget;
    QVBoxLayout *column =
        stepColumn(page, loc.pick(u"Sélection de l'espace", u"Space selection"),
                   loc.pick(u"Choisissez un espace disponible en fonction des dates sélectionnées et "
                            u"des préférences du client",
                            u"Choose an available space based on the selected dates and guest "
                            u"preferences"));
    // SpaceGrid loads its own rooms once it has a period; from here it only gets the period.
    m_grid = new SpaceGrid;
    column->addWidget(stepRow(plainScrollArea(m_grid), 3, 10, page), 1);

    // The rooms free over the stay chosen on the stay step; before that, those free on the day the
    // form was opened.
    const auto follow = [this](const ReservationModel &reservation) {
        // Once the form is closing, reservation changes no longer move the grid.
        if (m_closing)
            return;
        // Both dates must be set and in order. A check-out equal to the check-in, or before it,
        // falls back to the 24-hour period that starts at m_openingDay.
        if (reservation.checkIn && reservation.checkOut && *reservation.checkIn < *reservation.checkOut)
            m_grid->setPeriod({reservation.checkIn, reservation.checkOut});
        else
            m_grid->setPeriod({m_openingDay, m_openingDay.addSecs(24 * 3600)});
    };
    // The watch is tied to m_grid, and the direct call below fills the grid from the current
    // reservation. Calling setPeriod again with the same dates changes nothing.
    appContainer().watch(newReservationProvider, m_grid, follow);
    follow(appContainer().read(newReservationProvider));
    return page;
}

QWidget *ReservationForm::buildPricingStep(const AppLocalizations &loc)
{
    auto *page = new QWidget;
    QVBoxLayout *column =
        stepColumn(page, loc.pick(u"Tarification", u"Pricing"),
                   loc.pick(u"Configurez le tarif du séjour, appliquez d'éventuelles remises et ajoutez "
                            u"des services complémentaires",
                            u"Configure the stay rate, apply any discounts, and add extra services"));

    auto *pricing = new QWidget;
    auto *fields = new QVBoxLayout(pricing);
    fields->setContentsMargins(0, 0, 10, 0);
    fields->setSpacing(0);
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(10);
    // Empty, or an amount from 0 to what the stay comes to, its extras included, at the discount
    // typed (the one confirm() stores): the rule of the reservation dialog's collection.
    const auto amountCheck = [this](const QString &text) -> std::optional<QString> {
        // Leaving the amount empty is valid here; the payment method check below uses that case
        // too.
        if (text.isEmpty())
            return std::nullopt;
        const std::optional<double> value = parseDecimal(text);
        if (!value || *value < 0)
            return AppLocalizations::of().invalidData();
        // This is a copy, so the discount put in below is never stored; it only feeds the balance
        // computed for this check.
        ReservationModel reservation = appContainer().read(newReservationProvider);
        // m_discount is still null while the amount field is being built, hence the guard. A
        // discount that fails discountCheck leaves the stored discount in the copy, and an empty
        // one counts as 0.
        if (m_discount && !discountCheck(m_discount->text()))
            reservation.discount = parseDecimal(m_discount->text()).value_or(0.0);
        // The parsed amount is checked against the copy's balanceDue(), which therefore reflects
        // the typed discount and the chosen extras.
        return dueAmountValidator(*value, reservation.balanceDue(), AppLocalizations::of());
    };
    m_amount = buildInput(loc.pick(u"Montant payé", u"Amount paid"), {.validator = amountCheck}, pricing);
    amounts->addWidget(m_amount, 1, Qt::AlignTop);
    auto *discountColumn = new QVBoxLayout;
    discountColumn->setSpacing(0);
    auto *discountRow = new QHBoxLayout;
    discountRow->setSpacing(5);
    m_discount = buildInput(loc.pick(u"Remise appliquée", u"Discount applied") + QStringLiteral(" (%)"),
                            {.validator = discountCheck}, pricing);
    // The totals follow the discount as it is typed, so the discount stored is always the one
    // they show; while the text is no percentage they show none (Next refuses it), never one that
    // an earlier keystroke left ("15" on the way to "150").
    connect(m_discount, &CustomInput::textChanged, this, [this](const QString &text) {
        // setDiscount returns early when the value is unchanged. Typing "15.0" after "15"
        // therefore sends no update and rebuilds no totals.
        setDiscount(discountCheck(text) ? 0.0 : parseDecimal(text).value_or(0.0));
    });
    discountRow->addWidget(m_discount, 1, Qt::AlignTop);
    m_apply = new QPushButton(loc.pick(u"Appliquer", u"Apply"), pricing);
    m_apply->setObjectName(QStringLiteral("applyDiscount"));
    m_apply->setCursor(Qt::PointingHandCursor);
    // Apply runs the field's validation before storing anything, so an invalid percentage stores
    // nothing.
    connect(m_apply, &QPushButton::clicked, this, [this] { applyDiscount(); });
    // The button stands level with the field, below the label.
    auto *applyColumn = new QVBoxLayout;
    applyColumn->addSpacing(m_discount->label()->sizeHint().height() + 5);
    applyColumn->addWidget(m_apply);
    applyColumn->addStretch(1);
    discountRow->addLayout(applyColumn);
    discountColumn->addLayout(discountRow);
    amounts->addLayout(discountColumn, 1);
    fields->addLayout(amounts);
    fields->addSpacing(10);

    auto *methods = new QHBoxLayout;
    methods->setSpacing(10);
    m_paymentMethodField = new ChoiceField(loc.pick(u"Moyen de paiement", u"Payment method"), pricing);
    // A payment method is required only once an amount is typed. An unset choice reaches
    // strValidator as an empty string.
    m_paymentMethodField->setCheck([this](const QVariant &value) -> std::optional<QString> {
        if (m_amount->text().isEmpty())
            return std::nullopt;
        return strValidator(value.isValid() ? value.toString() : QString(), AppLocalizations::of());
    });
    // The chosen method's id is kept in m_paymentMethodId, next to the field's own value.
    connect(m_paymentMethodField, &ChoiceField::valueChanged, this,
            [this](const QVariant &value) { m_paymentMethodId = value.toString(); });
    const auto listMethods = [this](const state::AsyncValue<QList<PaymentMethodModel>> &value) {
        QList<Choice> entries;
        // While the methods load or after they fail, the choices are emptied, not left as they
        // were.
        if (const auto *list = value.valueOrNull(); list && !value.hasError())
            for (const PaymentMethodModel &method : *list)
                entries.append({method.label.value_or(QString()), method.id.value_or(QString())});
        // Methods with no label or id still get a choice, with an empty string in place of each
        // missing part.
        m_paymentMethodField->setChoices(entries);
    };
    appContainer().watch(paymentMethodProvider, m_paymentMethodField, listMethods);
    // The direct call fills the choices from the provider's current value; the watch handles later
    // changes.
    listMethods(appContainer().read(paymentMethodProvider));
    methods->addWidget(m_paymentMethodField, 1);
    methods->addStretch(1);
    fields->addLayout(methods);
    fields->addSpacing(10);

    fields->addWidget(new QLabel(QStringLiteral("Extras"), pricing));
    fields->addSpacing(5);
    m_extras = new QWidget(pricing);
    m_extras->setObjectName(QStringLiteral("extrasChips"));
    m_extrasColumn = new QVBoxLayout(m_extras);
    m_extrasColumn->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_extras);
    // The chips are rebuilt from extrasProvider; the selection comes from m_selectedExtras, not
    // from the provider.
    appContainer().watch(extrasProvider, m_extras, [this] { rebuildExtras(AppLocalizations::of()); });
    rebuildExtras(loc);

    fields->addSpacing(10);
    fields->addWidget(new CustomLine({}, 1, false, pricing));
    fields->addSpacing(10);
    m_totals = new QWidget(pricing);
    m_totalsColumn = new QVBoxLayout(m_totals);
    m_totalsColumn->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(m_totals);
    // Any change to the new reservation rebuilds every total line: discount, extras, room or
    // dates.
    appContainer().watch(newReservationProvider, m_totals, [this] { refreshTotals(); });
    refreshTotals();
    fields->addStretch(1);

    column->addWidget(stepRow(plainScrollArea(pricing), 4, 10, page), 1);
    return page;
}

void ReservationForm::refreshTotals()
{
    // Nothing is rebuilt once the form is closing.
    if (m_closing)
        return;
    const AppLocalizations &loc = AppLocalizations::of();
    const ReservationModel reservation = appContainer().read(newReservationProvider);
    // Each pass clears the column down to empty, deleting the old lines and the spacings between
    // them, and then adds four fresh lines.
    while (QLayoutItem *item = m_totalsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The room's price times the nights, before the discount: the whole stay, not one night.
    m_totalsColumn->addWidget(totalLine(loc.pick(u"Total avant remise", u"Total before discount"),
                                        fcfaText(reservation.totalHT()), std::nullopt, QStringLiteral("totalHT"),
                                        m_totals));
    m_totalsColumn->addSpacing(10);
    // The extras come with the stay, outside the discount: their line stands between the room's
    // total and the discount, so that the lines add up to the total to pay as they read.
    m_totalsColumn->addWidget(totalLine(QStringLiteral("Extras"), fcfaText(reservation.extrasTotal()), std::nullopt,
                                        QStringLiteral("totalExtras"), m_totals));
    m_totalsColumn->addSpacing(10);
    // The discount is on the room alone, and its line says so: 10 % of the room's total, not of
    // the extras above it.
    m_totalsColumn->addWidget(
        totalLine(loc.pick(u"Remise appliquée (chambre)", u"Discount applied (room)"),
                  formatPrice(reservation.discount).value_or(QString()) + QStringLiteral(" %"), std::nullopt,
                  QStringLiteral("totalDiscount"), m_totals));
    m_totalsColumn->addSpacing(10);
    // Only the total to pay gets the primary colour; the other lines keep the default.
    m_totalsColumn->addWidget(totalLine(loc.pick(u"Total à payer", u"Total to pay"),
                                        fcfaText(reservation.totalDue()), UIData::colors().primary,
                                        QStringLiteral("totalTTC"), m_totals));
}

void ReservationForm::rebuildExtras(const AppLocalizations &loc)
{
    if (m_closing)
        return;
    const UIData::Colors &colors = UIData::colors();
    // The whole chip area is dropped and rebuilt, so each chip reflects m_selectedExtras at the
    // time of this call.
    while (QLayoutItem *item = m_extrasColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto value = appContainer().read(extrasProvider);
    // This handles three cases: a list gives a flow of chips, an error gives its wrapped text, and
    // loading gives the spinner.
    value.when(
        [&](const QList<ExtraModel> &extras) {
            auto *chips = new QWidget(m_extras);
            auto *flow = new widgets::FlowLayout(chips, 10, 10);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const ExtraModel &extra : extras) {
                // Chips are matched to the selection by id, so a selected extra still shows as
                // selected when the list comes back with changed labels.
                const bool selected = std::any_of(m_selectedExtras.cbegin(), m_selectedExtras.cend(),
                                                  [&](const ExtraModel &e) { return e.id == extra.id; });
                // A selected chip is a filled badge in the primary colour with white text; the
                // others use the default badge.
                DecoratedBox *chip = selected ? customBadge({.label = extra.label.value_or(QString()),
                                                             .backColor = colors.primary,
                                                             .foreColor = colors.white,
                                                             .isOutline = false})
                                              : customBadge({.label = extra.label.value_or(QString())});
                chip->setObjectName(QStringLiteral("extraChip"));
                chip->setProperty("selected", selected);
                chip->setTappable(true);
                // The extra is captured by value, so a tap toggles the extra this chip was built
                // for even after the list changes.
                connect(chip, &TappableWidget::tapped, this, [this, extra] { toggleExtra(extra); });
                flow->addWidget(chip);
            }
            m_extrasColumn->addWidget(chips);
        },
        [&](std::exception_ptr error) {
            auto *label = new QLabel(exToString(loc, error), m_extras);
            label->setWordWrap(true);
            m_extrasColumn->addWidget(label);
        },
        [&] { m_extrasColumn->addWidget(customLoading(m_extras)); });
}

void ReservationForm::toggleExtra(const ExtraModel &extra)
{
    // Every chosen entry with this id is removed. When none was removed, the extra is added, so a
    // tap works as a toggle by id.
    const qsizetype removed =
        m_selectedExtras.removeIf([&](const ExtraModel &chosen) { return chosen.id == extra.id; });
    if (removed == 0)
        m_selectedExtras.append(extra);
    // The whole list replaces reservation.extras, and the totals watch on newReservationProvider
    // recomputes from it.
    appContainer().update(newReservationProvider, [this](ReservationModel reservation) {
        reservation.extras = m_selectedExtras;
        return reservation;
    });
    // The chip tapped is replaced: rebuild once this tap has been handled.
    QMetaObject::invokeMethod(
        this, [this] { rebuildExtras(AppLocalizations::of()); }, Qt::QueuedConnection);
}

void ReservationForm::applyDiscount()
{
    // An invalid percentage stores nothing.
    if (!m_discount->validate())
        return;
    setDiscount(parseDecimal(m_discount->text()).value_or(0.0));
}

void ReservationForm::setDiscount(double discount)
{
    // The exact comparison skips updates that would not change the discount, so watchers run only
    // on a real change.
    if (m_closing || appContainer().read(newReservationProvider).discount == discount)
        return;
    appContainer().update(newReservationProvider, [&](ReservationModel reservation) {
        reservation.discount = discount;
        return reservation;
    });
}

} // namespace quelmo
