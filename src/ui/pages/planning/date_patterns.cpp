/*
 * Formats a date or date-time by choosing a Qt format string for the pattern and the language. It
 * then formats through the localisations' locale, so month and weekday names come out in French or
 * English.
 */
#include "ui/pages/planning/date_patterns.h"

#include "base/l10n/app_localizations.h"

#include <QLocale>

namespace quelmo {

QString formatDate(const QDateTime &date, DatePattern pattern, const AppLocalizations &loc)
{
    // An invalid date returns empty text before any format is chosen.
    if (!date.isValid())
        return {};
    const bool french = loc.isFrench();
    QString format;
    switch (pattern) {
    case DatePattern::longDate:
        // French puts the day first. English uses month, day, then year with a comma.
        format = french ? QStringLiteral("d MMMM yyyy") : QStringLiteral("MMMM d, yyyy");
        break;
    case DatePattern::longWeekdayDate:
        format = french ? QStringLiteral("dddd d MMMM yyyy") : QStringLiteral("dddd, MMMM d, yyyy");
        break;
    case DatePattern::shortDate:
        format = french ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("M/d/yyyy");
        break;
    case DatePattern::dayMonth:
        format = french ? QStringLiteral("dd/MM") : QStringLiteral("M/d");
        break;
    case DatePattern::time:
        // These last three patterns share one format string in both languages; only the locale's
        // names for months and weekdays differ.
        format = QStringLiteral("HH:mm");
        break;
    case DatePattern::monthTitle:
        format = QStringLiteral("MMMM yyyy");
        break;
    case DatePattern::shortWeekday:
        format = QStringLiteral("ddd");
        break;
    }
    // The format string's letters are turned into text by QLocale, so MMMM gives the locale's full
    // month name.
    return loc.locale().toString(date, format);
}

QString formatDate(const QDate &date, DatePattern pattern, const AppLocalizations &loc)
{
    if (!date.isValid())
        return {};
    // A date-time in UTC is written as it stands: no zone is asked for the start of the day.
    return formatDate(QDateTime(date, QTime(0, 0), Qt::UTC), pattern, loc);
}

} // namespace quelmo
