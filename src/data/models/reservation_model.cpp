/*
 * Computes a reservation's stay, money totals and date labels, and converts reservations, their
 * extras and their list filters. The totals build on each other: getNights feeds totalHT, the
 * discount gives totalTTC, the extras give totalDue, and payments are subtracted to give
 * balanceDue. Date labels come from a per-thread cache keyed by local day. ReservationFilter
 * compares and hashes its two times by instant and by whether they are UTC, so equal filters hash
 * equally.
 */
#include "data/models/reservation_model.h"

#include "data/database/tables/client_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"
#include "base/l10n/app_localizations.h"
#include "platform/local_zone.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quelmo {
namespace {

// The skeleton "MMMd": abbreviated month and day, in the order of the language. A list shows the
// same few hundred days on row after row, so each day's label is written once per language and
// kept by the calling thread (a few thousand days at most, some 100 KiB).
QString monthAndDay(const std::optional<QDateTime> &time, const AppLocalizations &localizations)
{
    if (!time)
        return {};
    struct Labels
    {
        QString localeName;
        bool french = false;
        QHash<qint64, QString> days;
    };
    // Being thread_local, each thread keeps its own labels and needs no lock; the reference from
    // operator[] below is used only on this thread.
    thread_local Labels t_labels;
    constexpr qsizetype keptDays = 8192;
    // A change of language or of the French flag clears all labels, since they were written for
    // the old one. Reaching 8192 days also clears them all, which bounds the cache without
    // evicting entries one by one.
    if (t_labels.localeName != localizations.localeName() || t_labels.french != localizations.isFrench() ||
        t_labels.days.size() >= keptDays) {
        t_labels.localeName = localizations.localeName();
        t_labels.french = localizations.isFrench();
        t_labels.days.clear();
    }
    const QDate date = LocalZone::localDate(*time);
    // Keyed by the Julian day of the local date, so times on the same local day share one label.
    // operator[] inserts a null string for a new day, which the null test below detects.
    QString &label = t_labels.days[date.toJulianDay()];
    if (label.isNull())
        label = localizations.locale().toString(
            date, localizations.isFrench() ? QStringLiteral("d MMM") : QStringLiteral("MMM d"));
    return label;
}

// The finite values of one field over a list (none: 0).
template<class M>
double sumOf(const std::optional<QList<M>> &list, std::optional<double> M::*field)
{
    double total = 0;
    if (list)
        for (const M &model : *list)
            if (const std::optional<double> &value = model.*field; value && std::isfinite(*value))
                total += *value;
    return total;
}

bool sameTime(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    // Two absent times are the same; an absent and a present one are not.
    if (!a || !b)
        return a.has_value() == b.has_value();
    // Present times must agree on being UTC as well as on the instant. 11:00 UTC and the same
    // instant held as local time differ here, though QDateTime calls them equal.
    return (a->timeSpec() == Qt::UTC) == (b->timeSpec() == Qt::UTC) && *a == *b;
}

size_t hashTime(const std::optional<QDateTime> &time, size_t seed)
{
    seed = detail::hashOptional(time, seed);
    // Adds the UTC flag to the instant's hash so that times sameTime calls the same also hash
    // alike.
    return time ? qHashMulti(seed, time->timeSpec() == Qt::UTC) : seed;
}

} // namespace

// ---- ReservationModel ----

std::optional<qint64> ReservationModel::getNights() const
{
    if (!checkIn || !checkOut)
        return std::nullopt;
    // Calendar days, not elapsed 24-hour periods: an evening arrival and a morning departure make
    // a night, and a day of 23 or 25 hours still counts as one.
    return LocalZone::localDate(*checkIn).daysTo(LocalZone::localDate(*checkOut));
}

double ReservationModel::totalHT() const
{
    const std::optional<qint64> nights = getNights();
    // Any missing piece gives 0 rather than nothing: no dates, no room, or a room without a price.
    if (!nights || !room || !room->price)
        return 0;
    // Three nights at a price of 80 give 240.
    return double(*nights) * *room->price;
}

double ReservationModel::totalTTC() const
{
    const double total = totalHT();
    // discount is a percentage: 240 with a discount of 10 gives 240 - 24 = 216.
    return total - total * discount / 100;
}

double ReservationModel::extrasTotal() const
{
    return sumOf(extras, &ExtraModel::price);
}

double ReservationModel::totalDue() const
{
    // The discount applies only to the room total, not to the extras added here.
    return totalTTC() + extrasTotal();
}

double ReservationModel::paidAmount() const
{
    return sumOf(payments, &PaymentModel::amount);
}

double ReservationModel::balanceDue() const
{
    // Clamped at zero, so an overpayment shows as nothing due: 300 paid against 250 due gives 0,
    // not -50.
    return std::max(0.0, totalDue() - paidAmount());
}

QString ReservationModel::getCheckIn(const AppLocalizations &localizations) const
{
    return monthAndDay(checkIn, localizations);
}

QString ReservationModel::getCheckOut(const AppLocalizations &localizations) const
{
    return monthAndDay(checkOut, localizations);
}

ReservationModel ReservationModel::fromJson(const QJsonObject &json)
{
    // The braced list is evaluated left to right, so when several keys are wrong the error names
    // the first one in this order. withCommonJson reads the id and times after it.
    return detail::withCommonJson(
        ReservationModel{.reference = readJsonText(json, u"reference"),
                         .checkIn = readJsonTime(json, u"checkIn"),
                         .checkOut = readJsonTime(json, u"checkOut"),
                         .stayStatus = detail::readTextJsonEnum<StayStatus>(json, u"stayStatus"),
                         .discount = readJsonDecimal(json, u"discount").value_or(0),
                         .paymentStatus = detail::readTextJsonEnum<PaymentStatus>(json, u"paymentStatus"),
                         .isCancelled = readJsonBool(json, u"isCancelled").value_or(false),
                         .clientId = readJsonText(json, u"clientId"),
                         .roomId = readJsonText(json, u"roomId"),
                         .departedAt = readJsonTime(json, u"departedAt")},
        json);
}

net::OrderedJsonObject ReservationModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("reference"), optionalToJson(reference)},
                               {QStringLiteral("checkIn"), timeToJson(checkIn)},
                               {QStringLiteral("checkOut"), timeToJson(checkOut)},
                               {QStringLiteral("stayStatus"), enumToJson(stayStatus)},
                               {QStringLiteral("discount"), discount},
                               {QStringLiteral("paymentStatus"), enumToJson(paymentStatus)},
                               {QStringLiteral("isCancelled"), isCancelled},
                               {QStringLiteral("clientId"), optionalToJson(clientId)},
                               {QStringLiteral("roomId"), optionalToJson(roomId)},
                               {QStringLiteral("departedAt"), timeToJson(departedAt)}},
        *this);
}

ReservationModel ReservationModel::fromData(const Reservation &row)
{
    return fromData(row, std::nullopt, std::nullopt, std::nullopt);
}

ReservationModel ReservationModel::fromData(const Reservation &row, const std::optional<Client> &client,
                                            const std::optional<Room> &room,
                                            const std::optional<RoomType> &roomType)
{
    return detail::withCommonRow(
        ReservationModel{.reference = row.reference,
                         .checkIn = row.checkIn,
                         .checkOut = row.checkOut,
                         .stayStatus = row.stayStatus,
                         .discount = row.discount,
                         .paymentStatus = row.paymentStatus,
                         .isCancelled = row.isCancelled,
                         .clientId = row.clientId,
                         .roomId = row.roomId,
                         .departedAt = row.departedAt,
                         .client = client ? std::optional(ClientModel::fromData(*client)) : std::nullopt,
                         .room = room ? std::optional(RoomModel::fromData(*room, roomType, std::nullopt))
                                      : std::nullopt},
        row);
}

ReservationModel ReservationModel::copyWith(const ReservationCopy &changes) const
{
    // Starts from a full copy, so fields not listed below, among them reference, paymentStatus,
    // payments and departedAt, carry over unchanged; the listed ones go through resolve with their
    // change.
    ReservationModel copy = *this;
    copy.checkIn = resolve(changes.checkIn, checkIn);
    copy.checkOut = resolve(changes.checkOut, checkOut);
    copy.client = resolve(changes.client, client);
    copy.clientId = resolve(changes.clientId, clientId);
    copy.discount = resolve(changes.discount, discount);
    copy.extras = resolve(changes.extras, extras);
    copy.isCancelled = resolve(changes.isCancelled, isCancelled);
    copy.room = resolve(changes.room, room);
    copy.roomId = resolve(changes.roomId, roomId);
    copy.stayStatus = resolve(changes.stayStatus, stayStatus);
    return copy;
}

// ---- ReservationExtraModel ----

ReservationExtraModel ReservationExtraModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(ReservationExtraModel{.reservationId = readJsonText(json, u"reservationId"),
                                                        .extraId = readJsonText(json, u"extraId"),
                                                        .date = readJsonTime(json, u"date")},
                                  json);
}

net::OrderedJsonObject ReservationExtraModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("reservationId"), optionalToJson(reservationId)},
                               {QStringLiteral("extraId"), optionalToJson(extraId)},
                               {QStringLiteral("date"), timeToJson(date)}},
        *this);
}

ReservationExtraModel ReservationExtraModel::fromData(const ReservationExtra &row)
{
    return detail::withCommonRow(
        ReservationExtraModel{.reservationId = row.reservationId, .extraId = row.extraId, .date = row.date},
        row);
}

// ---- ReservationFilter ----

ReservationFilter ReservationFilter::copyWith(const ReservationFilterCopy &changes) const
{
    // limit is carried over as it is; the other four fields go through resolve with their change.
    return {.checkin = resolve(changes.checkin, checkin),
            .checkout = resolve(changes.checkout, checkout),
            .paymentStatus = resolve(changes.paymentStatus, paymentStatus),
            .limit = limit,
            .ref = resolve(changes.ref, ref)};
}

bool operator==(const ReservationFilter &a, const ReservationFilter &b)
{
    // Times compare through sameTime, so a UTC time and a local time at one instant make two
    // different filters.
    return sameTime(a.checkin, b.checkin) && sameTime(a.checkout, b.checkout) &&
           a.paymentStatus == b.paymentStatus && a.limit == b.limit && a.ref == b.ref;
}

size_t qHash(const ReservationFilter &filter, size_t seed) noexcept
{
    // hashTime follows sameTime and hashOptional follows ==, so filters that compare equal hash
    // equally and can key a hash map.
    seed = hashTime(filter.checkin, seed);
    seed = hashTime(filter.checkout, seed);
    seed = detail::hashOptional(filter.paymentStatus, seed);
    seed = detail::hashOptional(filter.limit, seed);
    return detail::hashOptional(filter.ref, seed);
}

} // namespace quelmo
