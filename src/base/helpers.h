#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>

namespace quelmo {

class AppLocalizations;

// Formatting and calendar helpers. All dates are local wall-clock date-times unless said otherwise;
// "now" is quelmo::currentDateTime(), so tests can fix it. None of these fails on ordinary input.

inline constexpr QStringView defaultDateTimeFormat = u"dd/MM/yyyy HH:mm";

// Two fraction digits, then trailing zeros and a trailing point dropped: 1500, 12.5, 12.05, 0, -5.
// Point as decimal separator, no grouping, no currency (callers append " FCFA"). Null gives null.
std::optional<QString> formatPrice(std::optional<double> amount);
// An amount of money as every screen, list and message writes it: formatPrice and the currency,
// "26000 FCFA", "12.5 FCFA"; nothing gives "0 FCFA".
QString fcfaText(std::optional<double> amount);

// A number in plain decimal notation, never in exponent form: the fewest digits that read back as
// the same number, with at least `minFractionDigits` after the point. 100000 gives "100000" (with
// 1: "100000.0"), 12.5 gives "12.5", 1e-7 gives "0.0000001". Point as decimal separator, no
// grouping; an infinite or undefined number gives "". Every number the screens, forms and records
// write as text goes through here or through formatPrice.
QString formatDecimal(double value, int minFractionDigits = 0);
// The same for an optional number: nothing gives "".
QString formatDecimal(const std::optional<double> &value, int minFractionDigits = 0);

// Pads with "0" on the left to at least two characters: "5" gives "05", "" gives "00".
QString formatNumber(const QString &value);

// The date in local time with the given Qt pattern, day and month names in the interface language
// (AppLocalizations::of()).
// A date of today shows only "HH:mm" unless `force` is set. A null or invalid date gives "".
QString formatDateTime(const std::optional<QDateTime> &date, bool force = false,
                       QStringView format = defaultDateTimeFormat);

// Same year, month and day, taken as given (no time-zone conversion); false when `a` is null.
bool isSameDay(const std::optional<QDateTime> &a, const QDateTime &b);

// Whole days from a to b: the elapsed time divided by 24 hours, truncated toward zero
// (10 June 12:00 to 12 June 11:00 gives 1; a 23-hour span gives 0; negative when b is before a).
int daysBetween(const QDateTime &a, const QDateTime &b);

// Today at hour:00:00.000 local time (noon by default; 0 gives the start of today). Hours outside
// 0..23 move to the neighbouring days (24 is tomorrow at 00:00).
QDateTime today(int hour = 12);

// The local day of `date` at 23:59:59.000: the inclusive end of that day.
QDateTime getEndDay(const QDateTime &date);

// Two date-times; either may be absent where the user of the period allows it. Compared and hashed
// by value (by instant), so it can key a provider family.
struct Period
{
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;

    friend bool operator==(const Period &, const Period &) = default;
};
size_t qHash(const Period &period, size_t seed = 0) noexcept;

// Monday 00:00:00 to Sunday 23:59:59 of the current week.
Period getCurrentWeek();
// 1 January 00:00:00 to 31 December 23:59:59 of the current year (the whole year, by design: the
// dashboard's "Month" view shows its twelve months).
Period getCurrentMonth();

// The seven days of the current week, "ddd d" in the interface language: "Mon 8" / "lun. 8".
QStringList getWeeks(const AppLocalizations &loc);
// The twelve months of the current year, abbreviated in the interface language: "Jan" / "janv.".
QStringList getMonths(const AppLocalizations &loc);

// A new random version-4 UUID from the system's secure random source, as 36 lower-case characters
// in the groups 8-4-4-4-12. The id of every new row.
QString generateUuid();

} // namespace quelmo

template<>
struct std::hash<quelmo::Period>
{
    size_t operator()(const quelmo::Period &period) const noexcept { return quelmo::qHash(period); }
};
