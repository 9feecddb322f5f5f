#pragma once

#include <QDateTime>

#include <atomic>
#include <optional>

namespace quelmo {

// The source of "now" for the whole application. Code that needs the current time calls
// currentDateTime() instead of QDateTime::currentDateTime(), so tests can fix or move time.
// Safe to read from any thread.
//
// Two readings of "now":
//   - currentDateTime(): the time every desk shares, this machine's clock plus the offset of the
//     server's clock learned from its answers (sharedClockOffset()). The moment of a change
//     (the "updatedAt" and other stamps), "today" and the automatic check-in and check-out use
//     it, so that a desk whose clock is wrong neither wins nor loses what it writes.
//   - localDateTime(): this machine's own clock, for what is measured against it: files' times,
//     the log. Durations (timers, time-outs) use neither, but a monotonic clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time (see LocalZone)
};

// This machine's clock (or a test's).
const Clock &clock();

// How far, in milliseconds, the shared clock (the server's) stands ahead of this machine's; 0
// until it is known. Set by the synchronisation from the server's answers and restored from the
// local database when it opens. Any thread.
qint64 sharedClockOffset();
// Whether an offset was learned (or restored) at all.
bool sharedClockKnown();
// Sets the offset; nothing means "not known" (offset 0).
void setSharedClockOffset(std::optional<qint64> msecs);

inline QDateTime localDateTime()
{
    return clock().now();
}
inline QDateTime currentDateTime()
{
    const qint64 offset = sharedClockOffset();
    return offset == 0 ? clock().now() : clock().now().addMSecs(offset);
}

// One answer of the server as seen from here: when the request went out and when its answer came
// back (this machine's clock, milliseconds since the epoch), and the answer's "Date".
struct ServerClockSample
{
    qint64 sentMSecs = 0;
    qint64 receivedMSecs = 0;
    QDateTime serverDate;
};

// Learns the shared clock's offset from the server's answers without following every small
// difference. An answer's "Date" has a resolution of one second and was written at some moment
// between the request's sending and its answer's arrival, so each answer bounds the offset to
// [date - received, date + 1 s - sent]; the offset kept is the middle of the first such range,
// and it moves to the middle of a later one only when it lies outside it (by more than a second
// of slack). A "Date" that is too old to be this server's now (an answer kept by a cache) still
// bounds the offset from below but not from above, so a range that says the offset is lower
// moves it only once several answers in a row say so. An answer without a readable date, one
// dated before 2001, or one that came back before it was sent (a clock set back meanwhile)
// teaches nothing. Not thread-safe: one learner per synchronisation.
class ServerClockLearner
{
public:
    static constexpr qint64 slackMSecs = 1000;
    static constexpr int lowerAnswersToMoveDown = 3;

    // The new offset when this answer moves it, nothing otherwise.
    std::optional<qint64> learn(std::optional<qint64> current, const ServerClockSample &sample);

private:
    int m_lowerInARow = 0;
};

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
