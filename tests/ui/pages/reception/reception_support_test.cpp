#include "ui/pages/reception/reception_support.h"
#include "base/l10n/app_localizations.h"
#include "support/scoped_time_zone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace quelmo::test {
namespace {

// The lists write stored dates in the zone the application keeps, read once, not by asking the
// system for each row: a zone the system changed meanwhile is taken up at the next reading.
TEST(ReceptionDateTexts, followTheKeptZoneNotTheSystemForEachDate)
{
    const AppLocalizations &english = lookupAppLocalizations(QStringLiteral("en"));
    const ScopedTimeZone kept("QLM-3");
    const QDateTime stored =
        QDateTime::fromSecsSinceEpoch(1783328400, QTimeZone::utc()); // 2026-07-06 09:00 UTC
    EXPECT_EQ(shortDateTimeText(stored, english), QStringLiteral("7/6/2026 12:00"));

    qputenv("TZ", "QLM+5");
    tzset();
    EXPECT_EQ(shortDateTimeText(stored, english), QStringLiteral("7/6/2026 12:00"));
    EXPECT_EQ(longDateTimeText(stored, english), QStringLiteral("Jul 6, 2026 12:00"));
}

} // namespace
} // namespace quelmo::test
