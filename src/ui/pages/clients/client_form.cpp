/*
 * Builds the client dialog in three outlined boxes (identity fields, fidelity buttons and
 * preferences) and fills it from the client being edited. The constructor ties the save button's
 * busy look to savingClientProvider and starts save() without awaiting it. save() validates the
 * fields, builds a ClientModel from them and writes it through the clients notifier. Both
 * coroutines keep a QPointer to the dialog and touch it only if it still exists after an await,
 * because the dialog can be closed and deleted while the database call runs.
 */
#include "ui/pages/clients/client_form.h"

#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/decorated_box.h"
#include "ui/common/select_button.h"
#include "ui/common/toasts.h"
#include "ui/pages/tasks/form_fields.h"
#include "data/dao/client_dao.h"
#include "state/providers/app_container.h"
#include "state/providers/client_provider.h"
#include "state/providers/hotel_provider.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "platform/widgets/flow_layout.h"
#include "base/custom_exception.h"
#include "base/ex_to_string.h"
#include "base/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// Returns a box with a one-pixel border in the given colour, rounded corners and the same padding
// on all four sides; the caller gives it its own layout.
DecoratedBox *outlinedBox(const QColor &border, int padding)
{
    auto *box = new DecoratedBox;
    box->setBorder(border, 1);
    box->setRadius(10);
    box->setPadding(QMargins(padding, padding, padding, padding));
    return box;
}

// The field's text is checked by strValidator with the current localizations when
// CustomInput::validateAll runs in save().
CustomInput *requiredInput(const QString &label)
{
    return customInput(
        label, {.validator = [](const QString &text) { return strValidator(text, AppLocalizations::of()); }});
}

QHBoxLayout *halves(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(left, 1);
    // An empty half keeps the left one as wide as those above it.
    row->addWidget(right ? right : new QWidget, 1);
    return row;
}

} // namespace

ClientForm::ClientForm(std::optional<ClientModel> client, QWidget *parent)
    : FormDialog(client ? AppLocalizations::of().pick(u"Modifier le client", u"Edit customer")
                        : AppLocalizations::of().pick(u"Nouveau client", u"New Customer"),
                 QSize(600, 550), 15, parent)
    , m_client(std::move(client))
{
    setObjectName(QStringLiteral("clientForm"));
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();

    DecoratedBox *identity = outlinedBox(UIData::withOpacity(colors.primary, 0.3), 15);
    auto *identityRows = new QVBoxLayout(identity);
    identityRows->setContentsMargins(0, 0, 0, 0);
    identityRows->setSpacing(10);
    m_name = requiredInput(loc.pick(u"Nom complet", u"Full name") + QStringLiteral(" / ") +
                           loc.pick(u"Entreprise", u"Company"));
    m_type = new ChoiceField(loc.pick(u"Type de client", u"Customer type"));
    m_type->setRequired(true);
    QList<Choice> types;
    // Each choice carries the enum's integer value, which save() turns back into a ClientType;
    // setValue below selects by the same integer.
    for (const ClientType type : enumValues<ClientType>())
        types.append({toTranslate(type, loc), int(type)});
    m_type->setChoices(types);
    identityRows->addLayout(halves(m_name, m_type));
    m_phone = requiredInput(loc.pick(u"Téléphone", u"Phone"));
    m_email = requiredInput(QStringLiteral("Email"));
    identityRows->addLayout(halves(m_phone, m_email));
    m_idNumber = requiredInput(loc.pick(u"N° de Pièce d'Identité", u"ID Number"));
    identityRows->addLayout(halves(m_idNumber, nullptr));
    form()->addWidget(identity);

    DecoratedBox *fidelity = outlinedBox(UIData::withOpacity(colors.darkGrey, 0.2), 10);
    auto *fidelityColumn = new QVBoxLayout(fidelity);
    fidelityColumn->setContentsMargins(0, 0, 0, 0);
    fidelityColumn->setSpacing(5);
    fidelityColumn->addWidget(new QLabel(loc.pick(u"Statut fidélité", u"Fidelity status"), fidelity));
    auto *choices = new QWidget(fidelity);
    auto *flow = new widgets::FlowLayout(choices, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const FidelityStatus status : enumValues<FidelityStatus>()) {
        // Each button captures its own status, so a press selects that status and clears the
        // others through chooseFidelity.
        SelectButton *button = selectButton(
            toTranslate(status, loc), false, [this, status] { chooseFidelity(status); }, choices);
        flow->addWidget(button);
        m_fidelityButtons.append(button);
    }
    fidelityColumn->addWidget(choices);
    form()->addWidget(fidelity);

    DecoratedBox *preferences = outlinedBox(UIData::withOpacity(colors.darkGrey, 0.4), 10);
    auto *preferencesColumn = new QVBoxLayout(preferences);
    preferencesColumn->setContentsMargins(0, 0, 0, 0);
    m_preferences = new TextAreaField(loc.pick(u"Préférences", u"Preferences"), 5, preferences);
    preferencesColumn->addWidget(m_preferences);
    form()->addWidget(preferences);
    form()->addStretch(1);

    if (m_client) {
        m_name->setText(m_client->name.value_or(QString()));
        m_phone->setText(m_client->phone.value_or(QString()));
        m_email->setText(m_client->email.value_or(QString()));
        m_idNumber->setText(m_client->idNumber.value_or(QString()));
        // The field is read-only by default; only unlockSharedIdNumber lifts the lock, and only
        // when it finds the number shared.
        m_idNumber->lineEdit()->setReadOnly(true);
        // A client without a stored id is not checked, so its number stays read-only.
        if (m_client->id)
            fireAndForget(unlockSharedIdNumber());
        m_preferences->setText(m_client->preferences.value_or(QString()));
        if (m_client->type)
            m_type->setValue(int(*m_client->type));
        m_fidelity = m_client->fidelityStatus;
    }
    // Runs once after filling, so the button for the loaded status, or the default newClient,
    // starts selected.
    chooseFidelity(m_fidelity);
    // A refused identity number stays under its field until the number is changed.
    connect(m_idNumber, &CustomInput::textChanged, this, [this] { m_idNumber->setErrorText(std::nullopt); });

    const auto showSaving = [this](bool saving) { saveButton()->setBusy(saving); };
    // watch calls showSaving on each change of the provider, and value() gives the current state,
    // so the button is already busy if a save is running.
    showSaving(appContainer().watch(savingClientProvider, this, showSaving)->value());
    connect(saveButton(), &QPushButton::clicked, this, [this] { fireAndForget(save()); });
}

void ClientForm::chooseFidelity(FidelityStatus status)
{
    // The buttons were created in enumValues order, so index i of m_fidelityButtons belongs to
    // statuses.at(i); exactly the chosen button ends up selected.
    m_fidelity = status;
    const QList<FidelityStatus> statuses = enumValues<FidelityStatus>();
    for (qsizetype i = 0; i < m_fidelityButtons.size(); ++i)
        m_fidelityButtons[i]->setSelected(statuses.at(i) == status);
}

// The identity number stays as registered, unless another copy of the client holds it too (two
// desks registered the same guest): the staff may then change it on one copy.
QCoro::Task<void> ClientForm::unlockSharedIdNumber()
{
    const QPointer<ClientForm> self(this);
    const bool shared = co_await ClientDao::idNumberShared(*m_client->id);
    if (self && shared)
        self->m_idNumber->lineEdit()->setReadOnly(false);
}

QCoro::Task<void> ClientForm::save()
{
    const state::Container &container = appContainer();
    // A press while a save is in flight does nothing.
    if (container.read(savingClientProvider))
        co_return;
    // Both checks run before either result is tested, so the text fields and the type all show
    // their errors at once instead of stopping at the first.
    const bool fieldsOk = CustomInput::validateAll({m_name, m_phone, m_email, m_idNumber});
    const bool typeOk = m_type->validate();
    if (!fieldsOk || !typeOk)
        co_return;

    const AppLocalizations &loc = AppLocalizations::of();
    ClientModel client;
    client.name = m_name->text();
    client.type = ClientType(m_type->value().toInt());
    client.phone = m_phone->text();
    client.email = m_email->text();
    client.fidelityStatus = m_fidelity;
    client.preferences = m_preferences->text();
    // An edit keeps the stored id and sets idNumber only when the text differs from the stored
    // number, so an unchanged number stays empty in the written model; a new client also gets the
    // current group id.
    const bool editing = m_client.has_value();
    if (editing) {
        client.id = m_client->id;
        if (m_idNumber->text() != m_client->idNumber.value_or(QString()))
            client.idNumber = m_idNumber->text();
    } else {
        client.idNumber = m_idNumber->text();
        client.groupId = container.read(currentGroupIdProvider);
    }

    // After the co_await the dialog may no longer exist, so every member access below goes through
    // self.
    const QPointer<ClientForm> self(this);
    try {
        // Named first: the notifier stays alive through the write.
        const auto clients = container.notifier(clientsProvider);
        QCoro::Task<void> write = editing ? clients->updateClient(client) : clients->insertClient(client);
        co_await std::move(write);
    } catch (const ClientIdNumberTakenException &taken) {
        if (self)
            self->m_idNumber->setErrorText(exToString(loc, taken));
        displayErrorToast(taken, loc);
        co_return;
    } catch (...) {
        displayErrorToast(std::current_exception(), loc);
        co_return;
    }
    // If the dialog was closed or deleted during the write, it is not accepted and no success
    // toast appears.
    if (!self || !self->isVisible())
        co_return;
    self->accept();
    displayToast(editing ? loc.pick(u"Mise à jour effectuée avec succès", u"Update successful")
                         : loc.itemAdded());
}

ClientForm *showClientForm(QWidget *parent, std::optional<ClientModel> client)
{
    // open() shows the dialog and returns without waiting for it to close.
    auto *form = new ClientForm(std::move(client), parent);
    form->open();
    return form;
}

} // namespace quelmo
