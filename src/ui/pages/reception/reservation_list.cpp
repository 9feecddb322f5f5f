/*
 * Lists reservations in a RecordTable fed with pages of reservations. Above the table sit a title,
 * optional check-in and check-out date filters, a reference search and a payment-status combo. The
 * filter lives in a shared provider: every control writes a changed copy through setFilter.
 * followFilter, run on each change of the provider, then refreshes the date fields and their
 * actions and points the rows at the pages for the new filter. Clicking a row opens its
 * reservation dialog. Clicking a date field opens the calendar, and the field's trailing action
 * clears the date once one is set.
 */
#include "ui/pages/reception/reservation_list.h"

#include "ui/common/custom_container.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/record_table.h"
#include "ui/common/text_style.h"
#include "ui/pages/reception/reception_support.h"
#include "ui/pages/reception/reservation_dialog.h"
#include "state/providers/app_container.h"
#include "state/providers/list_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/widgets/svg_icon.h"
#include "base/ex_to_string.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// The two filters map onto slots 0 and 1 of m_dates and m_dateActions.
constexpr int indexOf(ReservationList::DateFilter which)
{
    return which == ReservationList::DateFilter::checkin ? 0 : 1;
}

// The calendar of the date filters, as a small modal dialog.
void calendarPicker(QWidget *parent, QDate initial, QDate first, QDate last,
                    std::function<void(QDate)> chosen)
{
    // The calendar dialog is parented to the top-level window and deleted once closed; it opens
    // without blocking.
    auto *dialog = new QDialog(parent ? parent->window() : nullptr);
    keepCentredOverWindow(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    column->addWidget(calendar);
    // A single click and an activation (Enter or a double-click) both choose the day: the dialog
    // is accepted first, then the chosen day is handed on.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog, chosen](QDate day) {
        dialog->accept();
        chosen(day);
    });
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog, [dialog, chosen](QDate day) {
        dialog->accept();
        chosen(day);
    });
    dialog->open();
}

// An empty status is the "All" entry, which is the combo's first item.
QString statusLabel(const std::optional<PaymentStatus> &status, const AppLocalizations &loc)
{
    return status ? toTranslate(*status, loc) : loc.pick(u"Tout", u"All");
}

// Translates every value of E in enumValues order. Column widths are sized from these labels so
// that no translation is cut.
template<class E>
QStringList labelsOf(const AppLocalizations &loc)
{
    QStringList labels;
    for (E value : enumValues<E>())
        labels.append(toTranslate(value, loc));
    return labels;
}

// The ten columns: what identifies or counts (reference, room number, dates, nights, statuses,
// amount) is never cut, so each of those columns is at least as wide as its longest word; the
// guest's name and the room type wrap onto two lines, then end with an ellipsis and a tooltip.
RowStyle reservationRows(const QFont &base)
{
    const AppLocalizations &loc = AppLocalizations::of();
    QFont font = base;
    font.setPixelSize(UIData::sizes().small);
    // A column built this way is at least as wide as the longest word among the samples, measured
    // at the table's small text size.
    const auto whole = [&](const QStringList &samples, int share = 1) {
        return ListColumn{.share = share, .minimumWidth = longestWordWidth(font, samples)};
    };
    // A badge's label and its padding, 8 px on each side.
    const int badgePadding = 16;
    // The ten columns must stay in the same order as the ten headers given to RecordTable and the
    // ten cells made by reservationCells.
    return RowStyle{
        // The guest's name has the widest share: it is the longest text of a row.
        .columns = {whole({QStringLiteral("00-WWWW-0")}), ListColumn{.share = 2, .minimumWidth = 0},
                    ListColumn{}, whole({QStringLiteral("0000")}),
                    whole({QStringLiteral("Sep 30"), QStringLiteral("30 sept.")}),
                    whole({QStringLiteral("99 ") + loc.pick(u"Nuits", u"Nights")}),
                    whole(labelsOf<StayStatus>(loc)),
                    whole({loc.pick(u"Annulé", u"Canceled"), loc.pick(u"Actif", u"Active")}),
                    whole({QStringLiteral("999999999 FCFA")}),
                    ListColumn{.share = 1,
                               .minimumWidth = widthOf(font, labelsOf<PaymentStatus>(loc)) + badgePadding}},
        .padding = QMargins(tableSideMargin, 8, tableSideMargin, 8),
        // Ten columns on the dashboard's narrow card: a little closer than the other tables.
        .spacing = 8,
        .textSize = UIData::sizes().small,
        .height = rowHeightFor(base, UIData::sizes().small, 2, QMargins(0, 8, 0, 8)),
    };
}

// Made on whichever thread paints the row: reads only its record and what any thread may read.
RowCells reservationCells(const ReservationModel &r)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const auto &colors = UIData::colors();
    const std::optional<RoomModel> &room = r.room;
    // A reservation without a stay status is shown as expected, and one without a payment status
    // as pending.
    const StayStatus stay = r.stayStatus.value_or(StayStatus::expected);
    const PaymentStatus paid = r.paymentStatus.value_or(PaymentStatus::pending);
    // The whole flag goes on the columns whose minimum width was sized to fit their text. Guest
    // names and room types may still be cut after two lines.
    const auto whole = [](QString text, std::optional<QColor> color = std::nullopt) {
        return Cell::text({.text = std::move(text), .color = color, .lines = 2, .whole = true});
    };
    const auto longText = [](QString text) { return Cell::text({.text = std::move(text), .lines = 2}); };
    return {
        whole(r.reference.value_or(QString())),
        longText(r.client ? r.client->name.value_or(QString()) : QString()),
        longText(room && room->roomType ? room->roomType->label.value_or(QString()) : QString()),
        whole(room ? room->number.value_or(QString()) : QString()),
        whole(r.getCheckIn(loc)),
        whole(QString::number(r.getNights().value_or(0)) + QLatin1Char(' ') + loc.pick(u"Nuits", u"Nights")),
        whole(toTranslate(stay, loc), stayStatusColor(stay)),
        whole(r.isCancelled ? loc.pick(u"Annulé", u"Canceled") : loc.pick(u"Actif", u"Active"),
              r.isCancelled ? colors.danger : colors.success),
        whole(fcfaText(r.totalDue())),
        Cell::badge({.label = toTranslate(paid, loc),
                     .foreColor = toColor(paid),
                     .backColor = UIData::withOpacity(toColor(paid), 0.1)}),
    };
}

} // namespace

ReservationList::ReservationList(bool showFilters, const ReservationFilterProvider &filterProvider,
                                 QWidget *parent)
    : QWidget(parent)
    , m_filterProvider(filterProvider)
    , m_showFilters(showFilters)
    , m_picker(calendarPicker)
{
    setObjectName(QStringLiteral("reservationList"));
    const AppLocalizations &loc = AppLocalizations::of();
    const auto &colors = UIData::colors();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new CustomContainer(std::nullopt, true, this);
    outer->addWidget(card);
    card->column()->setSpacing(12);

    auto *title = new QLabel(loc.pick(u"Liste de réservation", u"Reservation list"));
    title->setObjectName(QStringLiteral("listTitle"));
    setTextStyle(title, {.color = colors.primary, .size = UIData::sizes().medium, .weight = QFont::Bold});
    // With filters shown, the title stands alone above the filter row. Without them, it takes the
    // left end of that row (see the else branch below).
    if (showFilters)
        card->addWidget(title);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(15);
    if (showFilters) {
        filters->addWidget(buildDateFilter(DateFilter::checkin));
        filters->addWidget(buildDateFilter(DateFilter::checkout));
    } else {
        filters->addWidget(title);
    }
    filters->addStretch(1);
    m_search = tableSearchField(card);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { setFilter({.ref = std::optional<QString>(text)}); });
    filters->addWidget(m_search);
    m_paymentStatus = new QComboBox(card);
    m_paymentStatus->setObjectName(QStringLiteral("paymentStatusFilter"));
    m_paymentStatus->setMinimumWidth(170);
    m_paymentStatus->setStyleSheet(
        QStringLiteral(
            "QComboBox::down-arrow { image: url(:/assets/images/arrow_down.svg); width: 12px; height: 12px; }"
            "QComboBox QAbstractItemView::item:selected { background: %1; color: white; }")
            .arg(UIData::css(colors.primary)));
    m_paymentStatus->addItem(statusLabel(std::nullopt, loc));
    for (PaymentStatus status : enumValues<PaymentStatus>())
        m_paymentStatus->addItem(statusLabel(status, loc), static_cast<int>(status));
    // Item 0 is "All" and maps to no status. The other items are offset by one against enumValues.
    // For example, index 2 selects enumValues<PaymentStatus>().value(1).
    connect(m_paymentStatus, &QComboBox::activated, this, [this](int index) {
        m_chosenStatus = index <= 0
                             ? std::nullopt
                             : std::optional<PaymentStatus>(enumValues<PaymentStatus>().value(index - 1));
        setFilter({.paymentStatus = m_chosenStatus});
    });
    filters->addWidget(m_paymentStatus);
    card->column()->addLayout(filters);

    // CellsThread::any matches reservationCells, which reads only its record, so rows may be built
    // on any thread.
    m_rows = new RecordRows<ReservationModel>(&reservationCells, RecordsModel::CellsThread::any, this);
    m_table = new RecordTable(
        m_rows, reservationRows(font()),
        {loc.pick(u"Référence", u"Reference"), loc.pick(u"Invité", u"Guest"),
         loc.pick(u"Type de chambre", u"Room type"), loc.pick(u"N° de chambre", u"Room number"),
         loc.pick(u"Arrivée", u"Arrival"), loc.pick(u"Durée", u"Duration"),
         loc.pick(u"Statut séjour", u"Stay status"), loc.pick(u"Statut réservation", u"Reservation status"),
         loc.pick(u"Montant", u"Amount"), loc.pick(u"Statut paiement", u"Payment status")},
        RecordTable::greyHeader(), card);
    card->addWidget(m_table, 1);
    connect(m_table, &RecordTable::rowClicked, this, [this](int row) {
        const ReservationModel *reservation = m_rows->at(row);
        // A row with no loaded record, or a record without an id, opens nothing.
        if (reservation && reservation->id)
            showReservationModal(this, *reservation->id);
    });

    auto *filterWatch = appContainer().watch(
        m_filterProvider, this, [this](const ReservationFilter &filter) { followFilter(filter); });
    // The current filter is followed at once, so rows load before any change is made.
    followFilter(filterWatch->value());
}

QWidget *ReservationList::buildDateFilter(DateFilter which)
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *label = new QLabel(which == DateFilter::checkin ? loc.pick(u"Arrivée", u"Check-in")
                                                          : loc.pick(u"Départ", u"Check-out"));
    row->addWidget(label);
    auto *field = new QLineEdit(box);
    field->setObjectName(which == DateFilter::checkin ? QStringLiteral("checkinFilter")
                                                      : QStringLiteral("checkoutFilter"));
    // A read-only field cannot be typed into. The event filter installed on it turns a mouse
    // release on the field into opening the calendar.
    field->setReadOnly(true);
    field->setMinimumWidth(170);
    field->installEventFilter(this);
    m_dates[indexOf(which)] = field;
    // The action starts with no icon; refreshDateAction gives it the calendar or the clear icon.
    m_dateActions[indexOf(which)] = field->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_dateActions[indexOf(which)], &QAction::triggered, this, [this, which] {
        // The action clears only while a date is shown; otherwise triggering it does nothing.
        if (dateActionClears(which))
            clearDate(which);
    });
    row->addWidget(field);
    refreshDateAction(which);
    return box;
}

bool ReservationList::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on one of the two date fields is consumed. Returning true stops the
    // line edit from handling that release itself.
    if (event->type() == QEvent::MouseButtonRelease)
        for (DateFilter which : {DateFilter::checkin, DateFilter::checkout})
            if (watched == m_dates[indexOf(which)]) {
                openPicker(which);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void ReservationList::openPicker(DateFilter which)
{
    const QDate now = currentDateTime().date();
    // The QPointer drops the chosen day if the list is deleted while the calendar is open. Days
    // can be picked from 2000-01-01 up to a year after today.
    const QPointer<ReservationList> self(this);
    m_picker(this, now, QDate(2000, 1, 1), now.addDays(365), [self, which](QDate day) {
        if (self && day.isValid())
            self->chooseDate(which, day);
    });
}

QLineEdit *ReservationList::dateField(DateFilter which) const
{
    return m_dates[indexOf(which)];
}

QAction *ReservationList::dateAction(DateFilter which) const
{
    return m_dateActions[indexOf(which)];
}

bool ReservationList::dateActionClears(DateFilter which) const
{
    const QLineEdit *field = dateField(which);
    // The icon and the clearing follow the field's text, which followFilter sets from the filter.
    // A missing field, when filters are hidden, never clears.
    return field && !field->text().isEmpty();
}

void ReservationList::refreshDateAction(DateFilter which)
{
    QAction *action = dateAction(which);
    if (!action)
        return;
    const auto &colors = UIData::colors();
    const bool clears = dateActionClears(which);
    action->setIcon(widgets::svgIcon(clears ? QStringLiteral(":/assets/images/icons/close_circle.svg")
                                            : QStringLiteral(":/assets/images/icons/calendar.svg"),
                                     clears ? colors.grey : colors.primary));
    // The calendar icon gets no tooltip.
    action->setToolTip(clears ? AppLocalizations::of().pick(u"Effacer", u"Clear") : QString());
}

void ReservationList::chooseDate(DateFilter which, const QDate &day)
{
    // The filter stores the chosen day at 12:00, and the field then shows that time too.
    const QDateTime noon(day, QTime(12, 0));
    if (which == DateFilter::checkin)
        setFilter({.checkin = std::optional<QDateTime>(noon)});
    else
        setFilter({.checkout = std::optional<QDateTime>(noon)});
}

void ReservationList::clearDate(DateFilter which)
{
    // Clearing passes an explicitly empty date for that filter field to copyWith.
    const std::optional<QDateTime> none;
    if (which == DateFilter::checkin)
        setFilter({.checkin = none});
    else
        setFilter({.checkout = none});
}

void ReservationList::setFilter(const ReservationFilterCopy &changes)
{
    // setFilter touches no widget itself. The fields and rows update when the provider's watch
    // calls followFilter with the new value.
    const ReservationFilter current = appContainer().read(m_filterProvider);
    appContainer().set(m_filterProvider, current.copyWith(changes));
}

void ReservationList::followFilter(const ReservationFilter &filter)
{
    const AppLocalizations &loc = AppLocalizations::of();
    // Date fields exist only when the filters are shown, so these lookups return null otherwise.
    if (QLineEdit *checkin = dateField(DateFilter::checkin))
        checkin->setText(shortDateTimeText(filter.checkin, loc));
    if (QLineEdit *checkout = dateField(DateFilter::checkout))
        checkout->setText(shortDateTimeText(filter.checkout, loc));
    refreshDateAction(DateFilter::checkin);
    refreshDateAction(DateFilter::checkout);
    // The date texts and icons are refreshed on every call, but the rows switch to new pages only
    // when the filter really changed, so an equal value reloads nothing.
    if (m_watchedFilter == filter)
        return;
    m_watchedFilter = filter;
    m_rows->follow(reservationPagesProvider(filter));
}

bool ReservationList::isLoading() const
{
    return m_table->isLoading();
}

QString ReservationList::errorText() const
{
    return m_table->errorText();
}

int ReservationList::rowCount() const
{
    return m_rows->rowCount();
}

QStringList ReservationList::rowTexts(int index) const
{
    return m_rows->cellTexts(index);
}

QColor ReservationList::cellColor(int rowIndex, int column) const
{
    const RowCells cells = m_rows->cells(rowIndex);
    // A column past the end, or a cell with no text, gives an invalid colour. Otherwise the first
    // text's colour is returned, or black when it has none.
    if (column >= cells.size() || cells[column].texts.isEmpty())
        return {};
    return cells[column].texts.front().color.value_or(UIData::colors().black);
}

} // namespace quelmo
