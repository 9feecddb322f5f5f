#pragma once

#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace quelmo {

class BusyButton;
class CustomInput;
class UserAvatar;

// The signed-in user's own settings page ("/my_profile"): the picture, the name, e-mail and phone,
// a block of display preferences, and the password change.
// - While the signed-in user loads, the spinner; if reading them failed, "No user found"; else
//   the form, whose name, role, e-mail and phone are refilled from the user each time it changes.
// - The avatar's edit button picks a PNG or JPEG file (2 MB at most) and stores it as the
//   picture; a refused file or a failed update shows a toast. A tap previews the picture when the
//   user has a picture link.
// - "Save changes" asks first, then stores the name, e-mail and phone (the e-mail is required:
//   without it the account could no longer sign in); the role shows but cannot be edited here.
// - "Change password" checks the current password is given and the new one twice alike, asks
//   first, then changes it. The three password fields are emptied after either success.
// Both buttons are busy, and ignore presses, while their operation runs.
class MyProfilePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyProfilePage)

public:
    enum class View { loading, error, form };

    explicit MyProfilePage(QWidget *parent = nullptr);

    View view() const;
    const std::optional<UserModel> &user() const { return m_user; }

    UserAvatar *avatar() const { return m_avatar; }
    CustomInput *fullNameInput() const { return m_fullName; }
    CustomInput *roleInput() const { return m_role; }
    CustomInput *emailInput() const { return m_email; }
    CustomInput *phoneInput() const { return m_phone; }
    CustomInput *oldPasswordInput() const { return m_oldPassword; }
    CustomInput *newPasswordInput() const { return m_newPassword; }
    CustomInput *confirmPasswordInput() const { return m_confirmPassword; }
    BusyButton *saveButton() const { return m_save; }
    BusyButton *changePasswordButton() const { return m_changePassword; }

    // What the buttons do (the avatar's edit button, Save changes, Change password).
    void changePicture();
    void saveChanges();
    void changePassword();

private:
    QWidget *buildForm();
    QWidget *buildProfileCard();
    QWidget *buildPreferencesCard();
    QWidget *buildSecurityCard();
    void showUser(const std::optional<UserModel> &user);
    void clearPasswords();
    QCoro::Task<void> storePicture(QByteArray bytes);
    QCoro::Task<void> storeProfile();
    QCoro::Task<void> storePassword();

    QStackedWidget *m_views = nullptr;
    UserAvatar *m_avatar = nullptr;
    CustomInput *m_fullName = nullptr;
    CustomInput *m_role = nullptr;
    CustomInput *m_email = nullptr;
    CustomInput *m_phone = nullptr;
    CustomInput *m_language = nullptr;
    CustomInput *m_dateFormat = nullptr;
    CustomInput *m_oldPassword = nullptr;
    CustomInput *m_newPassword = nullptr;
    CustomInput *m_confirmPassword = nullptr;
    BusyButton *m_save = nullptr;
    BusyButton *m_changePassword = nullptr;
    std::optional<UserModel> m_user;
    // The user's id, name, e-mail and phone as the fields were last filled: a field that differs
    // holds an edit not saved yet.
    std::optional<UserModel> m_filled;
};

} // namespace quelmo
