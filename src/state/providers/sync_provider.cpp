#include "state/providers/sync_provider.h"

#include "data/dao/reservation_dao.h"
#include "state/services/sync_service.h"
#include "state/providers/auth_provider.h"
#include "state/providers/connectivity_provider.h"
#include "state/app_connectivity.h"
#include "state/http.h"
#include "platform/async/fire_and_forget.h"
#include "platform/clock.h"
#include "platform/net/auth_interceptors.h"
#include "platform/net/connectivity.h"
#include "platform/net/http_error.h"
#include "base/custom_exception.h"

#include <QTimer>

#include <utility>

namespace quelmo {
namespace {

std::chrono::milliseconds s_interval = SyncNotifier::defaultInterval;

bool holdsUser(const state::AsyncValue<std::optional<UserModel>> &user)
{
    const std::optional<UserModel> *value = user.valueOrNull();
    return !user.hasError() && value && value->has_value();
}

bool isOnline(const state::AsyncValue<bool> &online)
{
    const bool *value = online.valueOrNull();
    return !online.hasError() && value && *value;
}

// Connectivity came back: a change to online from a known offline state or a failure; the first
// value the stream gives is where the notifier starts, not a change.
bool cameOnline(const state::AsyncValue<bool> &previous, const state::AsyncValue<bool> &next)
{
    const bool settled = previous.hasValue() || previous.hasError();
    return settled && !isOnline(previous) && isOnline(next);
}

// The push and pull of one run: taken when free, and let go however the run ends, its frame
// destroyed while suspended included, so no run can keep the later ones from pushing and pulling
// for good. (Every request of a run ends: the wait for an answer has its deadline, an answer that
// stalls or trickles is cut off, so a run waiting on the server ends too.)
class RunHold
{
public:
    explicit RunHold(bool &inProgress)
        : m_inProgress(inProgress)
        , m_holds(!inProgress)
    {
        m_inProgress = true;
    }
    ~RunHold() { release(); }
    RunHold(const RunHold &) = delete;
    RunHold &operator=(const RunHold &) = delete;

    bool holds() const { return m_holds; }
    void release()
    {
        if (std::exchange(m_holds, false))
            m_inProgress = false;
    }

private:
    bool &m_inProgress;
    bool m_holds;
};

} // namespace

const state::NotifierProvider<SyncNotifier> syncProvider;
const state::StateProvider<SignInCause> syncSignInCauseProvider(SignInCause::sessionRefused);

SignInCause signInCauseOf(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        if (!error.response() && error.causeIs<net::MissingTokenError>())
            return SignInCause::serverNotReached;
    } catch (...) {
    }
    return SignInCause::sessionRefused;
}

bool needsOnlineSignIn(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const net::HttpError &error) {
        if (error.response())
            return error.response()->statusCode == 401;
        return error.causeIs<net::MissingTokenError>();
    } catch (...) {
        return false;
    }
}

SyncNotifier::SyncNotifier() = default;
SyncNotifier::~SyncNotifier() = default;

std::chrono::milliseconds SyncNotifier::interval() const
{
    return m_timer ? std::chrono::milliseconds(m_timer->interval()) : s_interval;
}

void SyncNotifier::start()
{
    fireAndForget(trySync());
}

SyncStatus SyncNotifier::build(state::Ref &ref)
{
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(s_interval);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { start(); });
    m_timer->start();
    ref.onDispose([this] { m_timer.reset(); });

    // The first run, once this build is over (the timer is its context: gone with the notifier).
    const auto user = ref.read(authUserProvider);
    m_awaitingUser = false;
    if (holdsUser(user))
        QTimer::singleShot(0, m_timer.get(), [this] { start(); });
    else if (user.isLoading() && !user.hasValue())
        m_awaitingUser = true;
    ref.listen(authUserProvider,
               [this](const auto &, const state::AsyncValue<std::optional<UserModel>> &next) {
                   if (!m_awaitingUser || next.isLoading())
                       return;
                   m_awaitingUser = false;
                   if (holdsUser(next))
                       start();
               });

    // Every completed sign-in, the same user's again included.
    ref.listen(signInCountProvider, [this](int, int) { start(); });

    ref.listen(isOnlineStreamProvider,
               [this](const state::AsyncValue<bool> &previous, const state::AsyncValue<bool> &next) {
                   if (cameOnline(previous, next))
                       start();
               });
    return SyncStatus::pending;
}

QCoro::Task<void> SyncNotifier::trySync()
{
    const auto self = keepAlive();
    RunHold hold(m_inProgress);
    const bool holder = hold.holds();
    setState(SyncStatus::syncing);

    bool offline = false;
    std::exception_ptr failure;
    try {
        co_await checkDepartures();
        co_await checkArrivals();
        if (holder && !appConnectivity().isOnline()) {
            offline = true;
        } else if (holder) {
            SyncOutcome outcome = co_await SyncService::pushChanges();
            const SyncOutcome pulled = co_await SyncService::pullChanges();
            outcome.merge(pulled);
            // The stays the pull brought are checked out and in as this machine's own were: a
            // guest checked in elsewhere whose stay has ended would otherwise keep the room
            // occupied, against its dates, until the next run.
            const int departed = co_await checkDepartures();
            const int arrived = co_await checkArrivals();
            if (pulled.resentRows() > 0 || departed + arrived > 0) {
                // What the pull marked (the server held older copies of rows of this machine) and
                // what those checks changed go up now, so that a run that ends in success leaves
                // both sides holding the same rows.
                const SyncOutcome again = co_await SyncService::pushChanges();
                outcome.merge(again);
            }
            outcome.throwIfIncomplete();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    hold.release();
    if (failure && isOfflineRefusal(failure)) {
        // Connectivity went while the run was under way: the same as finding it gone.
        offline = true;
        failure = nullptr;
    }
    if (failure) {
        const bool signIn = needsOnlineSignIn(failure);
        if (signIn)
            ref().set(syncSignInCauseProvider, signInCauseOf(failure));
        setState(signIn ? SyncStatus::signInRequired : SyncStatus::error);
        std::rethrow_exception(failure);
    }
    if (holder)
        setState(offline ? SyncStatus::pending : SyncStatus::success);
}

QCoro::Task<int> SyncNotifier::checkArrivals()
{
    co_return co_await ReservationDao::checkinDue(currentDateTime());
}

QCoro::Task<int> SyncNotifier::checkDepartures()
{
    co_return co_await ReservationDao::checkoutDue(currentDateTime());
}

ScopedSyncInterval::ScopedSyncInterval(std::chrono::milliseconds interval)
    : m_previous(s_interval)
{
    s_interval = interval;
}

ScopedSyncInterval::~ScopedSyncInterval()
{
    s_interval = m_previous;
}

} // namespace quelmo
