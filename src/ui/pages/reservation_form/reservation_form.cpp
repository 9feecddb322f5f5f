/*
 * Builds the four-step reservation screen and drives it. The constructor puts a frame inside
 * m_panel: a back button, a stepper, a stack of step pages and the navigation bar. It then mirrors
 * activeStepProvider and isSavingReservationProvider into the stepper and the navigation bar.
 * next() checks the current step, copies its fields into newReservationProvider and moves on with
 * goTo(), which slides the pages and then publishes the step; at the last step it calls confirm(),
 * which completes the reservation and hands it to the asynchronous saveReservation(). A successful
 * save marks the form saved and stacks the success page after the frame, and the destructor clears
 * the draft unless it was saved.
 */
#include "ui/pages/reservation_form/reservation_form.h"

#include "ui/common/elided_label.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/common/window_size.h"
#include "ui/pages/reservation_form/form_fields.h"
#include "ui/pages/reservation_form/space_card.h"
#include "ui/pages/reservation_form/step_bars.h"
#include "ui/pages/reservation_form/summary.h"
#include "ui/pages/tasks/date_picker.h"
#include "state/providers/app_container.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/reservation_provider.h"
#include "state/app_router.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/clock.h"
#include "platform/widgets/svg_icon.h"
#include "base/helpers.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Index of the pricing step: steps run 0 to 3, and a valid Next at this step confirms instead of
// moving on.
constexpr int lastStep = 3;

// The titles are given in page order, so the stepper's indices match the pages added in buildFrame
// and the cases of validateStep.
QStringList stepTitles(const AppLocalizations &loc)
{
    return {loc.pick(u"Client", u"Customer"), loc.pick(u"Séjour", u"Stay"), loc.pick(u"Chambre", u"Room"),
            loc.pick(u"Tarification", u"Pricing")};
}

// Over the pages while they change: the page left and the page shown slide side by side.
class SlideOverlay final : public QWidget
{
public:
    // before is the page being left and after the page coming in; forward tells which side the new
    // page enters from.
    SlideOverlay(QPixmap before, QPixmap after, bool forward, QWidget *parent)
        : QWidget(parent)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_forward(forward)
    {
        // Presses pass through the overlay to the page beneath, which is already the new one when
        // the slide starts.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // progress runs from 0 (old page in place) to 1 (new page in place), and each change repaints.
    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Both pictures move together by shift. Going forward at width 400 and progress 0.5, shift
        // is -200: the old page is drawn at x -200 and the new one at 400 - 200 = 200, and at
        // progress 1 the new page reaches x 0. Going backward the signs flip and the new page
        // comes in from the left.
        const int shift = qRound(width() * m_progress) * (m_forward ? -1 : 1);
        const int entering = m_forward ? width() : -width();
        painter.drawPixmap(shift, 0, m_before);
        painter.drawPixmap(entering + shift, 0, m_after);
    }

private:
    QPixmap m_before;
    QPixmap m_after;
    bool m_forward;
    qreal m_progress = 0;
};

// Shows page `index` at once and, when the pages are on screen, slides it in over 300 ms with an
// ease-in-out curve, drawn over the pages (presses reach the page already shown).
void slidePages(QStackedWidget *pages, int index)
{
    const int from = pages->currentIndex();
    // Nothing happens for the page already shown or for an index outside the stack.
    if (from == index || index < 0 || index >= pages->count())
        return;
    // A stack not on screen just switches pages: no pictures are taken and no overlay is made.
    if (!pages->isVisible()) {
        pages->setCurrentIndex(index);
        return;
    }
    // The old page is grabbed before the switch and the new one after it, so each picture shows
    // its own page.
    const QPixmap before = pages->currentWidget()->grab();
    pages->setCurrentIndex(index);
    const QPixmap after = pages->currentWidget()->grab();
    // A slide still running gives way to this one (found by name: the overlay has no meta-object
    // of its own, so a cast to its type would match every page).
    for (QWidget *old :
         pages->findChildren<QWidget *>(QStringLiteral("slideOverlay"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // A higher index slides forward, with the new page entering from the right; a lower one slides
    // backward.
    auto *overlay = new SlideOverlay(before, after, index > from, pages);
    overlay->setObjectName(QStringLiteral("slideOverlay"));
    // The overlay covers the whole stack and is raised above the live pages beneath it.
    overlay->setGeometry(pages->rect());
    overlay->show();
    overlay->raise();
    // The animation is a child of the overlay, so deleting the overlay, when the animation
    // finishes or when a later slide replaces it, also ends the animation.
    auto *animation = new QVariantAnimation(overlay);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant &value) { overlay->setProgress(value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, &QObject::deleteLater);
    animation->start();
}

} // namespace

// The stay starts today and ends 24 hours later until the stay step changes the dates.
ReservationForm::ReservationForm(QWidget *parent)
    : QWidget(parent)
    , m_openingDay(today())
    , m_checkIn(m_openingDay)
    , m_checkOut(m_openingDay.addSecs(24 * 3600))
{
    setObjectName(QStringLiteral("reservationForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new DecoratedBox(this);
    box->setFill(UIData::colors().white);
    box->setRadius(10);
    box->setPadding(QMargins(15, 15, 15, 15));
    outer->addWidget(box);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_panel = new QStackedWidget(box);
    boxLayout->addWidget(m_panel);
    m_frame = buildFrame();
    m_panel->addWidget(m_frame);

    const state::Container &container = appContainer();
    // Step changes keep the stepper and the navigation bar in line; the page stack itself is moved
    // by goTo. Both watchers do nothing once the destructor has begun.
    container.watch(activeStepProvider, this, [this](int step) {
        if (m_closing)
            return;
        m_stepper->setActiveStep(step);
        m_navigation->setStep(step);
    });
    container.watch(isSavingReservationProvider, this, [this](bool saving) {
        if (!m_closing)
            m_navigation->setBusy(saving);
    });
    // The opening state is applied directly, with the page set without a slide, so a form opened
    // on a later step shows that step at once.
    const int step = container.read(activeStepProvider);
    m_stepper->setActiveStep(step);
    m_navigation->setStep(step);
    m_pages->setCurrentIndex(step);
    m_navigation->setBusy(container.read(isSavingReservationProvider));
}

ReservationForm::~ReservationForm()
{
    // Set first so that the watchers above ignore any update while the panel and its pages are
    // deleted.
    m_closing = true;
    // The watchers of the steps go first: what follows must not rebuild half-destroyed pages.
    delete m_panel;
    m_panel = nullptr;
    // A saved reservation was already invalidated by saveReservation, so the provider is left
    // alone.
    if (m_saved)
        return;
    // The new reservation was built from this form's fields, which go with it: a client link, dates
    // and extras left in it would be stored unseen by the next form.
    try {
        appContainer().set(newReservationProvider, ReservationModel{});
    } catch (const std::logic_error &) {
        // No container any more (the application is ending): nothing to clear.
    }
}

// The frame holds, from top to bottom, the back button, the heading, the stepper, the step pages
// and the navigation bar; the constructor adds it to m_panel.
QWidget *ReservationForm::buildFrame()
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    auto *frame = new QWidget;
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *back = new QPushButton(frame);
    back->setObjectName(QStringLiteral("closeForm"));
    back->setIcon(widgets::svgIcon(QStringLiteral(":/assets/images/icons/arrow_left.svg"), colors.primary));
    back->setCursor(Qt::PointingHandCursor);
    back->setFixedSize(40, 40);
    back->setStyleSheet(QStringLiteral("QPushButton#closeForm { background: white; border: 1px solid %1;"
                                       " border-radius: 20px; padding: 0; }")
                            .arg(UIData::css(colors.primary)));
    // The arrow leaves the form through close(), which is also what the success page's actions
    // call.
    connect(back, &QPushButton::clicked, this, [this] { close(); });
    auto *top = new QHBoxLayout;
    top->addWidget(back);
    top->addStretch(1);
    layout->addLayout(top);

    // The steps stand in a column 60 % of the window wide, centred.
    auto *centre = new QWidget(frame);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The column width follows the window: at 1366 px wide it is fixed at qRound(819.6) = 820 px,
    // with equal stretches on either side.
    followWindowSize(centre, [centre](QSize window) { centre->setFixedWidth(qRound(window.width() * 0.6)); });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(centre);
    row->addStretch(1);
    layout->addLayout(row, 1);

    auto *title = new ElidedLabel(loc.pick(u"Nouvelle réservation", u"New reservation"), centre);
    setTextStyle(title, {.color = colors.primary, .size = UIData::sizes().xLarge, .weight = QFont::Bold});
    column->addWidget(title);
    auto *subtitle = new ElidedLabel(loc.pick(u"Créez et confirmez une réservation client en 4 étapes",
                                              u"Create and confirm a customer reservation in 4 steps"),
                                     centre);
    setTextStyle(subtitle, {.color = colors.grey, .size = UIData::sizes().small});
    column->addWidget(subtitle);
    column->addSpacing(20);
    m_stepper = new CustomStepper(stepTitles(loc), centre);
    column->addWidget(m_stepper);
    column->addSpacing(20);

    // The pages are added in step order, so a page's index equals the step number held in
    // activeStepProvider.
    m_pages = new QStackedWidget(centre);
    m_pages->addWidget(buildCustomerStep(loc));
    m_pages->addWidget(buildStayStep(loc));
    m_pages->addWidget(buildSpaceStep(loc));
    m_pages->addWidget(buildPricingStep(loc));
    column->addWidget(m_pages, 1);
    column->addSpacing(20);

    // Next and Previous go through next() and previous(), which do the checks before any move.
    m_navigation = new CustomNavigation(lastStep, centre);
    connect(m_navigation, &CustomNavigation::next, this, [this] { next(); });
    connect(m_navigation, &CustomNavigation::previous, this, [this] { previous(); });
    column->addWidget(m_navigation);
    return frame;
}

// Creates the page's layout, so the page must not have one yet; the step builders add their fields
// under the returned heading.
QVBoxLayout *ReservationForm::stepColumn(QWidget *page, const QString &title, const QString &subtitle)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The heading: the title in bold over the subtitle in grey, each on one line.
    auto *main = new ElidedLabel(title, page);
    main->setObjectName(QStringLiteral("stepTitle"));
    setTextStyle(main, {.size = UIData::sizes().xLarge, .weight = QFont::Bold});
    column->addWidget(main);
    column->addSpacing(2);
    auto *sub = new ElidedLabel(subtitle, page);
    setTextStyle(sub, {.color = UIData::colors().grey, .size = UIData::sizes().small});
    column->addWidget(sub);
    column->addSpacing(20);
    return column;
}

// The step's fields take two thirds of the spare width and the summary of step summaryStep takes
// one third (stretches 2 and 1), with gap pixels between them.
QWidget *ReservationForm::stepRow(QWidget *main, int summaryStep, int gap, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    layout->addWidget(main, 2);
    // The summary stands at the top of its column, as high as its lines need; when that is more
    // than the row (several extras at 1366 x 768) its column scrolls, and no line is squeezed.
    auto *side = new QWidget;
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(new Summary(summaryStep, side));
    sideColumn->addStretch(1);
    layout->addWidget(plainScrollArea(side, row), 1);
    return row;
}

int ReservationForm::currentPage() const
{
    return m_pages->currentIndex();
}

DatePickerDialog *ReservationForm::datePicker() const
{
    // The first DatePickerDialog found among the form's descendants, or null when there is none.
    return findChild<DatePickerDialog *>();
}

void ReservationForm::close()
{
    appRouter().pop();
}

void ReservationForm::goTo(int step)
{
    // The page slides first, then the step is published, which updates the stepper and the
    // navigation bar through the watcher.
    slidePages(m_pages, step);
    appContainer().set(activeStepProvider, step);
}

void ReservationForm::previous()
{
    // The step is read from the provider, not from the page stack; on the first step Previous does
    // nothing.
    const int step = appContainer().read(activeStepProvider);
    if (step <= 0)
        return;
    goTo(step - 1);
}

ClientModel ReservationForm::clientFromFields() const
{
    // Every client built here has the new-client status; its type is whatever was last chosen,
    // possibly none.
    return ClientModel{.idNumber = m_idNumber->text(),
                       .name = m_name->text(),
                       .type = m_clientType,
                       .phone = m_phone->text(),
                       .email = m_email->text(),
                       .fidelityStatus = FidelityStatus::newClient,
                       .preferences = m_preferences->toPlainText()};
}

bool ReservationForm::validateStep(int step)
{
    switch (step) {
    case 0: {
        // The fields are all checked before the choice field and each check runs, so every invalid
        // field shows its message, not only the first one.
        const bool fields = CustomInput::validateAll({m_name, m_email, m_phone, m_idNumber});
        return m_clientTypeField->validate() && fields;
    }
    case 1:
        return CustomInput::validateAll({m_checkInInput, m_checkOutInput});
    case 3: {
        const bool fields = CustomInput::validateAll({m_amount, m_discount});
        return m_paymentMethodField->validate() && fields;
    }
    default:
        // The room step has no fields to check here; next() checks its room choice instead.
        return true;
    }
}

void ReservationForm::next()
{
    // No further step and no new confirmation while a save runs or after one has succeeded.
    if (m_confirming || m_saved)
        return;
    const state::Container &container = appContainer();
    const AppLocalizations &loc = AppLocalizations::of();
    const int step = container.read(activeStepProvider);
    if (!validateStep(step))
        return;
    // Equal dates are refused too: check-out must be strictly after check-in.
    if (step == 1 && m_checkIn >= m_checkOut) {
        displayToast(loc.pick(u"La date de départ doit être après la date d'arrivée",
                              u"Checkout must be after checkin"),
                     ToastKind::warning);
        return;
    }
    ReservationModel reservation = container.read(newReservationProvider);
    // The room must be free for the stay as it stands now: dates changed since it was chosen
    // may have taken it (the grid then drops it).
    if (step == 2 && (!reservation.roomId || !m_grid->offers(*reservation.roomId))) {
        displayToast(loc.pick(u"Veuillez sélectionner un espace", u"Please select a room"),
                     ToastKind::warning);
        return;
    }
    // Only the customer and stay steps copy fields into the draft here; the grid writes the room
    // choice itself, and confirm() reads the pricing step.
    if (step == 0) {
        reservation.client = clientFromFields();
        container.set(newReservationProvider, reservation);
    }
    if (step == 1) {
        reservation.checkIn = m_checkIn;
        reservation.checkOut = m_checkOut;
        container.set(newReservationProvider, reservation);
    }
    if (step < lastStep)
        goTo(step + 1);
    else
        confirm();
}

void ReservationForm::confirm()
{
    const state::Container &container = appContainer();
    ReservationModel reservation = container.read(newReservationProvider);
    const QString amountText = m_amount->text();
    // Any amount above zero counts as a payment. With 50000 due, 20000 gives partial and 50000 or
    // more gives paid; an empty, unreadable, zero or negative amount leaves the reservation
    // pending.
    const std::optional<double> amount = parseDecimal(amountText);
    // The discount is the one the totals show (they follow the field as it is typed), and the
    // status is reckoned against it.
    if (amount && *amount > 0)
        reservation.paymentStatus =
            *amount >= reservation.totalDue() ? PaymentStatus::paid : PaymentStatus::partial;
    else
        reservation.paymentStatus = PaymentStatus::pending;
    const QDateTime now = currentDateTime();
    // A check-in already past at confirmation gives checked in; a later or missing check-in gives
    // expected.
    reservation.stayStatus =
        reservation.checkIn && *reservation.checkIn < now ? StayStatus::checkedIn : StayStatus::expected;
    // Without a found client, the customer typed into the form is created with the reservation, in
    // the current group.
    if (!reservation.clientId) {
        ClientModel client = clientFromFields();
        client.groupId = container.read(currentGroupIdProvider);
        reservation.client = client;
    }
    std::optional<PaymentModel> payment;
    // A payment is sent whenever the amount field holds any text, with the parsed amount and the
    // chosen method, dated now.
    if (!amountText.isEmpty())
        payment = PaymentModel{.amount = amount, .date = now, .paymentMethodId = m_paymentMethodId};
    // The recap keeps showing the customer entered, should the save fail; a found client's record
    // is not handed over (the reservation is only linked to it).
    container.set(newReservationProvider, reservation);
    if (reservation.clientId)
        reservation.client = std::nullopt;
    // Set before the save starts, so next() ignores any further Next until the save ends.
    m_confirming = true;
    fireAndForget(saveReservation(std::move(reservation), std::move(payment)));
}

QCoro::Task<void> ReservationForm::saveReservation(ReservationModel reservation,
                                                   std::optional<PaymentModel> payment)
{
    // The form can be destroyed while the insert is awaited; self tells whether its members may
    // still be touched afterwards.
    QPointer<ReservationForm> self(this);
    std::optional<ReservationModel> stored;
    std::exception_ptr failure;
    try {
        const auto notifier = appContainer().notifier(reservationsProvider(std::nullopt));
        stored = co_await notifier->insertReservation(std::move(reservation), std::move(payment));
    } catch (...) {
        failure = std::current_exception();
    }
    // On failure the draft stays in newReservationProvider and m_confirming is reset, so Next can
    // confirm again.
    if (failure) {
        displayErrorToast(failure);
        if (self)
            m_confirming = false;
        co_return;
    }
    try {
        // Success drops the draft even when the form is gone; a missing container at application
        // end is ignored.
        appContainer().invalidate(newReservationProvider);
    } catch (const std::logic_error &) {
    }
    if (!self)
        co_return;
    // Only a form that still exists records the saved reservation and shows the success page.
    m_confirming = false;
    m_saved = true;
    m_savedReservation = std::move(stored);
    showSuccess();
}

void ReservationForm::showSuccess()
{
    // The action may run after the form is gone, so it holds a guarded pointer and then does
    // nothing.
    const auto leave = [self = QPointer<ReservationForm>(this)] {
        if (self)
            self->close();
    };
    // The same leave action is passed for both callback arguments.
    QWidget *page = successPage(AppLocalizations::of(), m_savedReservation, leave, leave, m_panel);
    // The success page is stacked after the frame in m_panel and shown; the frame stays in the
    // stack behind it.
    m_panel->addWidget(page);
    m_panel->setCurrentWidget(page);
}

} // namespace quelmo
