#include "platform/local_zone.h"

#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <mutex>
#include <vector>

namespace quelmo {
namespace {

constexpr qint64 s_secsPerDay = 86'400;
// How often the system is asked whether its zone is still the one read.
constexpr std::chrono::seconds s_recheckEvery{60};

// The clock the zone's checks are timed by: a coarse monotonic clock where the system has one
// (read in a few nanoseconds, true to a few milliseconds, which a check a minute apart does not
// notice), the steady clock elsewhere. Every conversion reads it.
struct CheckClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CheckClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept
    {
#ifdef CLOCK_MONOTONIC_COARSE
        timespec now{};
        if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
            return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
#endif
        return time_point(
            std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
    }
};

// One stretch of time over which the zone keeps one offset: [start, end).
struct Span
{
    qint64 start;
    qint64 end;
    int offset;
};

// The zone read from the system, with the spans found so far (sorted, not overlapping). A zone
// without daylight saving has one span; one with it gets two per year that is converted.
class Zone
{
public:
    int offsetAt(qint64 secs) { return spanOf(secs).offset; }

    // Each thread keeps the span it found last, which serves the next conversions near it without
    // taking the lock (the database's thread and the interface's convert at once, and a list of
    // stays converts thousands of instants): it holds while no reload or change of zone came
    // since (the generation), and until the zone is due to be checked again.
    Span spanOf(qint64 secs)
    {
        thread_local LastSpan t_last;
        if (t_last.generation == m_generation.load(std::memory_order_acquire) && secs >= t_last.span.start &&
            secs < t_last.span.end && CheckClock::now() < t_last.due)
            return t_last.span;
        std::lock_guard lock(m_mutex);
        refreshIfDue();
        const Span span = lockedSpanOf(secs);
        t_last = {span, m_generation.load(std::memory_order_relaxed), m_checked + s_recheckEvery};
        return span;
    }

    QByteArray id()
    {
        std::lock_guard lock(m_mutex);
        refreshIfDue();
        return m_id;
    }

    void reload()
    {
        std::lock_guard lock(m_mutex);
        m_read = false;
        m_generation.fetch_add(1, std::memory_order_release);
    }

private:
    struct LastSpan
    {
        Span span{0, 0, 0};
        quint64 generation = 0; // none yet: the zone's generations start at 1
        CheckClock::time_point due;
    };

    Span lockedSpanOf(qint64 secs)
    {
        const auto after = std::upper_bound(m_spans.begin(), m_spans.end(), secs,
                                            [](qint64 t, const Span &s) { return t < s.start; });
        if (after != m_spans.begin() && secs < std::prev(after)->end)
            return *std::prev(after);
        Span span = spanAt(secs);
        // Kept clear of the spans known already, whatever the zone's transitions said.
        if (after != m_spans.begin())
            span.start = std::max(span.start, std::prev(after)->end);
        if (after != m_spans.end())
            span.end = std::min(span.end, after->start);
        m_spans.insert(after, span);
        return span;
    }

    void refreshIfDue()
    {
        const auto now = CheckClock::now();
        if (m_read && now - m_checked < s_recheckEvery)
            return;
        m_checked = now;
        const QByteArray id = QTimeZone::systemTimeZoneId();
        if (m_read && id == m_id)
            return;
        m_read = true;
        m_id = id;
        m_zone = QTimeZone::systemTimeZone();
        m_spans.clear();
        m_generation.fetch_add(1, std::memory_order_release);
    }

    // The offset at `secs` and how far it holds, from the zone's transitions around it. The span
    // ends where they end; with none known it holds for all time (a zone without daylight saving).
    Span spanAt(qint64 secs) const
    {
        constexpr qint64 always = std::numeric_limits<qint64>::max();
        const QDateTime at = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        if (!m_zone.isValid())
            return {std::numeric_limits<qint64>::min(), always, 0};
        Span span{std::numeric_limits<qint64>::min(), always, m_zone.offsetFromUtc(at)};
        if (!m_zone.hasTransitions())
            return span;
        // The last transition at or before `secs`, and the first after it.
        const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addSecs(1));
        if (previous.atUtc.isValid())
            span.start = std::min(previous.atUtc.toSecsSinceEpoch(), secs);
        const QTimeZone::OffsetData next = m_zone.nextTransition(at);
        if (next.atUtc.isValid())
            span.end = std::max(next.atUtc.toSecsSinceEpoch(), secs + 1);
        return span;
    }

    std::mutex m_mutex;
    // Raised whenever the spans found so far no longer hold (a reload, another zone).
    std::atomic<quint64> m_generation{1};
    bool m_read = false;
    CheckClock::time_point m_checked;
    QByteArray m_id;
    QTimeZone m_zone;
    std::vector<Span> m_spans;
};

Zone &zone()
{
    static Zone s_zone;
    return s_zone;
}

// Qt makes an offset of 0 a UTC date-time, which is not a local one: that offset gets a zone of
// its own instead.
const QTimeZone &zeroOffsetZone()
{
    static const QTimeZone s_zero(0);
    return s_zero;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

int LocalZone::offsetAt(qint64 secsSinceEpoch)
{
    return zone().offsetAt(secsSinceEpoch);
}

// The local date-time of an instant whose offset is known.
static QDateTime withOffset(qint64 msecsSinceEpoch, int offset)
{
    if (offset == 0)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, zeroOffsetZone());
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, offset);
}

QDateTime LocalZone::fromMSecsSinceEpoch(qint64 msecsSinceEpoch)
{
    return withOffset(msecsSinceEpoch, offsetAt(floorDiv(msecsSinceEpoch, 1000)));
}

LocalZone::OffsetSpan LocalZone::spanAt(qint64 secsSinceEpoch)
{
    const Span span = zone().spanOf(secsSinceEpoch);
    return {span.start, span.end, span.offset};
}

QDateTime LocalTimes::fromSecsSinceEpoch(qint64 secsSinceEpoch)
{
    if (secsSinceEpoch < m_span.start || secsSinceEpoch >= m_span.end)
        m_span = LocalZone::spanAt(secsSinceEpoch);
    return withOffset(secsSinceEpoch * 1000, m_span.offset);
}

QDateTime LocalZone::toLocal(const QDateTime &time)
{
    if (!time.isValid())
        return time;
    return fromMSecsSinceEpoch(time.toMSecsSinceEpoch());
}

qint64 LocalZone::localDay(qint64 secsSinceEpoch)
{
    return floorDiv(secsSinceEpoch + offsetAt(secsSinceEpoch), s_secsPerDay);
}

QDate LocalZone::localDate(qint64 secsSinceEpoch)
{
    return QDate(1970, 1, 1).addDays(localDay(secsSinceEpoch));
}

QDate LocalZone::localDate(const QDateTime &time)
{
    return time.isValid() ? localDate(floorDiv(toMSecsSinceEpoch(time), 1000)) : QDate();
}

qint64 LocalZone::toMSecsSinceEpoch(const QDateTime &time)
{
    if (time.timeSpec() != Qt::LocalTime || !time.isValid())
        return time.toMSecsSinceEpoch();
    // The local wall-clock reading as if it were UTC: what the date-time holds, read without a
    // conversion. The instant lies within 14 hours of it, where one offset holds unless the offsets
    // a day before and a day after differ (two changes within two days do not happen).
    constexpr qint64 julianDayOf1970 = 2'440'588;
    const qint64 wall = (time.date().toJulianDay() - julianDayOf1970) * s_secsPerDay * 1000 +
                        time.time().msecsSinceStartOfDay();
    const qint64 wallSecs = floorDiv(wall, 1000);
    // One look-up when the span of the day before reaches the day after, as it mostly does.
    const Span before = zone().spanOf(wallSecs - s_secsPerDay);
    if (wallSecs + s_secsPerDay >= before.end && offsetAt(wallSecs + s_secsPerDay) != before.offset)
        return time.toMSecsSinceEpoch();
    return wall - qint64(before.offset) * 1000;
}

QByteArray LocalZone::id()
{
    return zone().id();
}

void LocalZone::reload()
{
    zone().reload();
}

} // namespace quelmo
