#pragma once

#include "platform/state/state.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QTimer;

namespace quelmo {

// The state of the synchronisation, which the header's indicator shows:
// - pending: no run yet, or the last run found the machine offline (nothing was pushed or
//   pulled; the header greys the icon while offline, and the run that comes with the connection
//   ends in success or error);
// - syncing: a run is under way;
// - success: the last run pushed and pulled everything;
// - error: the last run failed, or stored less than everything: a collection failed or waited
//   behind one that failed, or records the server listed wait to be stored (the log says what;
//   the state stays error until they land);
// - signInRequired: the last run could not go on until someone signs in online: no server tokens
//   are stored (the sign-in was made offline), or the server refused them even after the refresh
//   (401). The header says so and offers the sign-in; the next sign-in starts a run.
enum class SyncStatus { pending, syncing, success, error, signInRequired };

// Whether this failure of a run means that the server will not take this machine's runs until
// someone signs in online: a request refused before sending for want of a token, or answered 401
// (the client has refreshed the tokens once already, or the refresh itself was refused).
bool needsOnlineSignIn(const std::exception_ptr &failure);

// Why the runs wait for an online sign-in:
// - serverNotReached: this machine holds no server session, because the sign-in was made while the
//   server could not be reached (offline, or no answer): the server has asked nothing;
// - sessionRefused: the server refused the session this machine held (401 after the refresh).
enum class SignInCause { serverNotReached, sessionRefused };
SignInCause signInCauseOf(const std::exception_ptr &failure);
// The cause of the last run that ended in signInRequired; set before that status is.
extern const state::StateProvider<SignInCause> syncSignInCauseProvider;

// Decides when a synchronisation run happens and publishes its outcome (syncProvider). Runs
// start:
// - once as soon as the notifier exists while a user is signed in (or as soon as the signed-in
//   user has loaded, if it was still loading);
// - every interval() (120 s), the first one interval() after the notifier was made;
// - when connectivity comes back (a change to online, not the first value);
// - after every completed sign-in (signInCountProvider), whoever signed out before;
// - from the header's button: `co_await container.notifier(syncProvider)->trySync();`.
// The timer keeps running after a sign-out. UI thread only.
class SyncNotifier final : public state::Notifier<SyncStatus>
{
public:
    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::seconds(120);

    SyncNotifier();
    ~SyncNotifier() override;

    SyncStatus build(state::Ref &ref) override;

    // One run: syncing; the automatic check-out of stays that have ended, then the check-in of
    // stays that have begun (in this order, so a room left and entered in the same run ends up
    // occupied by its new guest); then, if no other run holds the push and pull and the machine
    // is online, SyncService::pushChanges and pullChanges, the check-out and check-in again for the
    // stays the pull brought, and pushChanges once more when the pull marked rows (the server held
    // older copies of them) or those checks changed any. It ends in success; in pending when the
    // machine is offline (found so before the push, or refused as offline on the way); in error
    // when anything failed, and the first failure is then passed on to the caller (the pull still
    // runs after a push whose collections failed, unless the failure ended the run). A run that
    // finds another holding the push and pull checks stays in and out and leaves the state to the
    // other. Never two pushes or pulls at once. A failure that needs an online sign-in
    // (needsOnlineSignIn) ends the run in signInRequired instead of error, and is passed on too.
    QCoro::Task<void> trySync();

    // The automatic check-in of reservations whose stay has begun, and the check-out of those
    // whose stay has ended, at currentDateTime() (ReservationDao::checkinDue, checkoutDue: each read
    // and written in one transaction, no user, so no journal entry). Each gives how many stays it
    // checked in / out.
    QCoro::Task<int> checkArrivals();
    QCoro::Task<int> checkDepartures();

    // Whether a run holds the push and pull now.
    bool isSyncing() const { return m_inProgress; }
    // The period of the timer.
    std::chrono::milliseconds interval() const;

private:
    void start();

    std::unique_ptr<QTimer> m_timer;
    bool m_inProgress = false;
    bool m_awaitingUser = false;
};

// The SyncStatus of SyncNotifier, pending at first; made when first read (the header watches it)
// and kept for the process.
extern const state::NotifierProvider<SyncNotifier> syncProvider;

// Makes the notifiers built while it lives tick at `interval` instead of every 120 s (tests).
class ScopedSyncInterval
{
public:
    explicit ScopedSyncInterval(std::chrono::milliseconds interval);
    ~ScopedSyncInterval();
    ScopedSyncInterval(const ScopedSyncInterval &) = delete;
    ScopedSyncInterval &operator=(const ScopedSyncInterval &) = delete;

private:
    std::chrono::milliseconds m_previous;
};

} // namespace quelmo
