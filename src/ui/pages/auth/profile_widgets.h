#pragma once

#include "data/models/user_model.h"
#include "ui/common/decorated_box.h"

#include <QString>

class QAbstractButton;

namespace quelmo {

class BusyButton;
class CustomInput;
class ElidedLabel;
class TappableWidget;
class UserAvatar;

// One remembered profile in the profile selection's list: a tappable white card with the
// profile's picture (or initials), its name in bold over its role, and a red bin at the right.
class ProfileTile final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileTile)

public:
    explicit ProfileTile(const UserModel &profile, QWidget *parent = nullptr);

    const UserModel &profile() const { return m_profile; }
    UserAvatar *avatar() const { return m_avatar; }
    QString nameText() const;
    QString roleText() const;
    QAbstractButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void removeRequested();

private:
    UserModel m_profile;
    UserAvatar *m_avatar;
    ElidedLabel *m_name;
    ElidedLabel *m_role;
    QAbstractButton *m_delete;
};

// The card of the selected profile: "Back", the profile's initials, name and role, the password
// (required) and Sign in.
class SelectedProfileCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedProfileCard)

public:
    explicit SelectedProfileCard(const UserModel &profile, QWidget *parent = nullptr);

    TappableWidget *backLink() const { return m_back; }
    UserAvatar *avatar() const { return m_avatar; }
    QString nameText() const;
    QString roleText() const;
    CustomInput *passwordInput() const { return m_password; }
    BusyButton *signInButton() const { return m_signIn; }

private:
    TappableWidget *m_back;
    UserAvatar *m_avatar;
    ElidedLabel *m_name;
    ElidedLabel *m_role;
    CustomInput *m_password;
    BusyButton *m_signIn;
};

} // namespace quelmo
