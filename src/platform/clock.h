#pragma once

#include <QDateTime>

#include <atomic>

namespace quelmo {

// The source of "now" for the whole application. Code that needs the current time calls
// currentDateTime() instead of QDateTime::currentDateTime(), so tests can fix or move time.
// Safe to read from any thread.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time (see LocalZone)
};

const Clock &clock();
inline QDateTime currentDateTime()
{
    return clock().now();
}

// Installs another clock for as long as it lives (tests). Overrides nest; the previous clock
// comes back when the override is destroyed.
class ScopedClockOverride
{
public:
    explicit ScopedClockOverride(const Clock &clock);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride &) = delete;
    ScopedClockOverride &operator=(const ScopedClockOverride &) = delete;

private:
    const Clock *m_previous;
};

// A clock that stands still until told to move.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start);
    QDateTime now() const override;
    void set(QDateTime time);
    void advanceSecs(qint64 seconds);
    void advanceMSecs(qint64 milliseconds);

private:
    std::atomic<qint64> m_msecsSinceEpoch;
};

} // namespace quelmo
