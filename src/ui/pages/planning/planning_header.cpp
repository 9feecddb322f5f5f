/*
 * Builds the planning page's top bar. It has three parts: a navigation box (previous, today, next)
 * that moves the displayed month, two read-only From and To fields that are filled through a date
 * picker, and a legend of reservation status colours. Navigation updates m_displayDate and reports
 * it through the date callback. Picking a date updates m_from or m_to, rewrites both fields, and
 * reports the pair through the range callback. Either callback may be empty and is then skipped.
 * The picker defaults to a calendar dialog and can be swapped through setDatePicker.
 */
#include "ui/pages/planning/planning_header.h"

#include "ui/common/badge.h"
#include "ui/common/busy_button.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/text_style.h"
#include "ui/pages/planning/date_patterns.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// A dot 8 px across inside a 1 px ring of the same colour, 1 px apart.
class LegendDot final : public QWidget
{
public:
    explicit LegendDot(const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring is offset by half a pixel, which puts the 1 px pen on pixel centres, so the 11
        // px circle fits the 12 px square without blurring.
        painter.setPen(QPen(m_color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(2, 2, 8, 8));
    }

private:
    QColor m_color;
};

// A dot followed by 12 px text in the same colour. The widget has no parent until the caller
// places it.
QWidget *customLegend(const QColor &color, const QString &label)
{
    auto *legend = new QWidget;
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new LegendDot(color));
    auto *text = new QLabel(label);
    setTextStyle(text, {.color = color, .size = 12});
    row->addWidget(text);
    return legend;
}

// White icon on a transparent, borderless button, so the primary fill of the surrounding
// navigation box shows through.
QToolButton *arrowButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(widgets::svgIcon(icon, Qt::white));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"));
    return button;
}

} // namespace

// m_picker and m_displayDate are set in the initialiser list, before any button can use them.
PlanningHeader::PlanningHeader(RangeCallback onRange, DateCallback onDate, QWidget *parent)
    : QWidget(parent)
    , m_onRange(std::move(onRange))
    , m_onDate(std::move(onDate))
    , m_picker(pickDateInDialog)
    , m_displayDate(today())
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(15);
    row->addWidget(buildNavigation());
    // Each field is created inside buildDateFilter and written back into its member through the
    // reference parameter. showDates below needs both members set.
    row->addWidget(buildDateFilter(m_fromField, loc.pick(u"Du", u"From"), &PlanningHeader::pickFrom));
    row->addWidget(buildDateFilter(m_toField, loc.pick(u"Au", u"To"), &PlanningHeader::pickTo));
    row->addStretch(1);
    row->addWidget(buildLegend());
    // Fills the fields from the current range, which is empty at construction, so both fields
    // start blank.
    showDates();
}

void PlanningHeader::setDatePicker(DatePicker picker)
{
    // An empty picker falls back to the dialog, so pick() never calls an empty function.
    m_picker = picker ? std::move(picker) : DatePicker(pickDateInDialog);
}

QWidget *PlanningHeader::buildNavigation()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *box = new DecoratedBox;
    box->setFill(UIData::colors().primary);
    box->setRadius(10);
    box->setPadding(QMargins(10, 0, 10, 0));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_previous = arrowButton(QStringLiteral(":/assets/images/icons/arrow_left.svg"), box);
    m_today = textButton(loc.pick(u"Aujourd'hui", u"Today"), Qt::white, box);
    m_next = arrowButton(QStringLiteral(":/assets/images/icons/arrow_right.svg"), box);
    row->addWidget(m_previous);
    row->addWidget(m_today);
    row->addSpacing(5);
    row->addWidget(m_next);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { moveDisplayDate(-1); });
    connect(m_today, &QAbstractButton::clicked, this, [this] { moveDisplayDate(0); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { moveDisplayDate(1); });
    return box;
}

// The member-function pointer lets one builder serve both fields: the calendar action calls
// pickFrom or pickTo.
QWidget *PlanningHeader::buildDateFilter(QLineEdit *&field, const QString &label,
                                         void (PlanningHeader::*pick)())
{
    auto *filter = new QWidget;
    auto *row = new QHBoxLayout(filter);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new QLabel(label));
    field = new QLineEdit(filter);
    field->setReadOnly(true);
    // Wide enough for the longest English and French dates ("September 30, 2026", "30 septembre 2026").
    field->setFixedWidth(180);
    // The calendar icon inside the field opens the picker. The field itself is read-only, so the
    // date can only be set through the picker.
    QAction *open = field->addAction(
        widgets::svgIcon(QStringLiteral(":/assets/images/icons/calendar.svg"), UIData::colors().grey),
        QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("openPicker"));
    connect(open, &QAction::triggered, this, [this, pick] { (this->*pick)(); });
    row->addWidget(field);
    return filter;
}

QWidget *PlanningHeader::buildLegend()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // One chip per reservation status. Each chip has a text colour and a 10% tinted background of
    // the same colour.
    const struct
    {
        QColor color;
        QString label;
    } entries[] = {
        {colors.warning, loc.pick(u"En attente", u"Pending")},
        {colors.primary, loc.pick(u"Avancé", u"Partially paid")},
        {colors.success, loc.pick(u"Confirmé", u"Confirmed")},
    };
    auto *legend = new QWidget;
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const auto &entry : entries)
        row->addWidget(customBadge({.child = customLegend(entry.color, entry.label),
                                    .backColor = UIData::withOpacity(entry.color, 0.1),
                                    .foreColor = entry.color}));
    return legend;
}

// Zero goes back to today, and any other value moves by whole months.
void PlanningHeader::moveDisplayDate(int months)
{
    // Whole months, so that no month is skipped (31 January + 30 days would land in March).
    m_displayDate = months == 0 ? today() : m_displayDate.addMonths(months);
    if (m_onDate)
        m_onDate(m_displayDate);
}

std::optional<QDateTime> PlanningHeader::pick(const std::optional<QDateTime> &current)
{
    // Dates can be picked from 1 January 2000 to one year after today.
    const QDate first(2000, 1, 1);
    const QDate last = today().date().addDays(365);
    std::optional<QDate> marked;
    if (current)
        marked = current->date();
    const std::optional<QDate> picked = m_picker(this, marked, first, last);
    // The result is checked again because a replaced picker may return any date. Cancelling, or a
    // date out of range, gives no date, so the caller's filter is cleared.
    if (!picked || !picked->isValid() || *picked < first || *picked > last)
        return std::nullopt;
    // The picked day is returned at 12:00.
    return QDateTime(*picked, QTime(12, 0));
}

void PlanningHeader::pickFrom()
{
    // Cancelling the picker sets m_from to no date and empties the field. The callback always
    // receives both ends of the range.
    m_from = pick(m_from);
    showDates();
    if (m_onRange)
        m_onRange(m_from, m_to);
}

void PlanningHeader::pickTo()
{
    m_to = pick(m_to);
    showDates();
    if (m_onRange)
        m_onRange(m_from, m_to);
}

void PlanningHeader::showDates()
{
    const AppLocalizations &loc = AppLocalizations::of();
    // An unset end shows as an empty field. A set end uses the long date in the current language.
    m_fromField->setText(m_from ? formatDate(*m_from, DatePattern::longDate, loc) : QString());
    m_toField->setText(m_to ? formatDate(*m_to, DatePattern::longDate, loc) : QString());
}

std::optional<QDate> pickDateInDialog(QWidget *parent, std::optional<QDate> current, QDate first, QDate last)
{
    // The dialog lives on the stack and owns the calendar and the buttons, so they are all deleted
    // when the function returns.
    QDialog dialog(parent);
    keepCentredOverWindow(&dialog);
    dialog.setWindowTitle(QString());
    auto *column = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("planningCalendar"));
    calendar->setDateRange(first, last);
    calendar->setGridVisible(false);
    calendar->setLocale(AppLocalizations::of().locale());
    // A marked date outside the allowed range is ignored, and the calendar keeps its own default
    // selection.
    if (current && *current >= first && *current <= last)
        calendar->setSelectedDate(*current);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    const AppLocalizations &loc = AppLocalizations::of();
    buttons->button(QDialogButtonBox::Ok)->setText(loc.pick(u"Valider", u"OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(loc.pick(u"Annuler", u"Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Double-clicking or pressing Enter on a day accepts the dialog, just as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    column->addWidget(buttons);
    // Cancel or closing the window gives no date. Otherwise the calendar's selection, already
    // limited to the range, is returned.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace quelmo
