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

} // namespace

const Clock &clock()
{
    return *s_clock.load(std::memory_order_acquire);
}

ScopedClockOverride::ScopedClockOverride(const Clock &clock)
    : m_previous(s_clock.exchange(&clock, std::memory_order_acq_rel))
{}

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
