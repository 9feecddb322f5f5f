#pragma once

#include "ui/pages/reception/reservation_modal.h"
#include "data/models/reservation_model.h"
#include "platform/state/async_value.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QStackedLayout;

namespace quelmo {

// The dialog around a ReservationModal: it reads the reservation (reservationProvider) and shows
// the spinner while reading, the error's text when reading fails, a short notice when the
// reservation no longer exists, and the modal otherwise, refreshed with every new read.
class ReservationDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationDialog)

public:
    explicit ReservationDialog(QString reservationId, QWidget *parent = nullptr);

    const QString &reservationId() const { return m_id; }
    // The modal once the reservation is read, else null.
    ReservationModal *modal() const { return m_modal; }
    // The text shown in place of the modal (an error, or the reservation missing), else empty.
    QString messageText() const;

private:
    void display(const state::AsyncValue<std::optional<ReservationModel>> &value);

    QString m_id;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_messagePage = nullptr;
    QLabel *m_message = nullptr;
    QPointer<ReservationModal> m_modal;
};

// Opens the reservation's detail over `parent`'s window (modal, deleted once closed) and returns
// the dialog. The reservation list and the planning calendar open it for a tapped reservation:
//     showReservationModal(this, reservation.id.value_or(QString()));
ReservationDialog *showReservationModal(QWidget *parent, const QString &reservationId);
ReservationDialog *showReservationModal(QWidget *parent, const ReservationModel &reservation);

} // namespace quelmo
