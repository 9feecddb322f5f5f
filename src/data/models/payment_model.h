#pragma once

#include "platform/net/ordered_json.h"
#include "data/database/schema_fwd.h"
#include "data/models/labelled_model.h"
#include "data/models/model_hash.h"
#include "data/models/undifined.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Payments made on reservations, and the ways of paying (PaymentMethodModel, in
// labelled_model.h, included here).

namespace quelmo {

struct ReservationModel;

struct PaymentCopy
{
    Arg<std::optional<QString>> reservationId{};
};

// One payment on a reservation. Two payments are equal when their ids are.
//
// `reservation` is a back-reference to the reservation the payment was read with: a shared,
// immutable snapshot, so a reservation can hold its payments by value while a payment points back
// to its reservation without a cycle of values, and copying a payment costs one reference count.
// Replace it with a new snapshot (std::make_shared<const ReservationModel>(...)) to change it.
struct PaymentModel
{
    std::optional<QString> id{};
    std::optional<double> amount{};
    std::optional<QDateTime> date{};
    std::optional<QString> reservationId{};
    std::optional<QString> paymentMethodId{};
    std::optional<PaymentMethodModel> paymentMethod{};
    std::shared_ptr<const ReservationModel> reservation{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QDateTime> deletedAt{};

    // "amount" a number or numeric text (anything else: no amount). Throws JsonConversionError.
    static PaymentModel fromJson(const QJsonObject &json);
    // "id", "amount", "date", "reservationId", "paymentMethodId" and the times, null values
    // included; never the method or the reservation.
    net::OrderedJsonObject toOrderedJson() const; // in the key order the server lists
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    static PaymentModel fromData(const Payment &row);
    // The method and the reservation (without its client, room or type) when given.
    static PaymentModel fromData(const Payment &row, const std::optional<PaymentMethod> &paymentMethod,
                                 const std::optional<Reservation> &reservation);

    // Carries id, amount, date, paymentMethodId and the times; drops the method and the
    // reservation.
    PaymentModel copyWith(const PaymentCopy &changes = {}) const;

    friend bool operator==(const PaymentModel &a, const PaymentModel &b) { return a.id == b.id; }
};
size_t qHash(const PaymentModel &payment, size_t seed = 0) noexcept;

} // namespace quelmo

template<>
struct std::hash<quelmo::PaymentModel> : quelmo::HashByQHash<quelmo::PaymentModel>
{};
