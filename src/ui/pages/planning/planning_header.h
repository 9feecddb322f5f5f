#pragma once

// The toolbar of the planning page: previous / "Today" / next move the calendar's displayed month,
// the From and To filters choose the period of reservations the page loads, and a legend names
// the colours of the tiles. It holds its own dates and reports changes through two callbacks.

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QLineEdit;

namespace quelmo {

class PlanningHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanningHeader)

public:
    // Called with both filter dates after every pick (a cancelled pick clears its filter).
    using RangeCallback = std::function<void(std::optional<QDateTime> from, std::optional<QDateTime> to)>;
    // Called with the header's display date after each of the three navigation buttons.
    using DateCallback = std::function<void(const QDateTime &date)>;
    // Asks for a day between `first` and `last`, `current` marked as the current day; nothing when
    // the user cancels. The default opens a calendar dialog.
    using DatePicker = std::function<std::optional<QDate>(QWidget *parent, std::optional<QDate> current,
                                                          QDate first, QDate last)>;

    PlanningHeader(RangeCallback onRange, DateCallback onDate, QWidget *parent = nullptr);

    void setDatePicker(DatePicker picker);

    std::optional<QDateTime> from() const { return m_from; }
    std::optional<QDateTime> to() const { return m_to; }
    QDateTime displayDate() const { return m_displayDate; }

    // Open the From or To picker, as the calendar icon of the field does.
    void pickFrom();
    void pickTo();

    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *todayButton() const { return m_today; }
    QAbstractButton *nextButton() const { return m_next; }
    QLineEdit *fromField() const { return m_fromField; }
    QLineEdit *toField() const { return m_toField; }

private:
    QWidget *buildNavigation();
    QWidget *buildDateFilter(QLineEdit *&field, const QString &label, void (PlanningHeader::*pick)());
    QWidget *buildLegend();
    // Moves the display date by whole months (0: back to today) and reports it.
    void moveDisplayDate(int months);
    std::optional<QDateTime> pick(const std::optional<QDateTime> &current);
    void showDates();

    RangeCallback m_onRange;
    DateCallback m_onDate;
    DatePicker m_picker;
    std::optional<QDateTime> m_from;
    std::optional<QDateTime> m_to;
    QDateTime m_displayDate;
    QAbstractButton *m_previous = nullptr;
    QAbstractButton *m_today = nullptr;
    QAbstractButton *m_next = nullptr;
    QLineEdit *m_fromField = nullptr;
    QLineEdit *m_toField = nullptr;
};

// The calendar dialog of the default picker: days from `first` to `last`, `current` shown as
// selected when given.
std::optional<QDate> pickDateInDialog(QWidget *parent, std::optional<QDate> current, QDate first, QDate last);

} // namespace quelmo
