#pragma once

// Dates written the way the screens show them, in the French or English localisations: the
// locale's long date ("December 16, 2026" / "16 décembre 2026"), the same with the weekday, the
// short numeric date, day and month, the 24-hour time, and the month title of a calendar.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quelmo {

class AppLocalizations;

enum class DatePattern {
    longDate,        // December 16, 2026 / 16 décembre 2026
    longWeekdayDate, // Wednesday, December 16, 2026 / mercredi 16 décembre 2026
    shortDate,       // 12/16/2026 / 16/12/2026
    dayMonth,        // 12/16 / 16/12
    time,            // 14:05
    monthTitle,      // December 2026 / décembre 2026
    shortWeekday,    // Wed / mer.
};

// The date in the pattern, in the localisations' language; the empty text for an invalid date.
QString formatDate(const QDateTime &date, DatePattern pattern, const AppLocalizations &loc);
// The calendar day in the pattern (its time, where the pattern has one, is midnight), without
// finding the local time of the day's start: what a calendar's day labels write, day after day.
QString formatDate(const QDate &date, DatePattern pattern, const AppLocalizations &loc);

} // namespace quelmo
