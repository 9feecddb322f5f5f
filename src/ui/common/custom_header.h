#pragma once

#include "ui/sync_control.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <exception>

class QLineEdit;
class QPushButton;

namespace quelmo {

class ElidedLabel;
class SyncButton;
class SyncSignInNotice;
class UserAvatar;

// The white bar above every signed-in screen: the logo, the search field (it takes text and does
// nothing with it), the "New reservation" button (pushes "/reservation_form" inside the outer
// shell, unless the form already shows), the synchronisation button, and the signed-in user with the online
// dot. Tapping the avatar opens the user's own profile: navPathProvider becomes "/settings", then
// settingsNavPathProvider "/my_profile".
//
// While records received from the server wait to be stored (held by the pull), or changes wait
// whose push the server refused, a button beside
// the synchronisation button says how many ("3 waiting"; "2 set aside" once none counts any more)
// and opens their list (HeldRecordsDialog). The count is read again after every run and after a
// record is set aside; a record set aside starts a run, so that the indicator shows what is left.
//
// While the synchronisation waits for an online sign-in (SyncStatus::signInRequired), a line under
// the bar says so and offers "Sign in again" (SyncSignInNotice).
//
// It watches the synchronisation status (through `sync`), isOnlineStreamProvider and
// authUserProvider of appContainer(). A press of the synchronisation button awaits one run: a
// 401 answer shows "Unauthorized request" as an error toast; an answer the temporary folder could
// not take shows "Sync failed: " and what is wrong with which folder, and is logged; any other
// HTTP failure goes on, unshown, to the top-level guard (the red indicator tells it); any other
// failure shows "Sync failed: <its text>" and is logged.
class CustomHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomHeader)

public:
    explicit CustomHeader(SyncControl sync = appSyncControl(), QWidget *parent = nullptr);

    SyncButton *syncButton() const { return m_syncButton; }
    // The count of records waiting; hidden while none is held.
    QPushButton *heldButton() const { return m_heldButton; }
    UserAvatar *avatar() const { return m_avatar; }
    QColor onlineDotColor() const;
    QString userName() const;
    QString userRole() const;
    QLineEdit *searchField() const { return m_search; }
    QPushButton *newReservationButton() const { return m_newReservation; }
    // Shown while the synchronisation waits for an online sign-in (SyncStatus::signInRequired).
    SyncSignInNotice *signInNotice() const { return m_signInNotice; }

    // What a press of the synchronisation button does with a failed run (see above); rethrows
    // what goes on to the guard.
    static void reportSyncFailure(std::exception_ptr failure);

private:
    QWidget *buildLogo();
    QWidget *buildMiddle();
    QWidget *buildActions();
    void refreshSync();
    void refreshHeld();
    void openHeldRecords();
    void refreshOnline();
    void refreshUser();
    void openProfile();

    SyncControl m_sync;
    SyncButton *m_syncButton = nullptr;
    QPushButton *m_heldButton = nullptr;
    UserAvatar *m_avatar = nullptr;
    QWidget *m_dot = nullptr;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_role = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_newReservation = nullptr;
    SyncSignInNotice *m_signInNotice = nullptr;
    bool m_online = false;
};

} // namespace quelmo
