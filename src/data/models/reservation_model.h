#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/client_model.h"
#include "data/models/enums.h"
#include "data/models/extra_model.h"
#include "data/models/model_hash.h"
#include "data/models/payment_model.h"
#include "data/models/room_model.h"
#include "data/models/undifined.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Reservations with what data access attaches to them, the booked-extra links, and the filter of
// the reservation lists.

namespace quelmo {

class AppLocalizations;

// The fields ReservationModel::copyWith can replace (std::nullopt clears; discount and
// isCancelled are never empty).
struct ReservationCopy
{
    Arg<std::optional<QDateTime>> checkIn{};
    Arg<std::optional<QDateTime>> checkOut{};
    Arg<std::optional<ClientModel>> client{};
    Arg<std::optional<QString>> clientId{};
    Arg<double> discount{};
    Arg<std::optional<QList<ExtraModel>>> extras{};
    Arg<bool> isCancelled{};
    Arg<std::optional<RoomModel>> room{};
    Arg<std::optional<QString>> roomId{};
    Arg<std::optional<StayStatus>> stayStatus{};
};

// The stay of one client in one room. A plain record whose fields are assigned freely: the
// reservation form completes it in place, data access sets reference and clientId while storing
// it and payments, extras and room after reading it. Compares by identity (no operator==).
struct ReservationModel
{
    std::optional<QString> id{};
    std::optional<QString> reference{};
    std::optional<QDateTime> checkIn{};
    std::optional<QDateTime> checkOut{};
    std::optional<StayStatus> stayStatus{};
    double discount = 0; // percent of the total
    std::optional<PaymentStatus> paymentStatus{};
    bool isCancelled = false;
    std::optional<QString> clientId{};
    std::optional<QString> roomId{};
    // When the guest left, for a stay checked out at the desk before its check-out (Reservation).
    std::optional<QDateTime> departedAt{};
    std::optional<ClientModel> client{};
    std::optional<RoomModel> room{}; // with its room type when read through the joins
    std::optional<QList<PaymentModel>> payments{};
    std::optional<QList<ExtraModel>> extras{}; // the booked extras themselves, once per booking
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // The nights of the stay: the calendar days from the local check-in date to the local
    // check-out date (14:00 to 11:00 the next day is one night, whatever a change of daylight
    // saving time does to the hours in between); negative when the check-out lies before.
    // Nothing without both dates.
    std::optional<qint64> getNights() const;
    // The nights times the room's price; 0 without nights, room or price.
    double totalHT() const;
    // totalHT less the discount.
    double totalTTC() const;
    // The prices of the booked extras, each booking once (an extra without a price counts 0).
    double extrasTotal() const;
    // What the stay comes to: totalTTC and the booked extras (the discount is on the room only).
    // The payment status and what the desk may collect are reckoned against it, and it is the
    // amount every list and dialog shows for the stay.
    double totalDue() const;
    // What the payments add up to (a payment without a finite amount counts 0).
    double paidAmount() const;
    // What is left to pay: totalDue less paidAmount, never below 0.
    double balanceDue() const;
    // The check-in / check-out as abbreviated month and day in the localisations' language
    // ("Mar 1", "1 mars"); empty without the date.
    QString getCheckIn(const AppLocalizations &localizations) const;
    QString getCheckOut(const AppLocalizations &localizations) const;

    // "stayStatus" and "paymentStatus" required text (an unknown name gives expected / pending);
    // "discount" a number or numeric text, else 0; "isCancelled" a boolean, absent or null giving
    // false. The relations stay empty. Throws JsonConversionError.
    static ReservationModel fromJson(const QJsonObject &json);
    // "id", "reference", "checkIn", "checkOut", "stayStatus", "discount", "paymentStatus",
    // "isCancelled", "clientId", "roomId", "departedAt" and the times, null values included.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static ReservationModel fromData(const Reservation &row);
    // With the client and the room (with its type) when given; payments and extras stay empty.
    static ReservationModel fromData(const Reservation &row, const std::optional<Client> &client,
                                     const std::optional<Room> &room,
                                     const std::optional<RoomType> &roomType);

    // Carries id, reference, paymentStatus, payments and the three times. The payment status
    // cannot be changed here: assign it.
    ReservationModel copyWith(const ReservationCopy &changes = {}) const;
};

} // namespace quelmo

// A model holds Qt's implicitly shared values, plain numbers and optionals of them, none of which
// points into itself: a list of thousands of them (a month of stays) grows by moving its memory
// at once rather than each model in turn.
Q_DECLARE_TYPEINFO(quelmo::ReservationModel, Q_RELOCATABLE_TYPE);

namespace quelmo {

// The booking of an extra on a reservation (the link record).
struct ReservationExtraModel
{
    std::optional<QString> id{};
    std::optional<QString> reservationId{};
    std::optional<QString> extraId{};
    std::optional<QDateTime> date{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    static ReservationExtraModel fromJson(const QJsonObject &json);
    // "id", "reservationId", "extraId", "date" and the times, null values included.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static ReservationExtraModel fromData(const ReservationExtra &row);
};

struct ReservationFilterCopy
{
    Arg<std::optional<QDateTime>> checkin{};
    Arg<std::optional<QDateTime>> checkout{};
    Arg<std::optional<PaymentStatus>> paymentStatus{};
    Arg<std::optional<QString>> ref{};
};

// The selection of a reservation list; keys the reservation providers. Equal (with equal hashes)
// when all five fields are; times are equal when they are the same instant and both UTC or both
// not.
struct ReservationFilter
{
    std::optional<QDateTime> checkin{};  // a day of arrival
    std::optional<QDateTime> checkout{}; // a day of departure
    std::optional<PaymentStatus> paymentStatus{};
    // A cap on the rows of a list that keeps refreshing (the dashboard's latest reservations set
    // 10); applied once, by the list's query (ReservationDao::watchByHotelId).
    std::optional<qint64> limit{};
    std::optional<QString> ref{}; // text the reference must contain

    // Carries limit.
    ReservationFilter copyWith(const ReservationFilterCopy &changes = {}) const;

    friend bool operator==(const ReservationFilter &a, const ReservationFilter &b);
};
size_t qHash(const ReservationFilter &filter, size_t seed = 0) noexcept;

} // namespace quelmo

template<>
struct std::hash<quelmo::ReservationFilter> : quelmo::HashByQHash<quelmo::ReservationFilter>
{};
