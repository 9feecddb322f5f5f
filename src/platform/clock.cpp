/*
 * Keeps the process-wide source of "now" as an atomic pointer that starts at a system clock and
 * that ScopedClockOverride swaps for a test's clock. Beside it sit an atomic shared-clock offset
 * and a flag telling whether it is known. ServerClockLearner turns each server answer into a range
 * of possible offsets and decides whether the kept offset moves. ManualClock holds a settable
 * millisecond count for tests.
 */
#include "platform/clock.h"

#include "platform/local_zone.h"

#include <atomic>

namespace quelmo {
namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override
    {
        return LocalZone::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
    }
};

const SystemClock s_systemClock;
std::atomic<const Clock *> s_clock{&s_systemClock};
std::atomic<qint64> s_sharedOffset{0};
std::atomic<bool> s_sharedKnown{false};

} // namespace

const Clock &clock()
{
    return *s_clock.load(std::memory_order_acquire);
}

qint64 sharedClockOffset()
{
    return s_sharedOffset.load(std::memory_order_relaxed);
}

bool sharedClockKnown()
{
    return s_sharedKnown.load(std::memory_order_relaxed);
}

void setSharedClockOffset(std::optional<qint64> msecs)
{
    s_sharedOffset.store(msecs.value_or(0), std::memory_order_relaxed);
    s_sharedKnown.store(msecs.has_value(), std::memory_order_relaxed);
}

std::optional<qint64> ServerClockLearner::learn(std::optional<qint64> current, const ServerClockSample &sample)
{
    static const qint64 earliest = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // Refused samples return before touching m_lowerInARow, so they neither count towards a run of
    // lower answers nor break one.
    if (!sample.serverDate.isValid() || sample.receivedMSecs < sample.sentMSecs)
        return std::nullopt;
    const qint64 date = sample.serverDate.toMSecsSinceEpoch();
    if (date < earliest)
        return std::nullopt;
    // With sent 10 000 and received 10 400, low is date − 10 400, high is date − 9 000 and middle
    // is date − 9 700.
    const qint64 low = date - sample.receivedMSecs;
    const qint64 high = date + 1000 - sample.sentMSecs;
    const qint64 middle = low + (high - low) / 2;
    if (!current) {
        m_lowerInARow = 0;
        return middle;
    }
    if (*current < low - slackMSecs) {
        m_lowerInARow = 0;
        return middle;
    }
    if (*current <= high + slackMSecs) {
        m_lowerInARow = 0;
        return std::nullopt;
    }
    // Only the third answer in a row that puts the kept offset above high plus slack moves it
    // down. Any answer in range, or one saying the offset is higher, resets the count.
    if (++m_lowerInARow < lowerAnswersToMoveDown)
        return std::nullopt;
    m_lowerInARow = 0;
    return middle;
}

ScopedClockOverride::ScopedClockOverride(const Clock &clock)
    : m_previous(s_clock.exchange(&clock, std::memory_order_acq_rel))
{}

// Nested overrides must end in reverse order, since each destructor puts back the pointer its
// constructor replaced.
ScopedClockOverride::~ScopedClockOverride()
{
    s_clock.store(m_previous, std::memory_order_release);
}

ManualClock::ManualClock(QDateTime start)
    : m_msecsSinceEpoch(start.toMSecsSinceEpoch())
{}

QDateTime ManualClock::now() const
{
    return LocalZone::fromMSecsSinceEpoch(m_msecsSinceEpoch.load());
}

void ManualClock::set(QDateTime time)
{
    m_msecsSinceEpoch.store(time.toMSecsSinceEpoch());
}

void ManualClock::advanceSecs(qint64 seconds)
{
    m_msecsSinceEpoch.fetch_add(seconds * 1000);
}

void ManualClock::advanceMSecs(qint64 milliseconds)
{
    m_msecsSinceEpoch.fetch_add(milliseconds);
}

} // namespace quelmo
