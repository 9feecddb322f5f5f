#pragma once

#include "data/models/reservation_model.h"
#include "ui/common/records_model.h"
#include "platform/state/state.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quelmo {

class RecordTable;

// The reservation filter a host screen owns and hands to its ReservationList, which reads,
// watches and replaces it. Make it auto-disposing and keep it watched while the host lives, so the
// filter outlives the lists shown over it:
//     std::unique_ptr<ReservationFilterProvider> m_filter = std::make_unique<ReservationFilterProvider>(
//         ReservationFilter{}, state::AutoDispose);
using ReservationFilterProvider = state::StateProvider<ReservationFilter>;

// The table of the host's filter's reservations (reservationPagesProvider), the latest made
// first, with the filters that narrow it (check-in day and check-out day when `showFilters`, the
// reference search and the payment status) and, on a tapped row, the reservation's detail dialog.
// Rows are painted, and read a page at a time as the table is scrolled.
class ReservationList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationList)

public:
    enum class DateFilter { checkin, checkout };
    // Opens a date picker over `parent` starting at `initial`, limited to [first, last], and calls
    // `chosen` with the day picked; closing it without a choice calls nothing.
    using DatePicker = std::function<void(QWidget *parent, QDate initial, QDate first, QDate last,
                                          std::function<void(QDate)> chosen)>;

    // The reception passes true and its filter; the dashboard false and its own (with a limit).
    ReservationList(bool showFilters, const ReservationFilterProvider &filterProvider,
                    QWidget *parent = nullptr);

    // Replaces the calendar dialog (tests pick a day at once).
    void setDatePicker(DatePicker picker) { m_picker = std::move(picker); }

    // The parts a test drives; the date fields are null when the filters are not shown.
    QLineEdit *dateField(DateFilter which) const;
    // The field's trailing button: the clear icon while it has text, else the inactive calendar.
    QAction *dateAction(DateFilter which) const;
    bool dateActionClears(DateFilter which) const;
    QLineEdit *searchField() const { return m_search; }
    QComboBox *paymentStatusBox() const { return m_paymentStatus; }
    // What a day chosen in the picker does: that day at 12:00 in the field and in the filter.
    void chooseDate(DateFilter which, const QDate &day);
    void clearDate(DateFilter which);

    bool isLoading() const;
    // The error's text while the list failed, else empty.
    QString errorText() const;
    // The rows known so far (the model's: more come as the table is scrolled).
    int rowCount() const;
    // The ten cells' texts of a row, the payment badge's label last; empty while its page loads.
    QStringList rowTexts(int index) const;
    // The colour of a row's cell text (the stay and reservation statuses are coloured).
    QColor cellColor(int row, int column) const;
    RecordTable *table() const { return m_table; }
    const RecordRows<ReservationModel> &rows() const { return *m_rows; }

protected:
    // A press on a date field opens the picker.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDateFilter(DateFilter which);
    void openPicker(DateFilter which);
    void followFilter(const ReservationFilter &filter);
    void setFilter(const ReservationFilterCopy &changes);
    void refreshDateAction(DateFilter which);

    const ReservationFilterProvider &m_filterProvider;
    bool m_showFilters;
    std::optional<PaymentStatus> m_chosenStatus;
    DatePicker m_picker;
    QLineEdit *m_dates[2] = {nullptr, nullptr};
    QAction *m_dateActions[2] = {nullptr, nullptr};
    QLineEdit *m_search = nullptr;
    QComboBox *m_paymentStatus = nullptr;
    RecordRows<ReservationModel> *m_rows = nullptr;
    RecordTable *m_table = nullptr;
    std::optional<ReservationFilter> m_watchedFilter;
};

} // namespace quelmo
