/*
 * Builds and fills the desk's detail view of one reservation: a header band with the guest, the
 * status badge and the stay-status dropdown, a left column of read-only room and stay fields,
 * extras and the cancel and print buttons, and a right column with prices, the payment form and
 * the payment history. The constructor builds every widget first, then subscribes to the shared
 * payment-saving and payment-method providers, then fills the view. refresh() copies m_reservation
 * into the widgets on construction and on setReservation(), and ends in applyBusy(), which enables
 * the actions from the cancellation and saving flags. The const accessors read the shown texts
 * back out of the widgets.
 */
#include "ui/pages/reception/reservation_modal.h"

#include "data/models/stay_rules.h"
#include "ui/common/badge.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/custom_line.h"
#include "ui/common/decorated_box.h"
#include "ui/common/elided_label.h"
#include "ui/common/loading.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/pages/reception/reception_support.h"
#include "ui/pages/reservation_form/input_and_data.h"
#include "state/providers/app_container.h"
#include "state/providers/payment_method_provider.h"
#include "state/providers/payment_provider.h"
#include "state/providers/reservation_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/widgets/flow_layout.h"
#include "base/ex_to_string.h"
#include "base/validators.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelmo {

namespace {

// Every stay status in enum order, built once. The dropdown's rows are made in this order, so a
// row index maps to its status through this list, both in the activated handler and in refresh().
const QList<StayStatus> &stayStatuses()
{
    static const QList<StayStatus> all = enumValues<StayStatus>();
    return all;
}

// A rounded white panel with a light grey outline, holding a column.
DecoratedBox *panel(QVBoxLayout *&column, QWidget *parent)
{
    // `column` is an out-parameter: callers pass a null layout pointer and get back the panel's
    // padded column to add their widgets into.
    auto *box = new DecoratedBox(parent);
    box->setFill(Qt::white);
    box->setRadius(10);
    box->setBorder(UIData::colors().lightGrey, 1);
    box->setPadding(QMargins(12, 10, 12, 10));
    column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return box;
}

// Plain text format keeps reservation data such as guest names from being read as rich text.
QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

// A section heading in dark demi-bold, as used over the stay, extras and payment history panels.
QLabel *title(const QString &text)
{
    return styledLabel(text, {.color = UIData::colors().black, .size = 14, .weight = QFont::DemiBold});
}

// A button on the danger colour, in place of the theme's blue.
void paintDanger(QPushButton *button)
{
    const auto &colors = UIData::colors();
    // Only the backgrounds are set; the disabled state uses black at 12% opacity for the fill and
    // 38% for the text.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }"
                                         "QPushButton:disabled { background-color: %2; color: %3; }")
                              .arg(UIData::css(colors.danger),
                                   UIData::css(UIData::withOpacity(colors.black, 0.12)),
                                   UIData::css(UIData::withOpacity(colors.black, 0.38))));
}

void clearLayout(QLayout *layout)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop; widgets are deleted
    // through the event loop rather than at once, and each layout item is deleted here.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

QString methodLabel(const PaymentModel &payment)
{
    // Empty when the payment has no method or the method has no label.
    return payment.paymentMethod ? payment.paymentMethod->label.value_or(QString()) : QString();
}

} // namespace

ReservationModal::ReservationModal(const ReservationModel &reservation, QWidget *parent)
    : QWidget(parent)
    , m_reservation(reservation)
{
    // Widgets are built before the watches and the first refresh, because refresh(), applyBusy()
    // and refreshMethods() touch every member.
    setObjectName(QStringLiteral("reservationModal"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(15, 15, 15, 15);
    body->setSpacing(15);
    body->addWidget(buildLeftColumn(), 1);
    body->addWidget(buildRightColumn(), 1);
    column->addLayout(body, 1);

    // applyBusy() reruns whenever the app-wide payment-saving flag changes, so the collect button
    // shows busy while a payment is being stored; the watch is tied to this widget's lifetime.
    auto *saving = appContainer().watch(isSavingPaymentProvider, this, [this] { applyBusy(); });
    Q_UNUSED(saving);
    auto *methods = appContainer().watch(paymentMethodProvider, this, [this] { refreshMethods(); });
    Q_UNUSED(methods);
    // Fill the method choices and the reservation now so the view is complete before any provider
    // change.
    refreshMethods();
    refresh();
}

QWidget *ReservationModal::buildHeader()
{
    const auto &colors = UIData::colors();
    auto *band = new DecoratedBox(this);
    band->setObjectName(QStringLiteral("modalHeader"));
    band->setFill(colors.primary);
    band->setPadding(QMargins(20, 15, 20, 15));
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);

    auto *guest = new QVBoxLayout;
    guest->setSpacing(4);
    // Its text is left empty here; refresh() finds the badge's inner label by the object name
    // "badgeLabel" and sets the Active or Canceled text and colour.
    m_badge = customBadge({.label = QString(), .backColor = colors.white, .foreColor = colors.primary});
    guest->addWidget(m_badge, 0, Qt::AlignLeft);
    m_name = styledLabel(QString(), {.color = colors.white, .size = 20, .weight = QFont::Bold});
    m_phone = styledLabel(QString(), {.color = colors.white, .size = 14});
    guest->addWidget(m_name);
    guest->addWidget(m_phone);
    row->addLayout(guest, 1);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(6);
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("×"));
    close->setCursor(Qt::PointingHandCursor);
    setTextStyle(close, {.color = colors.white, .size = 22, .weight = QFont::Bold});
    // The close button only emits closeRequested; the host decides how to close the view.
    connect(close, &QToolButton::clicked, this, &ReservationModal::closeRequested);
    m_close = close;
    actions->addWidget(close, 0, Qt::AlignRight);

    m_stayStatus = new QComboBox(band);
    m_stayStatus->setObjectName(QStringLiteral("stayStatus"));
    m_stayStatus->setMinimumWidth(170);
    // A standard item model lets refresh() disable single rows; each item keeps its status as an
    // int under Qt::UserRole.
    auto *model = new QStandardItemModel(m_stayStatus);
    for (StayStatus status : stayStatuses()) {
        auto *item = new QStandardItem(toTranslate(status, AppLocalizations::of()));
        item->setData(static_cast<int>(status), Qt::UserRole);
        model->appendRow(item);
    }
    m_stayStatus->setModel(model);
    // activated is emitted only for a user's choice, so refresh()'s setCurrentIndex does not start
    // a status change; the bounds check drops index -1.
    connect(m_stayStatus, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < stayStatuses().size())
            chooseStayStatus(stayStatuses().at(index));
    });
    actions->addWidget(m_stayStatus, 0, Qt::AlignRight);
    row->addLayout(actions);
    return band;
}

QWidget *ReservationModal::buildLeftColumn()
{
    const AppLocalizations &loc = AppLocalizations::of();
    auto *left = new QWidget(this);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Each read-only input is appended to m_fields in creation order, which must match the order
    // of the texts list in refresh(); a new field needs its text at the same position there.
    auto field = [&](const QString &label) {
        CustomInput *input = buildInput(label, {.isReadOnly = true});
        m_fields.append(input);
        return input;
    };

    QVBoxLayout *roomColumn = nullptr;
    column->addWidget(panel(roomColumn, left));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(field(loc.pick(u"Référence", u"Reference")), 0, 0);
    grid->addWidget(field(loc.pick(u"N° de chambre", u"Room number")), 0, 1);
    grid->addWidget(field(loc.pick(u"Type de chambre", u"Room type")), 1, 0);
    grid->addWidget(field(loc.pick(u"Capacité", u"Capacity")), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    roomColumn->addLayout(grid);

    QVBoxLayout *stayColumn = nullptr;
    column->addWidget(panel(stayColumn, left), 1);
    stayColumn->addWidget(title(loc.pick(u"Séjour", u"Stay")));
    stayColumn->addWidget(new CustomLine);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(10);
    dates->addWidget(field(loc.pick(u"Arrivée", u"Check-in")), 1);
    dates->addWidget(field(loc.pick(u"Départ", u"Check-out")), 1);
    stayColumn->addLayout(dates);
    auto *nightsRow = new QHBoxLayout;
    nightsRow->setSpacing(10);
    nightsRow->addWidget(field(loc.pick(u"Nuits", u"Nights")), 1);
    nightsRow->addStretch(1);
    stayColumn->addLayout(nightsRow);

    // refresh() hides this whole part when the reservation has no booked extras, and extraLabels()
    // reads it as empty then.
    m_extrasPart = new QWidget(left);
    auto *extrasColumn = new QVBoxLayout(m_extrasPart);
    extrasColumn->setContentsMargins(0, 0, 0, 0);
    extrasColumn->setSpacing(6);
    extrasColumn->addWidget(title(QStringLiteral("Extras")));
    // The box gets a flow layout with 6 px spacing so extra badges wrap; refresh() empties and
    // refills it on every read.
    m_extrasBox = new QWidget;
    (new widgets::FlowLayout(m_extrasBox, 6, 6))->setContentsMargins(0, 0, 0, 0);
    extrasColumn->addWidget(plainScrollArea(m_extrasBox, m_extrasPart), 1);
    stayColumn->addWidget(m_extrasPart, 1);
    stayColumn->addStretch(0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Shows busy while m_updating is set; a click asks for confirmation through askCancel() before
    // anything is stored.
    m_cancel = new BusyButton(loc.pick(u"Annuler la réservation", u"Cancel reservation"), left);
    m_cancel->setObjectName(QStringLiteral("cancelReservation"));
    paintDanger(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &ReservationModal::askCancel);
    m_print = new QPushButton(loc.pick(u"Imprimer le reçu", u"Print receipt"), left);
    m_print->setObjectName(QStringLiteral("printReceipt"));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_print, 1);
    column->addLayout(buttons);
    return left;
}

QWidget *ReservationModal::buildRightColumn()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const auto &colors = UIData::colors();
    auto *right = new QWidget(this);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Pricing.
    QVBoxLayout *pricing = nullptr;
    column->addWidget(panel(pricing, right));
    auto *perNight = new QHBoxLayout;
    perNight->setSpacing(0);
    m_pricePerNight = styledLabel(QString(), {.color = colors.primary, .size = 18, .weight = QFont::Bold});
    perNight->addWidget(m_pricePerNight);
    perNight->addWidget(
        styledLabel(QStringLiteral(" / ") + loc.pick(u"Nuit", u"Night"), {.color = colors.grey}));
    perNight->addStretch(1);
    pricing->addLayout(perNight);
    pricing->addWidget(new CustomLine);
    // Adds a label-stretch-value row into `into` when it is a box layout and returns the value
    // label that refresh() fills; both callers pass vertical box layouts.
    auto figureRow = [&](QLayout *into, const QString &label, const TextStyle &style) {
        auto *row = new QHBoxLayout;
        row->addWidget(styledLabel(label, style));
        row->addStretch(1);
        QLabel *figure = styledLabel(QString(), style);
        row->addWidget(figure);
        if (auto *box = qobject_cast<QBoxLayout *>(into))
            box->addLayout(row);
        return figure;
    };
    m_total = figureRow(pricing, loc.pick(u"Total à payer", u"Total to pay"), {.weight = QFont::DemiBold});
    m_paid = figureRow(pricing, loc.pick(u"Payé", u"Paid"), {.color = colors.grey});
    auto *netContent = new QWidget;
    auto *netColumn = new QVBoxLayout(netContent);
    netColumn->setContentsMargins(0, 0, 0, 0);
    // The net row goes into its own content widget so it can sit inside the tinted badge below.
    m_net = figureRow(netColumn, loc.pick(u"Net à payer", u"Net to pay"),
                      {.color = colors.primary, .size = 14, .weight = QFont::Bold});
    DecoratedBox *netBadge = customBadge({.child = netContent,
                                          .backColor = UIData::withOpacity(colors.primary, 0.1),
                                          .isOutline = false,
                                          .showBorder = false,
                                          .padding = QMargins(10, 6, 10, 6)});
    netBadge->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pricing->addWidget(netBadge);

    // Payment form.
    auto *form = new QHBoxLayout;
    form->setSpacing(10);
    m_amount = buildInput(loc.pick(u"Montant", u"Amount"),
                          {.validator = [this](const QString &text) { return amountError(text); },
                           // A narrow field: its messages ("The amount must be greater than 0")
                           // wrap onto a second line rather than being cut.
                           .messageLines = 2});
    m_amount->setObjectName(QStringLiteral("amountInput"));
    form->addWidget(m_amount, 1);
    // Enter in the amount collects it (after the question the button asks too).
    connect(m_amount->lineEdit(), &QLineEdit::returnPressed, this, [this] { askCollect(); });
    auto *methodField = new QWidget(right);
    auto *methodColumn = new QVBoxLayout(methodField);
    methodColumn->setContentsMargins(0, 0, 0, 0);
    methodColumn->setSpacing(5);
    methodColumn->addWidget(styledLabel(loc.pick(u"Moyen", u"Method"), {}));
    // The placeholder shows while no row is current, which refreshMethods() keeps when nothing was
    // chosen or the chosen method is gone.
    m_method = new QComboBox(methodField);
    m_method->setObjectName(QStringLiteral("methodBox"));
    m_method->setPlaceholderText(loc.pick(u"Moyen", u"Method"));
    QPalette methodPalette = m_method->palette();
    methodPalette.setColor(QPalette::PlaceholderText, colors.grey);
    m_method->setPalette(methodPalette);
    methodColumn->addWidget(m_method);
    m_methodError = new ElidedLabel;
    setTextStyle(m_methodError, {.color = colors.danger, .size = 12});
    m_methodError->hide();
    methodColumn->addWidget(m_methodError);
    methodColumn->addStretch(1);
    // Choosing any method hides the method error; index -1, as after a clear, leaves it as it is.
    connect(m_method, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_methodError->hide();
    });
    form->addWidget(methodField, 1);
    column->addLayout(form);
    m_collect = new BusyButton(loc.pick(u"Encaisser paiement", u"Collect payment"), right);
    m_collect->setObjectName(QStringLiteral("collectPayment"));
    connect(m_collect, &QPushButton::clicked, this, &ReservationModal::askCollect);
    column->addWidget(m_collect);

    // History.
    QVBoxLayout *history = nullptr;
    column->addWidget(panel(history, right), 1);
    history->addWidget(title(loc.pick(u"Historique paiements", u"Payment history")));
    history->addWidget(new CustomLine);
    // The headings use the same side margin, spacing and stretch of 1 per cell as the rows
    // refresh() adds, so the three columns line up.
    auto *strip = new DecoratedBox;
    strip->setFill(UIData::withOpacity(colors.primary, 0.1));
    strip->setRadius(5);
    strip->setPadding(QMargins(tableSideMargin, 6, tableSideMargin, 6));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(tableSpacing);
    for (const QString &heading :
         {QStringLiteral("Date"), loc.pick(u"Moyen", u"Method"), loc.pick(u"Montant", u"Amount")})
        stripRow->addWidget(tableCell(heading, 1, colors.primary), 1);
    history->addWidget(strip);
    auto *rows = new QWidget;
    m_history = new QVBoxLayout(rows);
    m_history->setContentsMargins(0, 0, 0, 0);
    m_history->setSpacing(4);
    // The stretch stays as the last item: refresh() removes every item before it and inserts
    // payment rows above it, which keeps rows at the top.
    m_history->addStretch(1);
    history->addWidget(plainScrollArea(rows, right), 1);
    return right;
}

void ReservationModal::setReservation(const ReservationModel &reservation)
{
    m_reservation = reservation;
    refresh();
}

void ReservationModal::refresh()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const auto &colors = UIData::colors();
    const ReservationModel &r = m_reservation;

    // If the badge has no label with that object name, the text and colour are simply not set.
    auto *badgeLabel = m_badge->findChild<QLabel *>(QStringLiteral("badgeLabel"));
    if (badgeLabel) {
        badgeLabel->setText(r.isCancelled ? loc.pick(u"Annulé", u"Canceled") : loc.pick(u"Actif", u"Active"));
        // A style sheet rule, not the palette: the label is already polished when this changes.
        badgeLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                                      .arg(UIData::css(r.isCancelled ? colors.danger : colors.primary)));
    }
    // The badge is filled white, so a white border stays invisible while the reservation is
    // active; a cancelled one gets the danger outline.
    m_badge->setBorder(r.isCancelled ? colors.danger : colors.white, 1);
    m_name->setText(r.client ? r.client->name.value_or(QString()) : QString());
    m_phone->setText(r.client ? r.client->phone.value_or(QString()) : QString());

    const std::optional<RoomModel> &room = r.room;
    const QString roomType = room && room->roomType ? room->roomType->label.value_or(QString()) : QString();
    const QString capacity = room && room->capacity ? QString::number(*room->capacity) : QString();
    // The order of these texts matches m_fields: reference, room number, room type, capacity,
    // check-in, check-out, nights; missing values show as empty text, missing nights as 0.
    const QStringList texts{r.reference.value_or(QString()),
                            room ? room->number.value_or(QString()) : QString(),
                            roomType,
                            capacity,
                            longDateTimeText(r.checkIn, loc),
                            longDateTimeText(r.checkOut, loc),
                            QString::number(r.getNights().value_or(0))};
    // Bounded by both sizes, so a mismatch leaves extra fields unchanged rather than reading past
    // either list.
    for (qsizetype i = 0; i < m_fields.size() && i < texts.size(); ++i)
        m_fields.at(i)->setText(texts.at(i));

    // The dropdown shows the stored status; the changes that contradict the stay are greyed out.
    const StayStatus current = r.stayStatus.value_or(StayStatus::expected);
    // The stored status stays enabled even when it is not among the allowed changes, so the
    // dropdown can always show it; for example, with expected stored and only in-house allowed,
    // those two rows are enabled and the rest greyed.
    const QList<StayStatus> allowed = allowedStayStatuses(r, currentDateTime());
    if (auto *model = qobject_cast<QStandardItemModel *>(m_stayStatus->model()))
        for (int i = 0; i < model->rowCount(); ++i) {
            const StayStatus status = stayStatuses().at(i);
            model->item(i)->setEnabled(status == current || allowed.contains(status));
        }
    // setCurrentIndex does not emit activated, so showing the stored status never asks for a
    // change.
    m_stayStatus->setCurrentIndex(static_cast<int>(stayStatuses().indexOf(current)));

    // Extra badges are rebuilt from scratch on each refresh rather than updated in place.
    clearLayout(m_extrasBox->layout());
    const QList<ExtraModel> extras = r.extras.value_or(QList<ExtraModel>());
    for (const ExtraModel &extra : extras)
        m_extrasBox->layout()->addWidget(
            customBadge({.label = extra.label.value_or(QString()), .isOutline = false}));
    // extraLabels() relies on this hidden state to report no extras.
    m_extrasPart->setVisible(!extras.isEmpty());

    // The nightly price shows 0 when the room or its price is missing.
    m_pricePerNight->setText(fcfaText(room && room->price ? *room->price : 0.0));
    // The room after discount and the booked extras: what the payments are reckoned against.
    m_total->setText(fcfaText(r.totalDue()));
    m_paid->setText(fcfaText(r.paidAmount()));
    m_net->setText(fcfaText(r.balanceDue()));

    // Removes every history row but the final stretch item.
    while (m_history->count() > 1) {
        QLayoutItem *item = m_history->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QList<PaymentModel> payments = r.payments.value_or(QList<PaymentModel>());
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const PaymentModel &payment = payments.at(i);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("paymentRow"));
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(tableSideMargin, 4, tableSideMargin, 4);
        cells->setSpacing(tableSpacing);
        cells->addWidget(tableCell(longDateText(payment.date, loc)), 1);
        cells->addWidget(tableCell(methodLabel(payment)), 1);
        cells->addWidget(tableCell(fcfaText(payment.amount.value_or(0.0))), 1);
        // Inserting at i puts the payments in list order, all above the stretch.
        m_history->insertWidget(static_cast<int>(i), row);
    }
    // Called last so a read that became cancelled disables the actions at once.
    applyBusy();
}

void ReservationModal::refreshMethods()
{
    const auto methods = appContainer().read(paymentMethodProvider);
    // The chosen method is remembered by its id, not its row, because the rows are rebuilt below.
    const QString chosen = m_method->currentData().toString();
    // Blocking signals keeps the clear and refill from emitting currentIndexChanged into the
    // method-error handler.
    const QSignalBlocker blocker(m_method);
    m_method->clear();
    // While the methods are loading or have failed there is no list, and the box stays empty.
    if (const auto *list = methods.valueOrNull())
        for (const PaymentMethodModel &method : *list)
            m_method->addItem(method.label.value_or(QString()), method.id.value_or(QString()));
    // findData gives -1 when the remembered id is no longer listed, so the placeholder shows
    // again; with nothing chosen before, the index stays -1 too.
    m_method->setCurrentIndex(chosen.isEmpty() ? -1 : m_method->findData(chosen));
}

void ReservationModal::applyBusy()
{
    const bool cancelled = m_reservation.isCancelled;
    // Busy while this view stores a payment or while the app-wide flag says any payment is being
    // saved.
    const bool paying = m_savingPayment || appContainer().read(isSavingPaymentProvider);
    m_cancel->setBusy(m_updating);
    // Busy and enabled are set separately: a cancelled reservation disables cancel, collect and
    // the status dropdown, and the dropdown is also disabled while a status change or cancellation
    // is being stored.
    m_cancel->setEnabled(!cancelled);
    m_stayStatus->setEnabled(!cancelled && !m_updating);
    m_collect->setBusy(paying);
    m_collect->setEnabled(!cancelled);
}

QString ReservationModal::statusBadgeText() const
{
    // Reads the badge's inner label by the same object name refresh() writes; empty when it is not
    // found.
    auto *label = m_badge->findChild<QLabel *>(QStringLiteral("badgeLabel"));
    return label ? label->text() : QString();
}

QString ReservationModal::totalText() const
{
    return m_total->text();
}

QString ReservationModal::paidText() const
{
    return m_paid->text();
}

QString ReservationModal::netText() const
{
    return m_net->text();
}

QStringList ReservationModal::extraLabels() const
{
    QStringList labels;
    // isHidden() reflects the explicit hide() in refresh(), so this works even while the modal
    // itself is not shown on screen.
    if (m_extrasPart->isHidden())
        return labels;
    const QLayout *layout = m_extrasBox->layout();
    // Every widget in the flow layout is a badge made in refresh(); its inner label gives the
    // text.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *badge = layout->itemAt(i)->widget())
            if (auto *label = badge->findChild<QLabel *>(QStringLiteral("badgeLabel")))
                labels.append(label->text());
    return labels;
}

QStringList ReservationModal::historyRows() const
{
    QStringList rows;
    // The final stretch item has no widget and is skipped.
    for (int i = 0; i < m_history->count(); ++i) {
        QWidget *row = m_history->itemAt(i)->widget();
        if (!row)
            continue;
        QStringList cells;
        // Only the row's direct label children are read, and their texts are joined into one entry
        // per payment row.
        for (QLabel *cell : row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            cells.append(cell->text());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

} // namespace quelmo
