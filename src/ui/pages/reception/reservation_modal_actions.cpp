/*
 * Carries out what a reservation's detail view asks for: collecting a payment, changing the stay
 * status and cancelling the stay. Each request first checks that the reservation is not cancelled
 * and that no save is running. It is then confirmed through customConfirmDialog and run as a
 * coroutine with fireAndForget. Status changes and cancellation both go through store, which sets
 * m_updating, sends only the change by id and shows the reservation it gets back. collectPayment
 * guards itself with m_savingPayment in the same way. After each await the coroutines touch
 * members only while a QPointer shows the modal still exists, but the toast is shown either way.
 */
#include "ui/pages/reception/reservation_modal.h"

#include "data/models/stay_rules.h"
#include "ui/common/busy_button.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/custom_input.h"
#include "ui/common/elided_label.h"
#include "ui/common/toasts.h"
#include "ui/pages/reception/reception_support.h"
#include "ui/pages/reservation_form/input_and_data.h"
#include "state/providers/app_container.h"
#include "state/providers/payment_method_provider.h"
#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "base/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/async/fire_and_forget.h"
#include "base/ex_to_string.h"
#include "base/helpers.h"
#include "base/validators.h"

#include <QComboBox>

// What the detail of a reservation does: its checks of a payment, and the stay status changes,
// cancellation and payment collection it asks for and stores.
namespace quelmo {

// Returns the first failing check as a message, or nullopt when all pass. The checks run in order:
// number format, a value above zero, then dueAmountValidator against the reservation's current
// balanceDue().
std::optional<QString> ReservationModal::amountError(const QString &text) const
{
    const AppLocalizations &loc = AppLocalizations::of();
    if (auto message = numValidator(text, loc))
        return message;
    // If parsing still gives nothing after numValidator passed, 0.0 is used, so the next check
    // reports the text as not above zero.
    const double amount = parseDecimal(text).value_or(0.0);
    if (amount <= 0.0)
        return loc.pick(u"Le montant doit être supérieur à 0", u"The amount must be greater than 0");
    return dueAmountValidator(amount, m_reservation.balanceDue(), loc);
}

// Both checks run before they are combined, so a bad amount and a missing method show their
// messages at the same time. Writing the two checks inside one && would skip the method check
// whenever the amount fails.
bool ReservationModal::validatePayment()
{
    const bool amountOk = m_amount->validate();
    // No selection gives index -1. An entry whose data is an empty string also counts as no
    // method.
    const bool methodOk = m_method->currentIndex() >= 0 && !m_method->currentData().toString().isEmpty();
    if (!methodOk) {
        // The method message is strValidator's message for an empty text, so it reads like an
        // empty required field. If strValidator gives nothing, the label is shown blank.
        m_methodError->setText(strValidator(QString(), AppLocalizations::of()).value_or(QString()));
        m_methodError->show();
    } else {
        m_methodError->hide();
    }
    return amountOk && methodOk;
}

// Reads the label's visible state, so this is non-null only while the last validatePayment found
// no method.
std::optional<QString> ReservationModal::methodError() const
{
    if (m_methodError->isHidden())
        return std::nullopt;
    return m_methodError->text();
}

void ReservationModal::askCollect()
{
    // Nothing happens on a cancelled reservation or while the collect button is busy. When a field
    // fails, validatePayment has already shown its message.
    if (m_reservation.isCancelled || m_collect->isBusy() || !validatePayment())
        return;
    // The amount, method and id are captured before the dialog opens, so the payment holds what
    // was on screen when the question was asked. The date, by contrast, is taken only when the
    // user confirms.
    const std::optional<double> amount = parseDecimal(m_amount->text());
    const QString methodId = m_method->currentData().toString();
    const std::optional<QString> reservationId = m_reservation.id;
    const AppLocalizations &loc = AppLocalizations::of();
    customConfirmDialog(
        this, loc.pick(u"Voulez-vous encaisser ce paiement ?", u"Do you want to collect this payment ?"),
        [this, amount, methodId, reservationId] {
            const PaymentModel payment{.amount = amount,
                                       .date = currentDateTime(),
                                       .reservationId = reservationId,
                                       .paymentMethodId = methodId};
            fireAndForget(collectPayment(payment));
        });
}

void ReservationModal::askCancel()
{
    // A cancelled reservation cannot be cancelled again, and no request is accepted while a status
    // change or cancellation is being stored.
    if (m_reservation.isCancelled || m_updating)
        return;
    const AppLocalizations &loc = AppLocalizations::of();
    customConfirmDialog(
        this,
        loc.pick(u"Voulez-vous annuler cette réservation ?", u"Do you want to cancel this reservation ?"),
        [this] { fireAndForget(cancelReservation()); });
}

void ReservationModal::chooseStayStatus(StayStatus status)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // A reservation with no stored status counts as expected, so choosing expected on it is
    // treated as no change.
    const StayStatus current = m_reservation.stayStatus.value_or(StayStatus::expected);
    if (m_reservation.isCancelled || m_updating || status == current) {
        // refresh puts the dropdown back to the stored status, because the choice made in it is
        // not applied.
        refresh();
        return;
    }
    // Which statuses fit is decided from the reservation and the current time, so a status allowed
    // now may be refused later.
    if (!allowedStayStatuses(m_reservation, currentDateTime()).contains(status)) {
        refresh();
        displayToast(
            loc.pick(u"Ce statut ne correspond pas au séjour", u"This status does not match the stay"),
            ToastKind::warning);
        return;
    }
    ConfirmDialog *confirm = customConfirmDialog(
        this,
        loc.pick(u"Voulez-vous effectuer cette modification ?", u"Do you want to perform this update ?"),
        [this, status] { fireAndForget(changeStayStatus(status)); });
    // Until a change is stored, the dropdown shows the stored status (refused: it goes back).
    connect(confirm, &ConfirmDialog::closed, this, [this] { refresh(); });
}

// Replaces the view's copy with what the data access returned, so the later checks here use the
// stored state.
void ReservationModal::showStored(const ReservationModel &reservation)
{
    m_reservation = reservation;
    refresh();
}

QCoro::Task<void> ReservationModal::changeStayStatus(StayStatus status)
{
    QString success = AppLocalizations::of().pick(u"Mise à jour effectuée avec succès", u"Update successful");
    // A StoreChange holding a status makes store send a status change; cancelReservation passes
    // nullopt instead, and store takes that as a cancellation.
    const StoreChange change{status};
    co_await store(change, std::move(success));
}

QCoro::Task<void> ReservationModal::cancelReservation()
{
    QString success =
        AppLocalizations::of().pick(u"Réservation annulée avec succès", u"Reservation canceled successfully");
    const StoreChange change{std::nullopt};
    co_await store(change, std::move(success));
}

QCoro::Task<void> ReservationModal::store(StoreChange change, QString success)
{
    const QPointer<ReservationModal> self(this);
    // A reservation without an id sends an empty string.
    const QString id = m_reservation.id.value_or(QString());
    // The flag is set before the first await, so askCancel and chooseStayStatus ignore new
    // requests until this one ends.
    m_updating = true;
    applyBusy();
    std::optional<ReservationModel> stored;
    try {
        // Only the change is sent, by id: the data access writes it onto the stored stay, so a
        // change made elsewhere since this view was read (the automatic check-in, say) is kept.
        const auto notifier = appContainer().notifier(reservationsProvider(std::nullopt));
        if (change.status)
            stored = co_await notifier->setStayStatus(id, *change.status);
        else
            stored = co_await notifier->cancelReservation(id);
    } catch (...) {
        // On failure the flag is cleared and the view is redrawn from the unchanged m_reservation.
        // The error toast is shown even if the modal is already gone.
        if (self) {
            m_updating = false;
            refresh();
        }
        displayErrorToast(std::current_exception());
        co_return;
    }
    if (self) {
        m_updating = false;
        // If no reservation comes back, the previous copy stays and the view is only redrawn.
        if (stored)
            showStored(*stored);
        else
            refresh();
    }
    displayToast(success);
}

QCoro::Task<void> ReservationModal::collectPayment(PaymentModel payment)
{
    const QPointer<ReservationModal> self(this);
    // A second collection started while one is saving returns at once, without a toast.
    if (m_savingPayment)
        co_return;
    m_savingPayment = true;
    applyBusy();
    try {
        const auto notifier =
            appContainer().notifier(paymentsProvider(payment.reservationId.value_or(QString())));
        co_await notifier->insertPayment(payment);
    } catch (...) {
        if (self) {
            m_savingPayment = false;
            applyBusy();
        }
        displayErrorToast(std::current_exception());
        co_return;
    }
    // After a successful save the amount is emptied and the method deselected (index -1), so the
    // next collection starts blank.
    if (self) {
        m_savingPayment = false;
        m_amount->setText(QString());
        m_method->setCurrentIndex(-1);
        applyBusy();
    }
    displayToast(
        AppLocalizations::of().pick(u"Paiement encaissé avec succès", u"Payment collected successfully"));
}

} // namespace quelmo
