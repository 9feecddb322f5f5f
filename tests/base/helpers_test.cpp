/*
 * Checks the formatting and calendar helpers: prices, plain decimals, two-character numbers, dates
 * shown relative to today, day counts, the current week and year, their labels, Period equality
 * and hashing, and random identifiers. Time-dependent helpers read a ManualClock installed through
 * ScopedClockOverride, so "now" is fixed for each test. The process time zone is forced to one
 * hour ahead of UTC at load time, so that a UTC instant and its local reading fall on different
 * days near midnight and the conversion shows in the results.
 */
#include "base/helpers.h"

#include "base/l10n/app_localizations.h"
#include "platform/clock.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <unordered_set>

using namespace quelmo;

namespace {

// Local time one hour ahead of UTC all year, so that conversions from UTC show.
const bool s_timeZoneSet = [] {
    // Set at static initialization, before any test runs, so every QDateTime built in local time
    // uses this zone.
    qputenv("TZ", "WAT-1");
    // tzset makes the C library read TZ again; setting the variable alone does not change
    // conversions already set up.
    tzset();
    return true;
}();

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    // Built in local time, the spec the helpers are expected to compare against.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

} // namespace

TEST(FormatPrice, writesTwoDecimalsWithoutTrailingZeros)
{
    const struct
    {
        std::optional<double> amount;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {1500, QStringLiteral("1500")},
        {12.5, QStringLiteral("12.5")},
        {12.05, QStringLiteral("12.05")},
        {0, QStringLiteral("0")},
        {-5, QStringLiteral("-5")},
        {10, QStringLiteral("10")},
        {0.5, QStringLiteral("0.5")},
        {1234.567, QStringLiteral("1234.57")},
        {1000000, QStringLiteral("1000000")},
        {-0.001, QStringLiteral("0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatPrice(c.amount), c.expected) << (c.amount ? *c.amount : -1);
}

// minFraction is the least number of decimals written, e.g. 100000 with 1 gives "100000.0"; 1e21
// and 1e-7 come out in full digits, -0.0 loses its sign, and infinity or NaN give an empty string.
TEST(FormatDecimal, writesPlainDecimalsWithoutAnExponent)
{
    const struct
    {
        double value;
        int minFraction;
        const char *expected;
    } cases[] = {
        {100000, 0, "100000"},
        {100000, 1, "100000.0"},
        {1e21, 0, "1000000000000000000000"},
        {12.5, 1, "12.5"},
        {0.1, 0, "0.1"},
        {1e-7, 0, "0.0000001"},
        {1234567.25, 3, "1234567.250"},
        {-0.0, 1, "0.0"},
        {-2500, 0, "-2500"},
        {std::numeric_limits<double>::infinity(), 1, ""},
        {std::numeric_limits<double>::quiet_NaN(), 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDecimal(c.value, c.minFraction), QString::fromLatin1(c.expected)) << c.expected;
    EXPECT_EQ(formatDecimal(std::optional<double>(), 1), QString());
    EXPECT_EQ(formatDecimal(std::optional<double>(25000.0), 1), QStringLiteral("25000.0"));
}

// Short values are padded on the left with zeros to two characters ("" gives "00"); longer ones
// are left as they are.
TEST(FormatNumber, padsToTwoCharacters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"5", "05"}, {"", "00"}, {"12", "12"}, {"1500", "1500"}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(formatNumber(QString::fromLatin1(value)), QString::fromLatin1(expected)) << value;
}

// The clock stands at 00:30 on the 10th, so "today" is the 10th; a time on that day shows only
// HH:mm unless force is set, and other days use the given format.
TEST(FormatDateTime, showsOnlyTheTimeForTodayUnlessForced)
{
    // Reading the flag ties this test to the time zone set above.
    ASSERT_TRUE(s_timeZoneSet);
    ManualClock clock(local(2026, 6, 10, 0, 30));
    ScopedClockOverride override(clock);
    const QDateTime thisMorning = local(2026, 6, 10, 9, 5);
    const QDateTime yesterday = local(2026, 6, 9, 9, 5);
    // 23:40 UTC on the 9th is 00:40 local time on the 10th: today once converted.
    const QDateTime utcToday(QDate(2026, 6, 9), QTime(23, 40), Qt::UTC);

    const struct
    {
        std::optional<QDateTime> date;
        bool force;
        QString format;
        QString expected;
    } cases[] = {
        {thisMorning, false, QStringLiteral("dd MMM yyyy"), QStringLiteral("09:05")},
        {thisMorning, true, QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("10/06/2026 09:05")},
        {yesterday, false, QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("09/06/2026 09:05")},
        {yesterday, false, QStringLiteral("dddd d MMMM"), QStringLiteral("Tuesday 9 June")},
        {utcToday, false, QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("00:40")},
        {utcToday, true, QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("10/06/2026 00:40")},
        {std::nullopt, true, QStringLiteral("dd/MM/yyyy HH:mm"), QString()},
        {QDateTime(), false, QStringLiteral("dd/MM/yyyy HH:mm"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(c.date, c.force, c.format), c.expected) << c.format.toStdString();
    // The defaults are no forcing and the dd/MM/yyyy HH:mm form.
    EXPECT_EQ(formatDateTime(yesterday), QStringLiteral("09/06/2026 09:05"));
}

// Day and month names come from the current AppLocalizations, while the numeric default format
// does not change with language.
TEST(FormatDateTime, namesComeOutInTheInterfaceLanguage)
{
    AppLocalizations::setCurrent(lookupAppLocalizations(QStringLiteral("fr")));
    EXPECT_EQ(formatDateTime(local(2020, 1, 6, 8), true, u"dddd d MMMM"), QStringLiteral("lundi 6 janvier"));
    EXPECT_EQ(formatDateTime(local(2020, 1, 6, 8), true), QStringLiteral("06/01/2020 08:00"));
    // Put back to English so later tests in the same run see English names.
    AppLocalizations::setCurrent(lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_EQ(formatDateTime(local(2020, 1, 6, 8), true, u"dddd d MMMM"), QStringLiteral("Monday 6 January"));
}

// An empty date never matches; only year, month and day count, so the same date a year apart is
// not the same day.
TEST(IsSameDay, comparesTheCalendarDayOnly)
{
    EXPECT_FALSE(isSameDay(std::nullopt, local(2026, 6, 10)));
    EXPECT_TRUE(isSameDay(local(2026, 6, 10, 0, 0), local(2026, 6, 10, 23, 59)));
    EXPECT_FALSE(isSameDay(local(2026, 6, 10, 23, 59), local(2026, 6, 11, 0, 0)));
    EXPECT_FALSE(isSameDay(local(2025, 6, 10), local(2026, 6, 10)));
}

// The elapsed time is turned into whole days and cut toward zero: from 12:00 on the 10th to 11:00
// on the 12th is 47 hours, so 1, and 23 hours across midnight is 0.
TEST(DaysBetween, truncatesTheElapsedDaysTowardZero)
{
    const struct
    {
        QDateTime a;
        QDateTime b;
        int expected;
    } cases[] = {
        {local(2026, 6, 10, 12), local(2026, 6, 12, 11), 1},
        {local(2026, 6, 12, 12), local(2026, 6, 10, 12), -2},
        {local(2026, 6, 10, 12), local(2026, 6, 11, 11), 0}, // 23 hours across midnight
        {local(2026, 6, 11, 11), local(2026, 6, 10, 12), 0},
        {local(2026, 6, 10, 12), local(2026, 6, 12, 12), 2},
        {local(2026, 6, 10, 12), local(2026, 6, 10, 12), 0},
        {local(2026, 6, 10, 12), QDateTime(QDate(2026, 6, 12), QTime(11, 0), Qt::UTC), 2},
    };
    // The last case mixes zones: 11:00 UTC on the 12th is 12:00 local, exactly 48 hours after the
    // start, so 2.
    for (const auto &c : cases)
        EXPECT_EQ(daysBetween(c.a, c.b), c.expected)
            << c.a.toString().toStdString() << " -> " << c.b.toString().toStdString();
}

// today(h) is the clock's date at hour h with minutes, seconds and milliseconds cleared; 24 rolls
// over to midnight of the next day and -1 back to 23:00 of the day before; the default hour is 12.
TEST(Today, isTheCurrentDayAtTheGivenHour)
{
    ManualClock clock(local(2026, 6, 10, 15, 42, 10, 123));
    ScopedClockOverride override(clock);
    EXPECT_EQ(today(), local(2026, 6, 10, 12));
    EXPECT_EQ(today(0), local(2026, 6, 10, 0));
    EXPECT_EQ(today(23), local(2026, 6, 10, 23));
    EXPECT_EQ(today(24), local(2026, 6, 11, 0));
    EXPECT_EQ(today(-1), local(2026, 6, 9, 23));
    // getEndDay gives 23:59:59 of the same local day with zero milliseconds, whatever the input's
    // milliseconds were.
    EXPECT_EQ(getEndDay(local(2026, 6, 10, 8, 1, 2, 3)), local(2026, 6, 10, 23, 59, 59));
    // A UTC time late on the 9th is already the 10th in local time.
    EXPECT_EQ(getEndDay(QDateTime(QDate(2026, 6, 9), QTime(23, 30), Qt::UTC)),
              local(2026, 6, 10, 23, 59, 59));
}

// The week runs from Monday 00:00 to Sunday 23:59:59 around the clock's date, e.g. Thursday 1
// January 2026 gives Monday 29 December 2025 to Sunday 4 January; the "month" period spans the
// whole calendar year of the clock.
TEST(CurrentPeriods, weekRunsMondayToSundayAndMonthCoversTheYear)
{
    const struct
    {
        QDateTime now;
        QDateTime monday;
        QDateTime sunday;
    } cases[] = {
        {local(2026, 6, 14, 18), local(2026, 6, 8), local(2026, 6, 14, 23, 59, 59)}, // a Sunday
        {local(2026, 7, 2, 9), local(2026, 6, 29), local(2026, 7, 5, 23, 59, 59)},   // Thursday the 2nd
        {local(2026, 1, 1, 9), local(2025, 12, 29), local(2026, 1, 4, 23, 59, 59)},  // across the year
        {local(2026, 6, 8, 0), local(2026, 6, 8), local(2026, 6, 14, 23, 59, 59)},   // Monday midnight
        {local(2026, 12, 31, 23), local(2026, 12, 28), local(2027, 1, 3, 23, 59, 59)},
    };
    for (const auto &c : cases) {
        ManualClock clock(c.now);
        ScopedClockOverride override(clock);
        EXPECT_EQ(getCurrentWeek(), (Period{c.monday, c.sunday})) << c.now.toString().toStdString();
        EXPECT_EQ(getCurrentMonth(),
                  (Period{local(c.now.date().year(), 1, 1), local(c.now.date().year(), 12, 31, 23, 59, 59)}));
    }
}

// getWeeks lists the seven days of the current week as short name plus day number, and getMonths
// the twelve short month names, both in the language passed in.
TEST(CurrentPeriods, labelsFollowTheInterfaceLanguage)
{
    ManualClock clock(local(2026, 6, 14, 18));
    ScopedClockOverride override(clock);
    const AppLocalizations &en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &fr = lookupAppLocalizations(QStringLiteral("fr"));

    const QStringList weeksEn = getWeeks(en);
    const QStringList weeksFr = getWeeks(fr);
    ASSERT_EQ(weeksEn.size(), 7);
    ASSERT_EQ(weeksFr.size(), 7);
    EXPECT_EQ(weeksEn.first(), QStringLiteral("Mon 8"));
    EXPECT_EQ(weeksEn.last(), QStringLiteral("Sun 14"));
    EXPECT_EQ(weeksFr.first(), QStringLiteral("lun. 8"));
    EXPECT_EQ(weeksFr.last(), QStringLiteral("dim. 14"));

    const QStringList monthsEn = getMonths(en);
    const QStringList monthsFr = getMonths(fr);
    ASSERT_EQ(monthsEn.size(), 12);
    ASSERT_EQ(monthsFr.size(), 12);
    EXPECT_EQ(monthsEn.first(), QStringLiteral("Jan"));
    EXPECT_EQ(monthsEn.last(), QStringLiteral("Dec"));
    EXPECT_EQ(monthsFr.first(), QStringLiteral("janv."));
    // Index 7 counting from zero is the eighth month.
    EXPECT_EQ(monthsFr.at(7), QStringLiteral("août"));
}

// Periods compare by instant, so the same bounds in UTC and in local time are equal and must hash
// alike, while an open end differs from a set one.
TEST(Period, equalPeriodsShareOneHash)
{
    const Period week{local(2026, 6, 8), local(2026, 6, 14, 23, 59, 59)};
    const Period sameInstants{local(2026, 6, 8).toUTC(), local(2026, 6, 14, 23, 59, 59).toUTC()};
    const Period openEnded{local(2026, 6, 8), std::nullopt};
    EXPECT_EQ(week, sameInstants);
    EXPECT_NE(week, openEnded);
    EXPECT_NE(openEnded, (Period{std::nullopt, local(2026, 6, 8)}));

    // week and sameInstants collapse into one key; openEnded and the empty Period stay apart,
    // which makes 3.
    std::unordered_set<Period> keys{week, sameInstants, openEnded, Period{}};
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(QSet<Period>({week, sameInstants, openEnded}).size(), 2);
}

// Two hundred calls must give two hundred distinct lower-case strings of the version-4 form, with
// 4 as the version digit and 8, 9, a or b as the variant digit.
TEST(GenerateUuid, isARandomVersion4UuidInLowerCase)
{
    static const QRegularExpression layout(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString uuid = generateUuid();
        ASSERT_EQ(uuid.size(), 36);
        EXPECT_TRUE(layout.match(uuid).hasMatch()) << uuid.toStdString();
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200);
}
