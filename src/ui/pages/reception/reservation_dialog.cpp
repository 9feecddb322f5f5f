/*
 * Shows one reservation in a fixed 800×600 white dialog. Its stacked layout holds a loading page,
 * a message page with a Close button, and, after the first successful read, a ReservationModal.
 * The constructor watches reservationProvider for the id and sends each value to display, which
 * picks the page. The modal is built once and updated in place on later reads.
 * showReservationModal creates the dialog over the parent's window, marks it for deletion on
 * close, and opens it application-modal.
 */
#include "ui/pages/reception/reservation_dialog.h"

#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/loading.h"
#include "ui/pages/reception/reservation_modal.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "base/l10n/app_localizations.h"
#include "base/ex_to_string.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quelmo {

ReservationDialog::ReservationDialog(QString reservationId, QWidget *parent)
    : QDialog(parent)
    , m_id(std::move(reservationId))
{
    setObjectName(QStringLiteral("reservationDialog"));
    keepCentredOverWindow(this);
    setWindowTitle(AppLocalizations::of().pick(u"Réservation", u"Reservation"));
    setFixedSize(800, 600);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The loading widget is the first one added, so it is the page shown until display chooses
    // another.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loading = customLoading();
    m_stack->addWidget(m_loading);
    m_messagePage = new QWidget;
    auto *messageColumn = new QVBoxLayout(m_messagePage);
    m_message = new QLabel;
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    messageColumn->addWidget(m_message, 1);
    auto *close = new QPushButton(AppLocalizations::of().pick(u"Fermer", u"Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    messageColumn->addWidget(close, 0, Qt::AlignCenter);
    m_stack->addWidget(m_messagePage);

    // Each new value of the provider is routed to display for as long as the dialog lives.
    auto *watch = appContainer().watch(
        reservationProvider(m_id), this,
        [this](const state::AsyncValue<std::optional<ReservationModel>> &value) { display(value); });
    // No default button: the dialog offers several actions, and Enter in the payment amount
    // collects the payment (the modal's own).
    setUpDialogKeys(this, nullptr);
    // The value held when the watch is set up is shown at once, so the dialog starts in the right
    // state.
    display(watch->value());
}

void ReservationDialog::display(const state::AsyncValue<std::optional<ReservationModel>> &value)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // An error is checked first, so it wins over any value.
    if (value.hasError()) {
        m_message->setText(exToString(loc, value.error()));
        m_stack->setCurrentWidget(m_messagePage);
        return;
    }
    // A null pointer means no value has been read yet, so the spinner shows. A pointer to an empty
    // optional means the read finished and found no reservation.
    const std::optional<ReservationModel> *reservation = value.valueOrNull();
    if (!reservation) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!*reservation) {
        m_message->setText(
            loc.pick(u"Cette réservation n'existe plus", u"This reservation no longer exists"));
        m_stack->setCurrentWidget(m_messagePage);
        return;
    }
    // m_modal is a QPointer, so if the modal has been destroyed it reads null and a new one is
    // built. Otherwise the existing modal is refreshed in place.
    if (m_modal) {
        m_modal->setReservation(**reservation);
    } else {
        m_modal = new ReservationModal(**reservation);
        connect(m_modal, &ReservationModal::closeRequested, this, &QDialog::reject);
        m_stack->addWidget(m_modal);
        m_stack->setCurrentWidget(m_modal);
        dialogFieldsArrived(this);
    }
    // This is needed on the update path: a read that follows the loading page or the message page
    // brings the modal back to the front.
    m_stack->setCurrentWidget(m_modal);
}

QString ReservationDialog::messageText() const
{
    // The text is reported only while the message page is shown, so an old error does not linger
    // once the modal is back.
    return m_stack->currentWidget() == m_messagePage ? m_message->text() : QString();
}

ReservationDialog *showReservationModal(QWidget *parent, const QString &reservationId)
{
    // The dialog is parented to the top-level window rather than to the calling widget, so it
    // opens over the whole window.
    auto *dialog = new ReservationDialog(reservationId, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // open() returns at once. The dialog closes through reject, and WA_DeleteOnClose then deletes
    // it.
    dialog->open();
    return dialog;
}

ReservationDialog *showReservationModal(QWidget *parent, const ReservationModel &reservation)
{
    // A reservation without an id opens the dialog with an empty id.
    return showReservationModal(parent, reservation.id.value_or(QString()));
}

} // namespace quelmo
