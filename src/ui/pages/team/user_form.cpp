/*
 * Builds and runs the new-user dialog. The constructor lays out the fields and wires Cancel to
 * reject() and Save to save(). save() validates, builds a UserModel and starts store(), which
 * inserts it through the users notifier and accepts the dialog on success. Save's busy state
 * follows isLoadingProvider, and save() does nothing while Save is busy. openUserForm shows a
 * modal form that deletes itself once closed.
 */
#include "ui/pages/team/user_form.h"

#include "ui/common/busy_button.h"
#include "ui/common/custom_input.h"
#include "ui/common/decorated_box.h"
#include "ui/common/dialog_fit.h"
#include "ui/common/dialog_keys.h"
#include "ui/common/field_message.h"
#include "ui/common/form_header.h"
#include "ui/common/text_style.h"
#include "ui/common/toasts.h"
#include "ui/pages/team/staff_fields.h"
#include "ui/pages/team/team_roles.h"
#include "state/providers/app_container.h"
#include "state/providers/hotel_provider.h"
#include "state/providers/user_provider.h"
#include "state/theme.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"
#include "platform/async/fire_and_forget.h"
#include "base/validators.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace quelmo {

UserForm::UserForm(QWidget *parent)
    : QDialog(parent)
{
    const AppLocalizations &loc = AppLocalizations::of();
    const UIData::Colors &colors = UIData::colors();
    const QString title = loc.pick(u"Nouvel utilisateur", u"New user");
    setObjectName(QStringLiteral("userForm"));
    keepCentredOverWindow(this);
    setWindowTitle(title);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, colors.white);
    setPalette(white);
    setFixedWidth(600);
    setMinimumHeight(320);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(10);
    column->addWidget(customFormHeader(title, this));

    m_fullName = customInput(loc.pick(u"Nom complet", u"Full name"), {}, this);
    m_phone = customInput(loc.pick(u"Téléphone", u"Phone"), {}, this);
    column->addLayout(fieldRow(m_fullName, m_phone));

    // Required, as on My profile: an account without an e-mail could never sign in.
    m_email = customInput(
        QStringLiteral("Email"),
        {.validator = [](const QString &text) { return strValidator(text, AppLocalizations::of()); }}, this);
    auto *roleColumn = new QVBoxLayout;
    roleColumn->setSpacing(0);
    roleColumn->addWidget(plainLabel(loc.pick(u"Rôle", u"Role"), {}, this));
    roleColumn->addSpacing(5);
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("roleBox"));
    for (const UserRole role : getValues<UserRole>())
        m_role->addItem(roleLabel(role, loc), int(role));
    // No role is preselected: chosenRole gives nullopt at index -1, so the user must pick one.
    m_role->setCurrentIndex(-1);
    roleColumn->addWidget(m_role);
    m_roleError = new FieldMessage(this);
    m_roleError->setText(loc.fieldRequired());
    roleColumn->addWidget(m_roleError);
    roleColumn->addStretch(1);
    connect(m_role, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Picking a role hides the error at once; the error only appears again through save().
        if (index >= 0)
            showRoleError(false);
    });
    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    second->addWidget(m_email, 1);
    second->addLayout(roleColumn, 1);
    column->addLayout(second);

    m_password = customInput(loc.pick(u"Mot de passe", u"Password"), {.obscureText = true}, this);
    m_confirm =
        customInput(loc.pick(u"Confirmer mot de passe", u"Confirm password"), {.obscureText = true}, this);
    pairPasswordInputs(m_password, m_confirm);
    column->addLayout(fieldRow(m_password, m_confirm));
    column->addStretch(1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    BusyButton *cancel = textButton(loc.pick(u"Annuler", u"Cancel"), colors.danger, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Auto-default is off so that QDialog does not press whichever button has focus when Enter is
    // hit.
    cancel->setAutoDefault(false);
    m_cancel = cancel;
    m_save = new BusyButton(loc.pick(u"Enregistrer", u"Save"), this);
    m_save->setObjectName(QStringLiteral("saveUser"));
    m_save->setMinimumWidth(120);
    m_save->setAutoDefault(false);
    m_save->setCursor(Qt::PointingHandCursor);
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    appContainer().watch(isLoadingProvider, this, [this](bool busy) { m_save->setBusy(busy); });
    // The read sets Save's state now; the watch keeps it in step with later changes.
    m_save->setBusy(appContainer().read(isLoadingProvider));
    setUpDialogKeys(this, m_save);
}

std::optional<UserRole> UserForm::chosenRole() const
{
    if (m_role->currentIndex() < 0)
        return std::nullopt;
    return UserRole(m_role->currentData().toInt());
}

void UserForm::showRoleError(bool shown)
{
    m_roleError->setVisible(shown);
    // Widgets styled by a dynamic property need unpolish and polish to apply the style again, so
    // this is done only when the error property actually changes.
    if (m_role->property(CustomTheme::errorProperty).toBool() != shown) {
        m_role->setProperty(CustomTheme::errorProperty, shown);
        m_role->style()->unpolish(m_role);
        m_role->style()->polish(m_role);
    }
}

void UserForm::save()
{
    // Ignores a second press while an insert is still running.
    if (m_save->isBusy())
        return;
    // Only the e-mail and the two passwords are validated; name and phone may be empty. The role
    // error is set before the early return, so every problem shows at once.
    const bool fieldsAccepted = CustomInput::validateAll({m_email, m_password, m_confirm});
    const std::optional<UserRole> role = chosenRole();
    showRoleError(!role);
    if (!fieldsAccepted)
        return;
    // Fields are valid but no role is chosen: the role error is already shown and a toast is
    // added.
    if (!role) {
        displayToast(AppLocalizations::of().errorOccurred(), ToastKind::error);
        return;
    }
    UserModel user{.name = m_fullName->text(),
                   .phone = m_phone->text(),
                   .role = role,
                   .email = m_email->text(),
                   .picture = QString(),
                   .password = m_password->text(),
                   .isActive = false,
                   .hotelId = appContainer().read(currentHotelIdProvider)};
    // Not awaited: save() returns at once and store() finishes on its own.
    fireAndForget(store(std::move(user)));
}

QCoro::Task<void> UserForm::store(UserModel user)
{
    // The dialog deletes itself when closed, so it may be gone when the insert returns; accept()
    // runs only if it still exists, while the toast is shown either way.
    QPointer<UserForm> self(this);
    // Held in a local so the notifier lives through the await.
    const auto users = appContainer().notifier(usersProvider);
    // On a refusal succeededOrToast shows the message and the dialog stays open with what was
    // typed.
    if (!co_await succeededOrToast(users->insertUser(std::move(user))))
        co_return;
    if (self)
        accept();
    displayToast(AppLocalizations::of().itemAdded());
}

UserForm *openUserForm(QWidget *parent)
{
    auto *form = new UserForm(parent);
    // Nothing else owns the form, and the returned pointer is valid only until it closes.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    return form;
}

} // namespace quelmo
