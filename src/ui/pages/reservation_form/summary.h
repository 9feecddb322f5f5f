#pragma once

#include "data/models/reservation_model.h"
#include "ui/common/decorated_box.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quelmo {

class AppLocalizations;

// The recap panel beside each step of the reservation form (step 1 customer, 2 stay, 3 space,
// 4 pricing): what newReservationProvider holds so far, rebuilt whenever it changes. On the
// customer step only a note; then the customer; then the stay; on the pricing step the space, the
// booked extras and the total to pay.
class Summary final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Summary)

public:
    explicit Summary(int step, QWidget *parent = nullptr);

    int step() const { return m_step; }
    // Every (label, value) pair shown, top to bottom: what a reader of the panel sees.
    QList<std::pair<QString, QString>> shownData() const;

private:
    void rebuild(const ReservationModel &reservation);

    int m_step;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column;
};

// The page that replaces the reservation form once the reservation is stored: its reference and
// room number (empty text for what is missing), "Back" and "Print receipt".
QWidget *successPage(const AppLocalizations &loc, const std::optional<ReservationModel> &reservation,
                     std::function<void()> onBack, std::function<void()> onPrint, QWidget *parent = nullptr);

} // namespace quelmo
