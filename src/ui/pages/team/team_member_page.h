#pragma once

#include "data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quelmo {

// One staff member: picture, name and role, the delete button (only when the signed-in user may
// delete this account), "Role & Access" with the Online / Offline badge, the role in a read-only
// field, and "Edit".
class MemberCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberCard)

public:
    MemberCard(UserModel member, bool deletable, QWidget *parent = nullptr);

    const UserModel &member() const { return m_member; }
    QString nameText() const;
    QString roleText() const;
    QString statusText() const;
    // Null when the signed-in user may not delete this account.
    QToolButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void deleteRequested();

private:
    UserModel m_member;
    QLabel *m_name = nullptr;
    QLabel *m_role = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_delete = nullptr;
};

// The team settings page ("/team_members"): the staff of the current hotel as cards, three a row
// (the spinner while they load, the error's message, or "No data found"). Those who manage the team
// (admins, managers, owners) see "New user", which opens the user form, and a delete button on
// each card they may delete (never their own); a deletion asks first. A refusal that still comes
// shows its message.
class TeamMemberPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TeamMemberPage)

public:
    enum class View { loading, message, grid };

    explicit TeamMemberPage(QWidget *parent = nullptr);

    View view() const;
    QString messageText() const;
    QList<MemberCard *> cards() const;
    MemberCard *cardOf(const QString &name) const;
    QPushButton *newUserButton() const { return m_newUser; }

    void confirmDeletion(const UserModel &member);

private:
    void refresh();
    QCoro::Task<void> deleteMember(QString id);

    QPushButton *m_newUser = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_gridHolder = nullptr;
    QGridLayout *m_grid = nullptr;
};

} // namespace quelmo
