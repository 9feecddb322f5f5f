#pragma once

#include <QDateTime>

namespace quelmo {

// The local time zone of the machine, read once from the system and kept: stored instants become
// local date-times here without asking the system for each one (Qt's own local time asks the C
// library, which checks the zone file on every conversion). The zone is read again when it may
// have changed: at most once a minute, at the next conversion, or at once after reload().
// Safe to use from any thread.
//
// The date-times made here carry the zone's offset at their instant: date(), time() and text
// are local, the instant is exact, and comparing or storing them costs nothing more. They are
// never Qt::UTC (not even where the offset is 0), so they stay local date-times for those who
// tell local and UTC times apart.
class LocalZone final
{
public:
    LocalZone() = delete;

    // The zone's offset from UTC at that instant, in seconds (east positive).
    static int offsetAt(qint64 secsSinceEpoch);

    // The local date-time of that instant.
    static QDateTime fromMSecsSinceEpoch(qint64 msecsSinceEpoch);
    static QDateTime fromSecsSinceEpoch(qint64 secsSinceEpoch)
    {
        return fromMSecsSinceEpoch(secsSinceEpoch * 1000);
    }
    // The same instant as a local date-time; an invalid date-time stays invalid.
    static QDateTime toLocal(const QDateTime &time);
    // The local calendar date of that instant.
    static QDate localDate(qint64 secsSinceEpoch);
    // The local calendar date of a date-time's instant, as toLocal(time).date() gives it, without
    // making the local date-time; an invalid date-time gives an invalid date.
    static QDate localDate(const QDateTime &time);
    // The local calendar date of that instant as days since 1970-01-01.
    static qint64 localDay(qint64 secsSinceEpoch);

    // The instant of a date-time in milliseconds since 1970 UTC, as toMSecsSinceEpoch() gives it.
    // A local one (Qt::LocalTime) goes through the kept zone, without asking the system, unless
    // the zone's offset changes within a day of it (then Qt converts it); the others cost nothing.
    // What hashes a date-time by its instant.
    static qint64 toMSecsSinceEpoch(const QDateTime &time);

    // The system's name of the zone in use (an IANA id such as "Africa/Douala"), read again as the
    // conversions read it: what a value keyed by local days records to know which zone keyed it.
    static QByteArray id();

    // Drops what was read: the next conversion reads the system's zone again (the system said it
    // changed; tests that set TZ).
    static void reload();

    // The stretch [start, end) of seconds since 1970 around an instant over which the zone keeps
    // the offset it has there.
    struct OffsetSpan
    {
        qint64 start;
        qint64 end;
        int offset;
    };
    static OffsetSpan spanAt(qint64 secsSinceEpoch);
};

// Turns many stored instants into local date-times as LocalZone does, asking the zone once per
// stretch of one offset rather than once per instant: a month of stays asks it once or twice.
// Short-lived (one read of rows), used on one thread.
class LocalTimes final
{
public:
    QDateTime fromSecsSinceEpoch(qint64 secsSinceEpoch);

private:
    LocalZone::OffsetSpan m_span{0, 0, 0};
};

} // namespace quelmo
