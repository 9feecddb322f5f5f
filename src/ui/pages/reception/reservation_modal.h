#pragma once

#include "data/models/reservation_model.h"
#include "platform/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quelmo {

class BusyButton;
class CustomInput;
class DecoratedBox;
class ElidedLabel;

// The detail of one reservation at the desk: the guest, the room, the stay and the prices; where
// the stay status is changed, the reservation cancelled and payments collected, with the history
// of the payments made. Every action asks first (customConfirmDialog) and reports its outcome in
// a toast; the view stays open. Built from a reservation read with its client, room and type,
// payments and booked extras; setReservation() shows a fresh read in place.
//
// Hosts open it through showReservationModal() (reservation_dialog.h), which keeps it in step with
// the stored reservation. Its actions are in reservation_modal_actions.cpp.
class ReservationModal final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationModal)

public:
    explicit ReservationModal(const ReservationModel &reservation, QWidget *parent = nullptr);

    const ReservationModel &reservation() const { return m_reservation; }
    // Shows another read of the reservation; what is typed in the payment form stays (a collected
    // payment empties it).
    void setReservation(const ReservationModel &reservation);

    // The parts a host or a test drives.
    QAbstractButton *closeButton() const { return m_close; }
    QComboBox *stayStatusBox() const { return m_stayStatus; }
    BusyButton *cancelButton() const { return m_cancel; }
    QPushButton *printButton() const { return m_print; }
    BusyButton *collectButton() const { return m_collect; }
    CustomInput *amountInput() const { return m_amount; }
    QComboBox *methodBox() const { return m_method; }
    // The message under the method choice, or null.
    std::optional<QString> methodError() const;
    QString statusBadgeText() const;
    QString totalText() const;
    QString paidText() const;
    QString netText() const;
    // The read-only fields, by label order: reference, room number, room type, capacity,
    // check-in, check-out, nights.
    QList<CustomInput *> readOnlyFields() const { return m_fields; }
    // Labels of the booked-extra badges; empty when the "Extras" part is hidden.
    QStringList extraLabels() const;
    // One entry per history row: its date, method and amount texts joined by " | ".
    QStringList historyRows() const;

    // Asks, then changes the stay status (what choosing it in the dropdown does).
    void chooseStayStatus(StayStatus status);

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *buildHeader();
    QWidget *buildLeftColumn();
    QWidget *buildRightColumn();
    void refresh();
    void refreshMethods();
    void applyBusy();
    // The Amount field's check: a decimal number above 0 and no more than what is left to pay.
    std::optional<QString> amountError(const QString &text) const;
    bool validatePayment();
    void askCollect();
    void askCancel();
    QCoro::Task<void> changeStayStatus(StayStatus status);
    QCoro::Task<void> cancelReservation();
    // A new stay status, or (none) the cancellation.
    struct StoreChange
    {
        std::optional<StayStatus> status;
    };
    // Stores the change onto the stored reservation, then shows what was stored, with the toast of
    // `success`; on a failure, the error's toast and the reservation shown as it was.
    QCoro::Task<void> store(StoreChange change, QString success);
    QCoro::Task<void> collectPayment(PaymentModel payment);
    void showStored(const ReservationModel &reservation);

    ReservationModel m_reservation;
    bool m_updating = false; // a stay-status change or the cancellation is being stored
    bool m_savingPayment = false;

    DecoratedBox *m_badge = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_phone = nullptr;
    QAbstractButton *m_close = nullptr;
    QComboBox *m_stayStatus = nullptr;
    QList<CustomInput *> m_fields;
    QWidget *m_extrasPart = nullptr;
    QWidget *m_extrasBox = nullptr;
    BusyButton *m_cancel = nullptr;
    QPushButton *m_print = nullptr;
    QLabel *m_pricePerNight = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_paid = nullptr;
    QLabel *m_net = nullptr;
    CustomInput *m_amount = nullptr;
    QComboBox *m_method = nullptr;
    ElidedLabel *m_methodError = nullptr;
    BusyButton *m_collect = nullptr;
    QVBoxLayout *m_history = nullptr;
};

} // namespace quelmo
