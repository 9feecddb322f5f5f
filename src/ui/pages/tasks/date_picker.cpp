/*
 * A modal calendar dialog and a helper that opens it. The constructor limits the calendar to
 * first..last and preselects initial, held inside that range. Both a calendar activation and OK go
 * through choose, which closes the dialog and then hands the day to the callback.
 */
#include "ui/pages/tasks/date_picker.h"

#include "ui/common/busy_button.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelmo {

DatePickerDialog::DatePickerDialog(QDate first, QDate last, QDate initial,
                                   std::function<void(QDate)> onChosen, QWidget *parent)
    : QDialog(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_onChosen(std::move(onChosen))
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Keeps the dialog centred over the window. With WA_DeleteOnClose it frees itself once closed.
    keepCentredOverWindow(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(loc.pick(u"Choisir une date", u"Pick a date"));
    QPalette white = palette();
    white.setColor(QPalette::Window, UIData::colors().white);
    setPalette(white);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    m_calendar->setLocale(loc.locale());
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(first, last);
    // qBound keeps the preselected day in range. With a range of 1–31 January and initial 5
    // February, 31 January is selected.
    m_calendar->setSelectedDate(qBound(first, initial, last));
    // activated fires on a double-click or Enter on a day, which chooses at once like OK.
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { choose(); });
    column->addWidget(m_calendar);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = textButton(loc.pick(u"Annuler", u"Cancel"), UIData::colors().danger, this);
    m_cancel->setObjectName(QStringLiteral("pickerCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("pickerOk"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { choose(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    setUpDialogKeys(this, m_ok);
}

void DatePickerDialog::choose()
{
    const QDate day = m_calendar->selectedDate();
    // The day and the callback are copied before accept(), so nothing after closing reads the
    // dialog's members.
    const std::function<void(QDate)> onChosen = m_onChosen;
    // Closed first, as the confirmation does: the caller may open something else.
    accept();
    if (onChosen)
        onChosen(day);
}

DatePickerDialog *openDatePicker(QWidget *parent, QDate first, QDate last, QDate initial,
                                 std::function<void(QDate)> onChosen)
{
    // open() shows the dialog and returns at once. The dialog frees itself when closed, so the
    // returned pointer is only good until then.
    auto *picker = new DatePickerDialog(first, last, initial, std::move(onChosen), parent);
    picker->open();
    return picker;
}

} // namespace quelmo
