#pragma once

// Money received on reservations, for the reception desk, the cash and ledger views and the
// dashboard.
//
// Watched reads return a Stream that emits the complete result when first listened to and again
// after every committed write to a table it reads. Keep the Stream object alive while listening:
// a Subscription alone does not keep the query running.

#include "data/models/payment_model.h"
#include "platform/async/paged.h"
#include "platform/async/stream.h"
#include "platform/sql/connection.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelmo {

// What one day or month took: its payments dated before the period's end, and all of them up to
// and at the end.
struct PeriodRevenue
{
    double halfOpen = 0.0;
    double closed = 0.0;
    friend bool operator==(const PeriodRevenue &, const PeriodRevenue &) = default;
};

class PaymentDao final
{
public:
    PaymentDao() = delete;

    // A new row with the model's amount, reservation and method, and its date or else the current
    // local time (a new id, not synchronised, created and updated now); then the reservation's
    // payment status recomputed from its payments; then "payment_created"; all in one transaction.
    // Throws InvalidDataException (amount, reservation or method missing; no acting user),
    // leaving nothing behind.
    static void insertPayment(sql::Connection &connection, const PaymentModel &payment,
                              const std::optional<QString> &userId);
    static QCoro::Task<void> insertPayment(PaymentModel payment, std::optional<QString> userId);

    // The live payments of a reservation, each with its method (even a deleted one; none when the
    // method is not stored), in no fixed order: those its payment status counts. The reservation
    // itself is not looked at (a deleted one still lists its payments).
    static QCoro::Task<QList<PaymentModel>> getPaymentsByResId(QString reservationId);
    static Stream<QList<PaymentModel>> watchByResId(const QString &reservationId);

    // The hotel's live payments dated in [start, end) (a missing bound is no bound) whose
    // reservation, room and client are live, each with its reservation and its method (even a
    // deleted one; none when the method is not stored). Payments of cancelled reservations are
    // included.
    static Stream<QList<PaymentModel>> watchByHotelId(const QString &hotelId,
                                                      const std::optional<QDateTime> &start,
                                                      const std::optional<QDateTime> &end);

    // The same payments as a list read page by page (Paged), the latest dated first: the cash
    // desk's and the ledger's. A new first page after every write to the tables they join.
    static Stream<Paged<PaymentModel>> watchPages(QString hotelId, std::optional<QDateTime> start,
                                                  std::optional<QDateTime> end);
    // The sum of the amounts of the payments watchByHotelId lists for [start, end) (a non-finite
    // amount counts 0), computed by SQL.
    static Stream<double> watchRevenueByHotelId(const QString &hotelId, const std::optional<QDateTime> &start,
                                                const std::optional<QDateTime> &end);
    // The same payments dated in [start, end] summed per local calendar day (byDay: keyed by the
    // day's number since 1970-01-01) or per month of a year (keyed by year * 12 + month - 1), in one
    // pass of SQL: what the list holds for [start, end) and what the best period counts, both ends
    // included (watchMaxRevenueByHotelId's groups). Periods without payments have no key.
    static Stream<QHash<qint64, PeriodRevenue>>
    watchRevenueByPeriod(const QString &hotelId, const QDateTime &start, const QDateTime &end, bool byDay);

    // The highest total taken in one calendar day (byDay) or one calendar month of a year, local
    // time, among the same payments dated in [start, end] (both ends included); nothing when no
    // payment qualifies.
    static Stream<std::optional<double>> watchMaxRevenueByHotelId(const QString &hotelId,
                                                                  const QDateTime &start,
                                                                  const QDateTime &end, bool byDay);

    // The read-and-mark pair of the synchronisation (deleted rows included, without method or
    // reservation; the mark sets only `synced`, on the pushed rows still unchanged, and returns
    // their ids).
    static QCoro::Task<QList<PaymentModel>> getUnsyncedPayments();
    static QCoro::Task<QStringList> markPaymentSynced(QList<PaymentModel> pushed);
    static QStringList markPaymentSynced(sql::Connection &connection, const QList<PaymentModel> &pushed);
};

} // namespace quelmo
