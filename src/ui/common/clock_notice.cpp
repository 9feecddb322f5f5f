/*
 * Words the gap between this machine's clock and the server's, and shows it in a warning toast at
 * most once per process. s_noticed records the showing. It is set only after a toast has actually
 * been displayed, so earlier failed attempts can be retried.
 */
#include "ui/common/clock_notice.h"

#include "ui/common/toasts.h"
#include "base/l10n/app_localizations.h"
#include "platform/clock.h"

#include <cstdlib>

namespace quelmo {
namespace {

bool s_noticed = false;

// "3 days", "2 h 05 min", "12 min": the size of the difference, rounded to the minute (to the day
// from a day on).
QString amountText(const AppLocalizations &loc, qint64 msecs)
{
    // Adding 30 s before dividing rounds to the nearest minute, and llabs drops the sign. So 90
    // 000 ms gives 2 min and 89 999 ms gives 1 min.
    const qint64 minutes = (std::llabs(msecs) + 30'000) / 60'000;
    if (minutes >= 24 * 60) {
        // Adding half a day rounds to the nearest day: 36 h (2160 min) gives (2160+720)/1440 = 2
        // days, while 35 h 59 min gives 1 day.
        const qint64 days = (minutes + 12 * 60) / (24 * 60);
        return days == 1 ? loc.pick(u"1 jour", u"1 day") : loc.pick(u"%1 jours", u"%1 days").arg(days);
    }
    if (minutes >= 60)
        return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 min").arg(minutes);
}

} // namespace

QString clockOffsetText(const AppLocalizations &loc, qint64 offsetMSecs)
{
    const QString amount = amountText(loc, offsetMSecs);
    // A positive offset means the server is ahead, so this clock is behind. A zero or negative
    // offset is worded as ahead.
    if (offsetMSecs > 0)
        return loc.pick(u"L'horloge de cet ordinateur retarde de %1 sur celle du serveur. QUELMO date les "
                        u"modifications à l'heure du serveur ; faites régler l'horloge de cet ordinateur.",
                        u"This computer's clock is %1 behind the server's. QUELMO dates changes by the "
                        u"server's time; have this computer's clock set right.")
            .arg(amount);
    return loc.pick(u"L'horloge de cet ordinateur avance de %1 sur celle du serveur. QUELMO date les "
                    u"modifications à l'heure du serveur ; faites régler l'horloge de cet ordinateur.",
                    u"This computer's clock is %1 ahead of the server's. QUELMO dates changes by the "
                    u"server's time; have this computer's clock set right.")
        .arg(amount);
}

bool noticeClockOffsetOnce()
{
    // While no offset is known yet, the function returns without marking, so a later call can
    // still show the notice.
    if (s_noticed || !sharedClockKnown())
        return false;
    const qint64 offset = sharedClockOffset();
    // An offset of exactly the threshold (5 min) is not reported; only one strictly past it is.
    if (std::llabs(offset) <= clockNoticeThresholdMSecs)
        return false;
    if (!displayToast(clockOffsetText(AppLocalizations::of(), offset), ToastKind::warning))
        return false; // no window to show it in yet: the next call tries again
    s_noticed = true;
    return true;
}

void resetClockNoticeForTesting()
{
    s_noticed = false;
}

} // namespace quelmo
