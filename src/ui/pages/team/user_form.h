#pragma once

#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace quelmo {

class BusyButton;
class CustomInput;

// The dialog that creates a staff user of the current hotel: full name, phone, e-mail, the role
// (one of getValues<UserRole>()), and the password typed twice. Save checks that an e-mail is
// given, that both passwords are given and alike and that a role is chosen, then stores the user
// (inactive, no picture); it
// closes and says so once stored, and stays open with everything typed when refused. Save is busy,
// and ignores presses, while a user is being saved. Each opening starts empty, passwords hidden.
class UserForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserForm)

public:
    explicit UserForm(QWidget *parent = nullptr);

    CustomInput *fullNameInput() const { return m_fullName; }
    CustomInput *phoneInput() const { return m_phone; }
    CustomInput *emailInput() const { return m_email; }
    CustomInput *passwordInput() const { return m_password; }
    CustomInput *confirmInput() const { return m_confirm; }
    QComboBox *roleBox() const { return m_role; }
    QLabel *roleError() const { return m_roleError; }
    BusyButton *saveButton() const { return m_save; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    std::optional<UserRole> chosenRole() const;
    void save();

private:
    void showRoleError(bool shown);
    QCoro::Task<void> store(UserModel user);

    CustomInput *m_fullName = nullptr;
    CustomInput *m_phone = nullptr;
    CustomInput *m_email = nullptr;
    CustomInput *m_password = nullptr;
    CustomInput *m_confirm = nullptr;
    QComboBox *m_role = nullptr;
    QLabel *m_roleError = nullptr;
    BusyButton *m_save = nullptr;
    QAbstractButton *m_cancel = nullptr;
};

// Opens a new user form over `parent`'s window (modal, deleted once closed) and returns it.
UserForm *openUserForm(QWidget *parent);

} // namespace quelmo
