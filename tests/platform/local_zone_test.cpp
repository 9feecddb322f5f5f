#include "platform/local_zone.h"

#include "support/scoped_time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace quelmo;

namespace {

qint64 utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// The kept zone gives what the system's local time gives, across daylight-saving changes both
// ways, at whole and half offsets, with an offset of 0, before 1970 and after 2038; so does one
// converter of many instants, which asks the zone once per stretch of one offset.
TEST(LocalZone, convertsAsTheSystemsLocalTimeDoesInEveryKindOfZone)
{
    const struct
    {
        const char *zone;
        std::vector<qint64> instants;
    } cases[] = {
        {"UTC", {utc(2026, 7, 1, 9), 0, utc(1950, 3, 1, 12), utc(2045, 12, 31, 23, 59)}},
        {"WAT-1", {utc(2026, 6, 30, 23, 30), utc(2026, 7, 1, 0)}},
        {"Europe/Paris",
         // Either side of the changes of 29 March and 25 October 2026 (01:00 UTC), and far ahead.
         {utc(2026, 3, 29, 0, 59), utc(2026, 3, 29, 1), utc(2026, 10, 25, 0, 59), utc(2026, 10, 25, 1),
          utc(2045, 7, 14, 12), utc(2045, 1, 14, 12)}},
        {"Asia/Kolkata", {utc(2026, 1, 1, 18, 29), utc(2026, 1, 1, 18, 30)}},
        {"America/Sao_Paulo", {utc(2026, 5, 1, 2, 59), utc(2026, 5, 1, 3)}},
    };
    for (const auto &c : cases) {
        const test::ScopedTimeZone zone(c.zone);
        LocalTimes times;
        for (const qint64 secs : c.instants) {
            SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(secs));
            const QDateTime system = QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime);
            const QDateTime kept = LocalZone::fromSecsSinceEpoch(secs);
            EXPECT_EQ(kept.toSecsSinceEpoch(), secs);
            EXPECT_EQ(kept.date(), system.date());
            EXPECT_EQ(kept.time(), system.time());
            EXPECT_EQ(LocalZone::offsetAt(secs), system.offsetFromUtc());
            EXPECT_EQ(LocalZone::localDate(secs), system.date());
            EXPECT_EQ(LocalZone::localDay(secs), QDate(1970, 1, 1).daysTo(system.date()));
            // A date-time's local date, at the instant and a millisecond before it.
            for (const qint64 msecs : {secs * 1000, secs * 1000 - 1})
                EXPECT_EQ(LocalZone::localDate(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)),
                          QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date());
            EXPECT_EQ(LocalZone::localDate(system), system.date());
            EXPECT_NE(kept.timeSpec(), Qt::UTC) << "a local date-time, even at an offset of 0";
            EXPECT_EQ(LocalZone::toLocal(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC)), kept);
            const QDateTime batch = times.fromSecsSinceEpoch(secs);
            EXPECT_EQ(batch, kept);
            EXPECT_EQ(batch.offsetFromUtc(), system.offsetFromUtc());
            EXPECT_EQ(batch.timeSpec(), kept.timeSpec());
        }
    }
    EXPECT_FALSE(LocalZone::toLocal(QDateTime()).isValid());
    EXPECT_FALSE(LocalZone::localDate(QDateTime()).isValid());
}

// Read once: a change of the system's zone shows after reload() (or, in the application, at the
// next check, a minute later at most), not at every conversion.
TEST(LocalZone, keepsTheZoneItReadUntilItReadsItAgain)
{
    const qint64 noon = utc(2026, 7, 1, 12);
    const test::ScopedTimeZone paris("Europe/Paris");
    EXPECT_EQ(LocalZone::fromSecsSinceEpoch(noon).time(), QTime(14, 0));
    qputenv("TZ", "WAT-1");
    tzset();
    EXPECT_EQ(LocalZone::fromSecsSinceEpoch(noon).time(), QTime(14, 0)) << "still the zone read";
    LocalZone::reload();
    EXPECT_EQ(LocalZone::fromSecsSinceEpoch(noon).time(), QTime(13, 0));
}

// A reload reaches a thread that has converted already (each thread keeps the span it found last).
TEST(LocalZone, aReloadReachesAThreadThatConvertedBefore)
{
    const qint64 noon = utc(2026, 7, 1, 12);
    const test::ScopedTimeZone paris("Europe/Paris");
    std::promise<void> converted, reloaded;
    QTime before, after;
    std::thread other([&] {
        before = LocalZone::fromSecsSinceEpoch(noon).time();
        converted.set_value();
        reloaded.get_future().wait();
        after = LocalZone::fromSecsSinceEpoch(noon).time();
    });
    converted.get_future().wait();
    qputenv("TZ", "WAT-1");
    tzset();
    LocalZone::reload();
    reloaded.set_value();
    other.join();
    EXPECT_EQ(before, QTime(14, 0));
    EXPECT_EQ(after, QTime(13, 0));
}

// The instant of a local date-time read through the kept zone is Qt's own, on ordinary days,
// beside and inside the spring gap and the autumn overlap, at a half offset and far from 1970;
// date-times of other kinds and invalid ones give what Qt gives.
TEST(LocalZone, givesTheInstantOfALocalDateTimeAsQtDoes)
{
    const auto local = [](int year, int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, 7, 250), Qt::LocalTime);
    };
    const struct
    {
        const char *zone;
        std::vector<QDateTime> times;
    } cases[] = {
        {"UTC", {local(2026, 7, 1, 9), local(1950, 3, 1, 12)}},
        {"Europe/Paris",
         {local(2026, 6, 15, 0), local(2026, 12, 31, 23, 59), local(2026, 3, 28, 2, 30),
          local(2026, 3, 29, 1, 59), local(2026, 3, 29, 2, 30), local(2026, 3, 29, 3, 0),
          local(2026, 10, 25, 2, 30), local(2026, 10, 25, 3, 30), local(2026, 10, 26, 2, 30),
          local(1901, 1, 1, 12), local(2100, 8, 1, 12)}},
        {"Asia/Kolkata", {local(2026, 1, 1, 23, 59), local(2026, 1, 2, 0)}},
        {"America/Sao_Paulo", {local(2026, 5, 1, 0), local(1990, 10, 21, 0, 30)}},
    };
    for (const auto &c : cases) {
        const test::ScopedTimeZone zone(c.zone);
        for (const QDateTime &time : c.times) {
            SCOPED_TRACE(std::string(c.zone) + " " + time.toString(Qt::ISODateWithMs).toStdString());
            EXPECT_EQ(LocalZone::toMSecsSinceEpoch(time), time.toMSecsSinceEpoch());
            const QDateTime utc = time.toUTC();
            EXPECT_EQ(LocalZone::toMSecsSinceEpoch(utc), time.toMSecsSinceEpoch());
            EXPECT_EQ(LocalZone::toMSecsSinceEpoch(LocalZone::toLocal(time)), time.toMSecsSinceEpoch());
        }
    }
    EXPECT_EQ(LocalZone::toMSecsSinceEpoch(QDateTime()), QDateTime().toMSecsSinceEpoch());
}
