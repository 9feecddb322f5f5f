#include "data/dao/payment_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/live_reads.h"
#include "data/dao/paged_reads.h"
#include "data/dao/reservation_dao.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_table.h"
#include "platform/clock.h"

namespace quelmo {
namespace {

using dao::joinTo;

// The three inner joins of the hotel-wide payment queries: a payment counts only while its
// reservation, the reservation's room and its client are all live. Its method is not among them:
// money received with a method withdrawn since (or not stored here yet) was received all the same.
template<class Query>
void paymentsJoins(Query &query)
{
    joinTo(query, ReservationsTable(),
           col(&Reservation::id).eq(col(&Payment::reservationId)) && col(&Reservation::deletedAt).isNull());
    joinTo(query, RoomsTable(),
           col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull());
    joinTo(query, ClientsTable(),
           col(&Client::id).eq(col(&Reservation::clientId)) && col(&Client::deletedAt).isNull());
}

// A reservation's live payments, each with its method whatever became of it (the reservation's
// payment status counts them all).
JoinedSelect paymentsOfReservation(const QString &reservationId)
{
    JoinedSelect query(PaymentsTable{});
    query.leftJoin(PaymentMethodsTable(), col(&PaymentMethod::id).eq(col(&Payment::paymentMethodId)))
        .where(col(&Payment::reservationId).eq(reservationId) && col(&Payment::deletedAt).isNull());
    return query;
}

QList<PaymentModel> readPaymentsWithMethod(sql::Connection &connection, const JoinedSelect &query)
{
    QList<PaymentModel> payments;
    for (const JoinedRow &row : query.read(connection))
        payments.append(PaymentModel::fromData(row.read(PaymentsTable()),
                                               row.readOptional(PaymentMethodsTable()), std::nullopt));
    return payments;
}

// The hotel's live payments dated in [start, end) (a missing bound is no bound), through the joins
// of paymentsJoins().
template<class Query>
void hotelPaymentsIn(Query &query, const QString &hotelId, const std::optional<QDateTime> &start,
                     const std::optional<QDateTime> &end)
{
    paymentsJoins(query);
    // The hotel's rooms are not where to begin: the payments' dates select far fewer rows.
    query.where(dao::notIndexed(col(&Room::hotelId)).eq(hotelId) && col(&Payment::deletedAt).isNull());
    if (start)
        query.where(col(&Payment::date).ge(*start));
    if (end)
        query.where(col(&Payment::date).lt(*end));
}

// The grouping key of a payment's local date (the dates the screens show and the period bounds
// are local): its calendar day, or its month of its year (see local_day and local_month).
sql::Expr periodKey(bool byDay)
{
    return sql::Expr::call(byDay ? QStringLiteral("local_day") : QStringLiteral("local_month"),
                           {col(&Payment::date)});
}

// An amount as the totals count it: a non-finite one counts 0 (SQLite keeps infinities).
sql::Expr countedAmount()
{
    return sql::Expr::raw(QStringLiteral("CASE WHEN abs(%1) <= 1.7976931348623157e308 THEN %1 ELSE 0 END")
                              .arg(col(&Payment::amount).sql()));
}

} // namespace

void PaymentDao::insertPayment(sql::Connection &connection, const PaymentModel &payment,
                               const std::optional<QString> &userId)
{
    const PaymentsCompanion row{.amount = absentIfNull(payment.amount),
                                .date = Value(payment.date.value_or(currentDateTime())),
                                .reservationId = absentIfNull(payment.reservationId),
                                .paymentMethodId = absentIfNull(payment.paymentMethodId)};
    ActivityDao::journaled(connection, ActivityCode::paymentCreated, userId, [&](sql::Connection &c) {
        insert(c, row);
        // The reservation's payment status follows its payments, in the same transaction.
        ReservationDao::recomputePaymentStatus(c, *payment.reservationId);
    });
}

QCoro::Task<void> PaymentDao::insertPayment(PaymentModel payment, std::optional<QString> userId)
{
    auto job = [payment = std::move(payment), userId = std::move(userId)](sql::Connection &connection) {
        insertPayment(connection, payment, userId);
    };
    return db().transaction(std::move(job));
}

QCoro::Task<QList<PaymentModel>> PaymentDao::getPaymentsByResId(QString reservationId)
{
    auto job = [query = paymentsOfReservation(reservationId)](sql::Connection &connection) {
        return readPaymentsWithMethod(connection, query);
    };
    return db().run(std::move(job));
}

Stream<QList<PaymentModel>> PaymentDao::watchByResId(const QString &reservationId)
{
    const JoinedSelect query = paymentsOfReservation(reservationId);
    return db().watch(query.tables(), [query](sql::Connection &connection) {
        return readPaymentsWithMethod(connection, query);
    });
}

Stream<QList<PaymentModel>> PaymentDao::watchByHotelId(const QString &hotelId,
                                                       const std::optional<QDateTime> &start,
                                                       const std::optional<QDateTime> &end)
{
    JoinedSelect query(PaymentsTable{});
    hotelPaymentsIn(query, hotelId, start, end);
    // Each payment with its method whatever became of it.
    query.leftJoin(PaymentMethodsTable(), col(&PaymentMethod::id).eq(col(&Payment::paymentMethodId)));
    return db().watch(query.tables(), [query](sql::Connection &connection) {
        QList<PaymentModel> payments;
        for (const JoinedRow &row : query.read(connection))
            payments.append(PaymentModel::fromData(row.read(PaymentsTable()),
                                                   row.readOptional(PaymentMethodsTable()),
                                                   row.read(ReservationsTable())));
        return payments;
    });
}

Stream<Paged<PaymentModel>> PaymentDao::watchPages(QString hotelId, std::optional<QDateTime> start,
                                                   std::optional<QDateTime> end)
{
    // The payments drive the scan, in the order of their index on the date.
    JoinedSelect query(PaymentsTable{});
    query.keepJoinOrder();
    hotelPaymentsIn(query, hotelId, start, end);
    // Each payment with its method whatever became of it.
    query.leftJoin(PaymentMethodsTable(), col(&PaymentMethod::id).eq(col(&Payment::paymentMethodId)));
    const QStringList tables = query.tables();
    auto pages = dao::modelPages<PaymentModel>(
        dao::ListQuery(std::move(query), {col(&Payment::date), dao::rowidOf(PaymentsTable())},
                       sql::Order::Descending),
        [](const JoinedRow &row) {
            return PaymentModel::fromData(row.read(PaymentsTable()), row.readOptional(PaymentMethodsTable()),
                                          row.read(ReservationsTable()));
        });
    return dao::watchPaged<PaymentModel>(tables, std::move(pages));
}

Stream<std::optional<double>> PaymentDao::watchMaxRevenueByHotelId(const QString &hotelId,
                                                                   const QDateTime &start,
                                                                   const QDateTime &end, bool byDay)
{
    const sql::Expr total = sql::aggregate(sql::Aggregate::Sum, col(&Payment::amount));
    sql::Select query(PaymentsTable().sqlName());
    paymentsJoins(query);
    query.column(total, QStringLiteral("total"))
        .where(col(&Payment::date).between(start, end) && dao::notIndexed(col(&Room::hotelId)).eq(hotelId) &&
               col(&Payment::deletedAt).isNull())
        .groupBy(periodKey(byDay))
        .orderBy(total, sql::Order::Descending)
        .limit(1);
    return db().watch(query.tables(), [statement = query.build()](sql::Connection &connection) {
        const std::optional<sql::Row> best = connection.selectOne(statement);
        if (!best || best->at(0).isNull())
            return std::optional<double>();
        return std::optional<double>(best->at(0).toDouble());
    });
}

Stream<double> PaymentDao::watchRevenueByHotelId(const QString &hotelId,
                                                 const std::optional<QDateTime> &start,
                                                 const std::optional<QDateTime> &end)
{
    sql::Select query(PaymentsTable().sqlName());
    hotelPaymentsIn(query, hotelId, start, end);
    query.column(sql::aggregate(sql::Aggregate::Total, countedAmount()));
    return db().watch(query.tables(), [statement = query.build()](sql::Connection &connection) {
        return connection.selectValue(statement.sql, statement.params).toDouble();
    });
}

Stream<QHash<qint64, PeriodRevenue>> PaymentDao::watchRevenueByPeriod(const QString &hotelId,
                                                                      const QDateTime &start,
                                                                      const QDateTime &end, bool byDay)
{
    // One pass over [start, end] gives both sums: those at `end` itself count in the closed one only.
    sql::Select query(PaymentsTable().sqlName());
    paymentsJoins(query);
    query.where(dao::notIndexed(col(&Room::hotelId)).eq(hotelId) && col(&Payment::deletedAt).isNull() &&
                col(&Payment::date).between(start, end));
    const sql::Expr halfOpen = sql::Expr::raw(QStringLiteral("CASE WHEN %1 < ? THEN %2 ELSE 0 END")
                                                  .arg(col(&Payment::date).sql(), countedAmount().sql()),
                                              {sql::Value(end)});
    query.column(periodKey(byDay))
        .column(sql::aggregate(sql::Aggregate::Total, halfOpen))
        .column(sql::aggregate(sql::Aggregate::Total, countedAmount()))
        .groupBy(periodKey(byDay));
    return db().watch(query.tables(), [statement = query.build()](sql::Connection &connection) {
        QHash<qint64, PeriodRevenue> sums;
        connection.forEach(statement.sql, statement.params, [&](const sql::Row &row) {
            sums.insert(row[0].toInt64(),
                        PeriodRevenue{.halfOpen = row[1].toDouble(), .closed = row[2].toDouble()});
        });
        return sums;
    });
}

QCoro::Task<QList<PaymentModel>> PaymentDao::getUnsyncedPayments()
{
    return readUnsynced<PaymentModel>(db().payments());
}

QCoro::Task<QStringList> PaymentDao::markPaymentSynced(QList<PaymentModel> pushed)
{
    return markSyncedIfUnchanged(db().payments(), std::move(pushed));
}

QStringList PaymentDao::markPaymentSynced(sql::Connection &connection, const QList<PaymentModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().payments(), pushed);
}

} // namespace quelmo
