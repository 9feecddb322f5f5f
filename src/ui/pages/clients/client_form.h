#pragma once

#include "data/models/client_model.h"
#include "ui/pages/tasks/form_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace quelmo {

class ChoiceField;
class CustomInput;
class SelectButton;
class TextAreaField;

// The dialog that registers a new client or edits one: full name, customer type, phone, e-mail,
// identity number, fidelity status and preferences. Save checks the fields (the first four text
// fields and the type are required), then writes through clientsProvider's notifier, closes and
// says so; a refusal shows an error toast (a taken identity number also under its field) and keeps
// the dialog open with its input. Save ignores presses while savingClientProvider is raised.
// In an edit the identity number is shown but cannot be changed: the stored one is kept.
//     showClientForm(this);            // a new client
//     showClientForm(this, client);    // edit
class ClientForm final : public FormDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientForm)

public:
    explicit ClientForm(std::optional<ClientModel> client = std::nullopt, QWidget *parent = nullptr);

    CustomInput *nameInput() const { return m_name; }
    ChoiceField *typeField() const { return m_type; }
    CustomInput *phoneInput() const { return m_phone; }
    CustomInput *emailInput() const { return m_email; }
    CustomInput *idNumberInput() const { return m_idNumber; }
    TextAreaField *preferencesField() const { return m_preferences; }
    // One per fidelity status, in the order newClient, partner, silver, platinum, gold.
    const QList<SelectButton *> &fidelityButtons() const { return m_fidelityButtons; }
    FidelityStatus fidelityStatus() const { return m_fidelity; }

private:
    QCoro::Task<void> save();
    QCoro::Task<void> unlockSharedIdNumber();
    void chooseFidelity(FidelityStatus status);

    std::optional<ClientModel> m_client;
    CustomInput *m_name;
    ChoiceField *m_type;
    CustomInput *m_phone;
    CustomInput *m_email;
    CustomInput *m_idNumber;
    TextAreaField *m_preferences;
    QList<SelectButton *> m_fidelityButtons;
    FidelityStatus m_fidelity = FidelityStatus::newClient;
};

ClientForm *showClientForm(QWidget *parent, std::optional<ClientModel> client = std::nullopt);

} // namespace quelmo
