/*
 * Builds the recap panel shown beside each step of the reservation form, and the page shown once a
 * reservation is stored. Summary watches newReservationProvider. On each value it deletes its
 * content widget and builds a new one in m_column, with rows chosen by m_step. shownData reads the
 * rows back from that content widget. successPage is a free function: it builds a standalone page
 * from an optional reservation and wires the two given callbacks to its Back and Print receipt
 * buttons.
 */
#include "ui/pages/reservation_form/summary.h"

#include "ui/common/asset_images.h"
#include "ui/common/busy_button.h"
#include "ui/common/custom_line.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_style.h"
#include "ui/common/window_size.h"
#include "ui/pages/reservation_form/input_and_data.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "base/helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// A 1-px CustomLine with 10 px of space above and below. rebuild puts one between each group of
// rows.
void addLine(QVBoxLayout *column, QWidget *parent)
{
    column->addSpacing(10);
    column->addWidget(new CustomLine({}, 1, false, parent));
    column->addSpacing(10);
}

} // namespace

Summary::Summary(int step, QWidget *parent)
    : DecoratedBox(parent)
    , m_step(step)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("summary"));
    setFill(UIData::colors().background);
    setRadius(10);
    setPadding(QMargins(15, 15, 15, 15));
    // As high as its lines need at the width it is given (its height for that width), never
    // capped at the height of its size hint, which is reckoned for a wider panel: capped, each
    // line lost its bottom and a value on two lines its second one.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The panel's own padding already frames the content, so the column adds no margins of its
    // own.
    m_column->setContentsMargins(0, 0, 0, 0);
    // The panel is filled from the provider's current value right away. Later values reach rebuild
    // through the watch.
    const state::Container &container = appContainer();
    container.watch(newReservationProvider, this, [this](const ReservationModel &r) { rebuild(r); });
    rebuild(container.read(newReservationProvider));
}

// Builds the content from scratch on every call instead of updating rows in place. On the first
// call m_content is null, so the delete does nothing.
void Summary::rebuild(const ReservationModel &reservation)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    // Deleting the old widget also takes it out of m_column, so the column holds one content
    // widget at a time.
    delete m_content;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    // Shown and laid out at once, not at the next event-loop turn: a page slide grabs the page
    // right after the change that rebuilt the panel.
    const auto shown = qScopeGuard([this] {
        m_content->show();
        m_column->activate();
    });
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(5);
    // Step 1 gets the user icon and the "Customer Profile" title. Every later step gets the info
    // icon and "Summary".
    const QString icon = m_step == 1 ? QStringLiteral("user-square.png") : QStringLiteral("info-circle.png");
    heading->addWidget(assetImageLabel(icon, 17, m_content));
    auto *title = new ElidedLabel(m_step == 1 ? loc.pick(u"Profil client", u"Customer Profile")
                                              : loc.pick(u"Récapitulatif", u"Summary"),
                                  m_content);
    title->setObjectName(QStringLiteral("summaryTitle"));
    setTextStyle(title, {.color = colors.primary, .weight = QFont::DemiBold});
    heading->addWidget(title, 1);
    column->addLayout(heading);

    // On step 1 the panel holds only the heading and the note. Since no CustomData or summaryTotal
    // label exists, shownData returns an empty list there.
    if (m_step == 1) {
        column->addSpacing(10);
        auto *note = new QLabel(
            loc.pick(
                u"Compléter le profil client permet l'enregistrement automatique et le suivi de fidélité. "
                u"Les données sont cryptées et conformes au RGPD",
                u"Completing the customer profile enables automatic registration and loyalty tracking. "
                u"Data is encrypted and GDPR compliant"),
            m_content);
        note->setObjectName(QStringLiteral("summaryNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        setTextStyle(note, {.size = UIData::sizes().small});
        column->addWidget(note);
        return;
    }

    column->addSpacing(10);
    // The customer row shows from step 2 on. When no client is set yet, nullopt is passed as its
    // value.
    column->addWidget(customData(loc.pick(u"Client", u"Customer"),
                                 reservation.client ? reservation.client->name : std::nullopt, {},
                                 m_content));
    // m_step > 2 shows the stay on steps 3 and 4. The m_step > 3 block below adds the space,
    // extras and total on step 4 only.
    if (m_step > 2) {
        addLine(column, m_content);
        auto *stay = new QHBoxLayout;
        stay->setSpacing(10);
        stay->addWidget(
            customData(QStringLiteral("Date"),
                       reservation.getCheckIn(loc) + QStringLiteral(" - ") + reservation.getCheckOut(loc), {},
                       m_content),
            2, Qt::AlignTop);
        const QString nights = loc.pick(u"Nuits", u"Nights");
        // With 3 nights in English the value reads "3 Nights". The date cell gets stretch 2 and
        // the nights cell stretch 1, so the dates take two thirds of the row.
        const std::optional<qint64> count = reservation.getNights();
        stay->addWidget(
            customData(nights, (count ? QString::number(*count) : QString()) + u' ' + nights, {}, m_content),
            1, Qt::AlignTop);
        column->addLayout(stay);
    }
    if (m_step > 3) {
        addLine(column, m_content);
        const std::optional<RoomModel> &room = reservation.room;
        QString space;
        // With room type "Suite" and number "12" the text is "Suite (No 12)". Without a room the
        // value stays empty.
        if (room) {
            const QString type = room->roomType ? room->roomType->label.value_or(QString()) : QString();
            space = type + QStringLiteral(" (No ") + room->number.value_or(QString()) + u')';
        }
        auto *spaceRow = new QHBoxLayout;
        spaceRow->setSpacing(10);
        // maxLines = 2 lets a long room label wrap onto a second line instead of being cut on one.
        spaceRow->addWidget(customData(loc.pick(u"Espace", u"Space"), space,
                                       {.forecColor = colors.primary, .maxLines = 2}, m_content),
                            2, Qt::AlignTop);
        spaceRow->addWidget(customData(loc.pick(u"Capacité", u"Capacity"),
                                       room && room->capacity ? QString::number(*room->capacity) : QString(),
                                       {}, m_content),
                            1, Qt::AlignTop);
        column->addLayout(spaceRow);
        // The extras row appears only when the list exists and is non-empty. An extra without a
        // label still adds an empty entry between the commas.
        if (reservation.extras && !reservation.extras->isEmpty()) {
            addLine(column, m_content);
            QStringList labels;
            for (const ExtraModel &extra : *reservation.extras)
                labels.append(extra.label.value_or(QString()));
            column->addWidget(
                customData(QStringLiteral("Extras"), labels.join(QStringLiteral(", ")), {}, m_content));
        }
        addLine(column, m_content);
        auto *total = new QHBoxLayout;
        total->setSpacing(10);
        auto *label = new ElidedLabel(loc.pick(u"Total à payer", u"Total to pay"), m_content);
        setTextStyle(label, {.color = colors.grey, .size = UIData::sizes().small});
        // The object name "summaryTotal" is how shownData finds this label, so both must change
        // together.
        auto *value = new ElidedLabel(fcfaText(reservation.totalDue()), m_content);
        value->setObjectName(QStringLiteral("summaryTotal"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextStyle(value, {.color = colors.primary, .weight = QFont::DemiBold});
        total->addWidget(label);
        total->addWidget(value, 1);
        column->addLayout(total);
    }
}

// Collects every CustomData row under the current content, then the total label. The total is a
// plain ElidedLabel, not a CustomData row, so it is added separately.
QList<std::pair<QString, QString>> Summary::shownData() const
{
    QList<std::pair<QString, QString>> shown;
    // m_content is null only before the first rebuild. The constructor runs one, so this is an
    // empty guard afterwards.
    if (!m_content)
        return shown;
    for (const CustomData *data : m_content->findChildren<CustomData *>())
        shown.append({data->label(), data->value()});
    if (const auto *total = m_content->findChild<ElidedLabel *>(QStringLiteral("summaryTotal")))
        shown.append({AppLocalizations::of().pick(u"Total à payer", u"Total to pay"), total->text()});
    return shown;
}

// Each text on the page is empty when the reservation, its room or the field itself is absent.
QWidget *successPage(const AppLocalizations &loc, const std::optional<ReservationModel> &reservation,
                     std::function<void()> onBack, std::function<void()> onPrint, QWidget *parent)
{
    const UIData::Colors &colors = UIData::colors();
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("successPage"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(0);
    // Side margins follow the window: each is 20 % of its width. A 1366 px window gives 273 px on
    // each side.
    followWindowSize(page, [column](QSize window) {
        const int side = qRound(window.width() * 0.2);
        column->setContentsMargins(side, 0, side, 0);
    });
    column->addStretch(1);

    // The success picture stands on the confetti, both centred.
    auto *pictures = new QWidget(page);
    // Both pictures share grid cell (0, 0), so they overlap. The one created later, the success
    // picture, sits above the confetti.
    auto *stack = new QGridLayout(pictures);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(assetImageLabel(u"confetti.png", 150, pictures), 0, 0, Qt::AlignCenter);
    stack->addWidget(assetImageLabel(u"reservation_creation_success_img.png", 80, pictures), 0, 0,
                     Qt::AlignCenter);
    column->addWidget(pictures, 0, Qt::AlignHCenter);

    // Makes a centred, named, styled label parented to the page. Used for the title and the text
    // under it.
    const auto centred = [page](const QString &text, const TextStyle &style, const QString &name) {
        auto *label = new ElidedLabel(text, page);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        setTextStyle(label, style);
        return label;
    };
    column->addSpacing(20);
    column->addWidget(centred(loc.pick(u"Réservation créée", u"Reservation created"),
                              {.size = UIData::sizes().xLarge, .weight = QFont::Bold},
                              QStringLiteral("successTitle")));
    column->addSpacing(5);
    column->addWidget(centred(loc.pick(u"La réservation a été enregistrée avec succès dans le système",
                                       u"The reservation has been successfully saved in the system"),
                              {.color = colors.grey}, QStringLiteral("successText")));
    column->addSpacing(20);

    auto *box = new DecoratedBox(page);
    box->setFill(colors.background);
    box->setRadius(20);
    box->setBorder(UIData::withOpacity(colors.primary, 0.5), 1);
    box->setPadding(QMargins(30, 20, 30, 20));
    auto *halves = new QHBoxLayout(box);
    halves->setContentsMargins(0, 0, 0, 0);
    // Each call adds one label/value column with stretch 1, so the reference and the room number
    // take equal halves of the box.
    const auto half = [box, halves](const QString &label, const QString &value, const TextStyle &style,
                                    const QString &name) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(new ElidedLabel(label, box));
        auto *shown = new ElidedLabel(value, box);
        shown->setObjectName(name);
        setTextStyle(shown, style);
        cell->addWidget(shown);
        halves->addLayout(cell, 1);
    };
    // The room is copied out once, so the room half needs a single check instead of two nested
    // ones.
    const std::optional<RoomModel> room = reservation ? reservation->room : std::nullopt;
    half(loc.pick(u"Référence", u"Reference"),
         reservation ? reservation->reference.value_or(QString()) : QString(),
         {.color = colors.primary, .size = UIData::sizes().xLarge, .weight = QFont::Bold},
         QStringLiteral("successReference"));
    half(loc.pick(u"N° de chambre", u"Room number"), room ? room->number.value_or(QString()) : QString(),
         {.size = UIData::sizes().xLarge, .weight = QFont::Bold}, QStringLiteral("successRoom"));
    column->addWidget(box);
    column->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto *back = new QPushButton(loc.pick(u"Retour", u"Back"), page);
    back->setObjectName(QStringLiteral("successBack"));
    auto *print = new QPushButton(loc.pick(u"Imprimer le reçu", u"Print receipt"), page);
    print->setObjectName(QStringLiteral("successPrint"));
    // Gives Print an outlined look, white with a primary-coloured border and text, beside the
    // filled Back button.
    print->setStyleSheet(
        QStringLiteral("QPushButton#successPrint { background: white; color: %1; border: 1px solid %1; }")
            .arg(UIData::css(colors.primary)));
    // Both buttons get the same 150 px width and sit between two stretches, so the pair is
    // centred.
    for (QPushButton *button : {back, print}) {
        button->setFixedWidth(150);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    // The callbacks are moved into the slots. Using the page as context ties each connection to
    // the page's life.
    QObject::connect(back, &QPushButton::clicked, page, [onBack = std::move(onBack)] { onBack(); });
    QObject::connect(print, &QPushButton::clicked, page, [onPrint = std::move(onPrint)] { onPrint(); });
    column->addLayout(buttons);
    column->addStretch(1);
    return page;
}

} // namespace quelmo
