// The customer and stay steps of the reservation form.

#include "ui/common/custom_main_container.h"
#include "ui/common/plain_scroll_area.h"
#include "ui/common/text_area.h"
#include "ui/pages/reservation_form/form_fields.h"
#include "ui/pages/reservation_form/input_and_data.h"
#include "ui/pages/reservation_form/reservation_form.h"
#include "ui/pages/tasks/date_picker.h"
#include "state/providers/app_container.h"
#include "state/providers/reservation_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/widgets/svg_icon.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Every required field shares this validator. It reads AppLocalizations::of() each time it runs,
// so its messages follow the language in use when a field is checked, not when the step was built.
InputValidator required()
{
    return [](const QString &text) { return strValidator(text, AppLocalizations::of()); };
}

// Both steps pass nullptr here, so the scroll area has no parent until the caller places it.
QWidget *scrolling(QWidget *content, QWidget *parent)
{
    return plainScrollArea(content, parent);
}

// Each choice carries the enum value as an int, which the valueChanged handler in
// buildCustomerStep casts back to ClientType. The two must therefore stay in step.
QList<Choice> clientTypeEntries(const AppLocalizations &loc)
{
    return {{toTranslate(ClientType::individual, loc), int(ClientType::individual)},
            {toTranslate(ClientType::company, loc), int(ClientType::company)}};
}

} // namespace

// Puts the search field on top, then the full name, then email and phone side by side, then client
// type and ID number side by side. Picking a search result goes through setClient, which fills
// these fields and moves to the next step.
QWidget *ReservationForm::buildCustomerStep(const AppLocalizations &loc)
{
    auto *page = new QWidget;
    QVBoxLayout *column =
        stepColumn(page, loc.pick(u"Informations du client", u"Customer Information"),
                   loc.pick(u"Renseignez ou recherchez les informations du client afin de créer ou "
                            u"associer une fiche existante à la réservation",
                            u"Enter or search for customer information to create or link an "
                            u"existing record to the reservation"));

    auto *form = new QWidget(page);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);
    m_search = new ClientSearchField(form);
    connect(m_search, &ClientSearchField::picked, this,
            [this](const ClientModel &client) { setClient(client); });
    fields->addWidget(m_search);
    fields->addSpacing(15);
    // Name, email, phone and ID number each carry required(), so leaving any of them empty fails
    // validation.
    m_name = buildInput(loc.pick(u"Nom complet", u"Full name"), {.validator = required()}, form);
    fields->addWidget(m_name);
    fields->addSpacing(10);
    auto *contact = new QHBoxLayout;
    contact->setSpacing(10);
    m_email = buildInput(QStringLiteral("Email"), {.validator = required()}, form);
    m_phone = buildInput(loc.pick(u"Téléphone", u"Phone"), {.validator = required()}, form);
    contact->addWidget(m_email, 1);
    contact->addWidget(m_phone, 1);
    fields->addLayout(contact);
    fields->addSpacing(10);
    auto *identity = new QHBoxLayout;
    identity->setSpacing(10);
    m_clientTypeField = new ChoiceField(loc.pick(u"Type de client", u"Customer type"), form);
    m_clientTypeField->setChoices(clientTypeEntries(loc));
    m_clientTypeField->setRequired(true);
    // m_clientType follows the dropdown here; setClient also sets it directly.
    connect(m_clientTypeField, &ChoiceField::valueChanged, this,
            [this](const QVariant &value) { m_clientType = ClientType(value.toInt()); });
    m_idNumber =
        buildInput(loc.pick(u"N° de Pièce d'Identité", u"ID Number"), {.validator = required()}, form);
    identity->addWidget(m_clientTypeField, 1);
    identity->addWidget(m_idNumber, 1);
    fields->addLayout(identity);
    fields->addStretch(1);

    column->addWidget(stepRow(form, 1, 15, page));
    column->addStretch(1);
    return scrolling(page, nullptr);
}

// Writes the client and its id into newReservationProvider through update, which keeps the rest of
// the reservation being entered, such as the room set by the room list. It then copies name,
// phone, email and ID number into the fields; a missing value clears its field.
void ReservationForm::setClient(const ClientModel &client)
{
    const state::Container &container = appContainer();
    container.update(newReservationProvider, [&](ReservationModel reservation) {
        reservation.clientId = client.id;
        reservation.client = client;
        return reservation;
    });
    m_name->setText(client.name.value_or(QString()));
    m_phone->setText(client.phone.value_or(QString()));
    m_email->setText(client.email.value_or(QString()));
    m_idNumber->setText(client.idNumber.value_or(QString()));
    m_clientType = client.type;
    // Rebuilding the choices with the client's type as an int preselects that type. A client with
    // no type passes an empty QVariant, so no choice is selected.
    m_clientTypeField->setChoices(clientTypeEntries(AppLocalizations::of()),
                                  client.type ? QVariant(int(*client.type)) : QVariant());
    // The next step is worked out from activeStepProvider's current value, so step 1 leads to step
    // 2.
    goTo(container.read(activeStepProvider) + 1);
}

// Builds two read-only date fields, each with a calendar button that opens the picker, and a
// preferences text area below them.
QWidget *ReservationForm::buildStayStep(const AppLocalizations &loc)
{
    auto *page = new QWidget;
    QVBoxLayout *column =
        stepColumn(page, loc.pick(u"Détails du séjour", u"Stay Details"),
                   loc.pick(u"Choisissez les dates d'arrivée et de départ et notez les préférences du client",
                            u"Choose the arrival and departure dates and note the guest's preferences"));

    auto *container = new CustomMainContainer(
        Qt::Vertical, std::nullopt, {{.color = UIData::colors().lightGrey, .blur = 1, .spread = 1}}, page);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(10);
    // Returns the input and hands back the new calendar button through the reference parameter.
    // The field is read-only, so the date changes only through the picker, and its first text
    // comes from the date passed in.
    const auto dateField = [&](const QString &label, const QDateTime &date, QPushButton *&button) {
        auto *input = buildInput(
            label, {.text = stayDateText(date.date(), loc), .isReadOnly = true, .validator = required()},
            container);
        button = new QPushButton(input);
        button->setIcon(
            widgets::svgIcon(QStringLiteral(":/assets/images/icons/calendar.svg"), UIData::colors().primary));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; padding: 0 6px; }"));
        // A layout placed on the line edit itself, with a stretch before the button, puts the
        // button inside the edit at its right edge, 2 pixels from the border.
        auto *inner = new QHBoxLayout(input->lineEdit());
        inner->setContentsMargins(0, 0, 2, 0);
        inner->addStretch(1);
        inner->addWidget(button);
        dates->addWidget(input, 1);
        return input;
    };
    // The texts shown are those of m_checkIn and m_checkOut at the moment the step is built.
    m_checkInInput = dateField(loc.pick(u"Arrivée", u"Check-in"), m_checkIn, m_checkInButton);
    m_checkOutInput = dateField(loc.pick(u"Départ", u"Check-out"), m_checkOut, m_checkOutButton);
    connect(m_checkInButton, &QPushButton::clicked, this, [this] { openDatePicker(true); });
    connect(m_checkOutButton, &QPushButton::clicked, this, [this] { openDatePicker(false); });
    container->box()->addLayout(dates);
    container->box()->addSpacing(10);
    auto *label = new QLabel(loc.pick(u"Préférences", u"Preferences"), container);
    container->box()->addWidget(label);
    container->box()->addSpacing(5);
    m_preferences = textArea(container);
    m_preferences->setObjectName(QStringLiteral("preferences"));
    // Makes the area five text lines high plus 16 pixels; a line spacing of 20 gives 116 pixels.
    m_preferences->setFixedHeight(m_preferences->fontMetrics().lineSpacing() * 5 + 16);
    container->box()->addWidget(m_preferences);

    column->addWidget(stepRow(container, 2, 15, page));
    column->addStretch(1);
    return scrolling(page, nullptr);
}

// Passes the picker m_openingDay's date, that date plus 365 days, and the same first date again.
// Picking a day sets both the stored date and the field's text for the side that opened the
// picker.
void ReservationForm::openDatePicker(bool checkIn)
{
    const QDate first = m_openingDay.date();
    // The quelmo:: prefix is needed because this member function's name would otherwise hide the
    // free function of the same name.
    quelmo::openDatePicker(this, first, first.addDays(365), first, [this, checkIn](QDate day) {
        // The picked day at 12:00, as every date chosen in a picker.
        const QDateTime date(day, QTime(12, 0));
        (checkIn ? m_checkIn : m_checkOut) = date;
        (checkIn ? m_checkInInput : m_checkOutInput)->setText(stayDateText(day, AppLocalizations::of()));
    });
}

} // namespace quelmo
