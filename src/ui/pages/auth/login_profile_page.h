#pragma once

#include "data/models/user_model.h"

#include "ui/pages/auth/auth_background.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quelmo {

class ProfileTile;
class SelectedProfileCard;
class TappableWidget;

// The profile selection screen ("/login_profile"): the profiles remembered on this machine, one
// tile each (or "No user found"), and "Use another account", which goes to "/login". Picking a
// profile shows its card, where only the password is typed; Back returns to the list. The bin of
// a tile forgets that profile on this machine once confirmed (the account stays). A sign-in
// checks the password of the profile's e-mail address; the screen leaves for "/home" whenever
// the signed-in user's state settles on a user. A refused sign-in shows its message under the
// password field. Each build of the page starts with no profile picked, no message, an empty,
// hidden password.
class LoginProfilePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginProfilePage)

public:
    explicit LoginProfilePage(QWidget *parent = nullptr);

    QList<ProfileTile *> tiles() const;
    // The card of the picked profile, or null while the list shows.
    SelectedProfileCard *card() const { return m_card; }
    const std::optional<UserModel> &selectedProfile() const { return m_selected; }
    QLabel *emptyLabel() const { return m_empty; }
    TappableWidget *otherAccountLink() const { return m_otherAccount; }

    void select(const UserModel &profile);
    void back();

    // The background, for tests: its picture is held while the screen shows.
    const AuthBackground &background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AuthBackground m_background{AuthOverlay::white};
    QWidget *buildListView();
    void refreshProfiles();
    void confirmRemoval(const UserModel &profile);
    QCoro::Task<void> signIn();
    void setErrorText(const std::optional<QString> &text);

    QWidget *m_listView = nullptr;
    QStackedWidget *m_profiles = nullptr;
    QVBoxLayout *m_tileColumn = nullptr;
    QLabel *m_empty = nullptr;
    TappableWidget *m_otherAccount = nullptr;
    QVBoxLayout *m_content = nullptr;
    SelectedProfileCard *m_card = nullptr;
    std::optional<UserModel> m_selected;
    std::optional<QString> m_errorText;
    bool m_obscured = true;
};

} // namespace quelmo
