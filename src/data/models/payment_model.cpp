/*
 * Converts payments between server JSON, database rows and PaymentModel. fromJson reads the
 * payment's own keys in the braced list, then the id and times. toOrderedJson writes these back in
 * server order, without the joined method or reservation. The three-argument fromData joins the
 * method and a shared reservation snapshot when they are given. Equality and hashing both look at
 * the id alone.
 */
#include "data/models/payment_model.h"

#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/models/json_helpers.h"
#include "data/models/model_support.h"
#include "data/models/reservation_model.h"

namespace quelmo {

PaymentModel PaymentModel::fromJson(const QJsonObject &json)
{
    return detail::withCommonJson(PaymentModel{.amount = readJsonDecimal(json, u"amount"),
                                               .date = readJsonTime(json, u"date"),
                                               .reservationId = readJsonText(json, u"reservationId"),
                                               .paymentMethodId = readJsonText(json, u"paymentMethodId")},
                                  json);
}

net::OrderedJsonObject PaymentModel::toOrderedJson() const
{
    return detail::withCommonTimesJson(
        net::OrderedJsonObject{{QStringLiteral("id"), optionalToJson(id)},
                               {QStringLiteral("amount"), optionalToJson(amount)},
                               {QStringLiteral("date"), timeToJson(date)},
                               {QStringLiteral("reservationId"), optionalToJson(reservationId)},
                               {QStringLiteral("paymentMethodId"), optionalToJson(paymentMethodId)}},
        *this);
}

PaymentModel PaymentModel::fromData(const Payment &row)
{
    // With no joined rows, paymentMethod stays empty and reservation stays null.
    return fromData(row, std::nullopt, std::nullopt);
}

PaymentModel PaymentModel::fromData(const Payment &row, const std::optional<PaymentMethod> &paymentMethod,
                                    const std::optional<Reservation> &reservation)
{
    return detail::withCommonRow(
        PaymentModel{.amount = row.amount,
                     .date = row.date,
                     .reservationId = row.reservationId,
                     .paymentMethodId = row.paymentMethodId,
                     .paymentMethod = paymentMethod
                                          ? std::optional(PaymentMethodModel::fromData(*paymentMethod))
                                          : std::nullopt,
                     .reservation = reservation ? std::make_shared<const ReservationModel>(
                                                      ReservationModel::fromData(*reservation))
                                                : nullptr},
        row);
}

PaymentModel PaymentModel::copyWith(const PaymentCopy &changes) const
{
    // Only reservationId can change, through resolve. paymentMethod and reservation are not
    // listed, so they start empty in the copy.
    return {.id = id,
            .amount = amount,
            .date = date,
            .reservationId = resolve(changes.reservationId, reservationId),
            .paymentMethodId = paymentMethodId,
            .createdAt = createdAt,
            .updatedAt = updatedAt,
            .deletedAt = deletedAt};
}

size_t qHash(const PaymentModel &payment, size_t seed) noexcept
{
    // Hashes the id alone, as operator== compares, so payments that compare equal always hash
    // equally.
    return detail::hashOptional(payment.id, seed);
}

} // namespace quelmo
