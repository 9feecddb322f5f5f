/*
 * Formats money, plain decimals, two-digit numbers and localized dates, and builds calendar ranges
 * and their labels. Every notion of "now" comes from currentDateTime(), and local conversions go
 * through LocalZone, so date results follow those two. getWeeks and getMonths take their dates
 * from getCurrentWeek and getCurrentMonth. Period is hashed by instant, so equal periods hash
 * alike. generateUuid draws new ids from the system random source.
 */
#include "base/helpers.h"

#include "base/l10n/app_localizations.h"
#include "platform/clock.h"
#include "platform/local_zone.h"

#include <QHashFunctions>
#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <cmath>

namespace quelmo {
namespace {

constexpr qint64 msecsPerDay = 24LL * 60 * 60 * 1000;

QDateTime atTime(QDate date, int hour, int minute, int second)
{
    return QDateTime(date, QTime(hour, minute, second));
}

size_t hashOf(const std::optional<QDateTime> &time, size_t seed) noexcept
{
    // By instant, as QDateTime compares, without asking the system's zone for each local one.
    return time ? ::qHash(LocalZone::toMSecsSinceEpoch(*time), seed) : ::qHash(-1, seed);
}

} // namespace

std::optional<QString> formatPrice(std::optional<double> amount)
{
    if (!amount)
        return std::nullopt;
    // Rounds to two places, then the loop drops zeros only back to the point: "1500.00" becomes
    // "1500." then "1500", and "12.50" becomes "12.5".
    QString text = QString::number(*amount, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A small negative amount rounds to "-0.00"; it is written 0.
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

QString fcfaText(std::optional<double> amount)
{
    return formatPrice(amount).value_or(QStringLiteral("0")) + QStringLiteral(" FCFA");
}

QString formatDecimal(double value, int minFractionDigits)
{
    if (!std::isfinite(value))
        return QString();
    // 'f' with the shortest precision: the round-trip digits, written out without an exponent.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Negative zero prints as "-0" in shortest form; it is written "0" like any other zero.
    if (text == u"-0")
        text = QStringLiteral("0");
    if (minFractionDigits > 0) {
        qsizetype point = text.indexOf(u'.');
        // With no point yet, one is appended, so 100000 with one minimum digit becomes "100000."
        // and then "100000.0".
        if (point < 0) {
            text += u'.';
            point = text.size() - 1;
        }
        const qsizetype digits = text.size() - point - 1;
        if (digits < minFractionDigits)
            text += QString(minFractionDigits - digits, u'0');
    }
    return text;
}

QString formatDecimal(const std::optional<double> &value, int minFractionDigits)
{
    return value ? formatDecimal(*value, minFractionDigits) : QString();
}

QString formatNumber(const QString &value)
{
    return value.rightJustified(2, u'0');
}

QString formatDateTime(const std::optional<QDateTime> &date, bool force, QStringView format)
{
    if (!date || !date->isValid())
        return QString();
    const QDateTime local = LocalZone::toLocal(*date);
    // The date is compared in local time against now's date; for a date from today, only its time
    // is shown.
    if (!force && isSameDay(local, currentDateTime()))
        format = u"HH:mm";
    return AppLocalizations::of().locale().toString(local, format);
}

bool isSameDay(const std::optional<QDateTime> &a, const QDateTime &b)
{
    if (!a)
        return false;
    return a->date() == b.date();
}

int daysBetween(const QDateTime &a, const QDateTime &b)
{
    // Integer division truncates toward zero, as wanted; the time zone does not change a duration.
    return static_cast<int>(a.msecsTo(b) / msecsPerDay);
}

QDateTime today(int hour)
{
    const QDate date = currentDateTime().date();
    // This is floor division by 24, negative hours included: 30 gives tomorrow at 06:00, -1 gives
    // yesterday at 23:00, and -24 gives yesterday at 00:00.
    const int dayShift = hour >= 0 ? hour / 24 : -((23 - hour) / 24);
    return atTime(date.addDays(dayShift), hour - dayShift * 24, 0, 0);
}

QDateTime getEndDay(const QDateTime &date)
{
    // The date is converted to local time first, so an instant given in another zone ends on its
    // local day.
    return atTime(LocalZone::toLocal(date).date(), 23, 59, 59);
}

size_t qHash(const Period &period, size_t seed) noexcept
{
    // The from instant seeds the hash of to, so swapping the two usually changes the hash; an
    // absent end hashes as -1.
    return hashOf(period.to, hashOf(period.from, seed));
}

Period getCurrentWeek()
{
    const QDate now = currentDateTime().date();
    const int weekday = now.dayOfWeek(); // 1 Monday .. 7 Sunday
    // On a Wednesday (3), from is two days back and to is four days ahead.
    return Period{.from = atTime(now.addDays(1 - weekday), 0, 0, 0),
                  .to = atTime(now.addDays(7 - weekday), 23, 59, 59)};
}

Period getCurrentMonth()
{
    const int year = currentDateTime().date().year();
    return Period{.from = atTime(QDate(year, 1, 1), 0, 0, 0), .to = atTime(QDate(year, 12, 31), 23, 59, 59)};
}

QStringList getWeeks(const AppLocalizations &loc)
{
    // getCurrentWeek always sets from.
    const QDate monday = getCurrentWeek().from->date();
    const QLocale locale = loc.locale();
    QStringList labels;
    labels.reserve(7);
    for (int i = 0; i < 7; ++i)
        labels.append(locale.toString(monday.addDays(i), u"ddd d"));
    return labels;
}

QStringList getMonths(const AppLocalizations &loc)
{
    const int year = getCurrentMonth().from->date().year();
    const QLocale locale = loc.locale();
    QStringList labels;
    labels.reserve(12);
    for (int month = 1; month <= 12; ++month)
        labels.append(locale.toString(QDate(year, month, 1), u"MMM"));
    return labels;
}

QString generateUuid()
{
    std::array<quint32, 4> words{};
    // Four 32-bit random words fill the 16 bytes; the two masks below then force the version and
    // variant bits, leaving 122 random bits.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80); // variant 10
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace quelmo
