#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QCalendarWidget;
class QPushButton;

namespace quelmo {

// A calendar in a small modal dialog, from `first` to `last`. OK, or a double-click or Enter on a
// day, hands the day to `onChosen` and closes; Cancel, Escape and closing the window choose
// nothing. It deletes itself once closed.
//     openDatePicker(this, today, today.addDays(365), today, [this](QDate day) { setDueDate(day); });
class DatePickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePickerDialog)

public:
    DatePickerDialog(QDate first, QDate last, QDate initial, std::function<void(QDate)> onChosen,
                     QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void choose();

    QCalendarWidget *m_calendar;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::function<void(QDate)> m_onChosen;
};

DatePickerDialog *openDatePicker(QWidget *parent, QDate first, QDate last, QDate initial,
                                 std::function<void(QDate)> onChosen);

} // namespace quelmo
