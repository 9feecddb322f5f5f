/*
 * Writes payments and reads them per reservation, per hotel, in pages and as a best-period revenue
 * total. Inserting a payment also records a paymentCreated activity, and the reservation's payment
 * status is recomputed on the same connection. The hotel-wide reads share paymentsJoins and
 * ofHotelWithin, so they agree on which payments count. The per-reservation reads use a left join
 * instead, so a payment still appears when its method is gone. Each watch method returns a stream
 * from db().watch over the tables its query reads.
 */
#include "app/data/dao/payment_dao.h"

#include "app/data/dao/activity_dao.h"
#include "app/data/dao/paged_reads.h"
#include "app/data/dao/reservation_dao.h"
#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/client_table.h"
#include "app/data/database/tables/payment_table.h"
#include "app/data/database/tables/reservation_table.h"
#include "app/data/database/tables/room_table.h"
#include "platform/clock.h"

namespace quelmo {
namespace {

// The two joinTo overloads let paymentsJoins build either a JoinedSelect, which takes the
// descriptor, or a raw sql::Select, which takes only the table's SQL name.
template<class R, class C>
void joinTo(JoinedSelect &query, const TableDescriptor<R, C> &table, const sql::Expr &on)
{
    query.join(table, on);
}

template<class R, class C>
void joinTo(sql::Select &query, const TableDescriptor<R, C> &table, const sql::Expr &on)
{
    query.join(table.sqlName(), on);
}

// The four inner joins of the hotel-wide payment queries: a payment counts only while its
// method, its reservation, the reservation's room and its client are all live.
template<class Query>
void paymentsJoins(Query &query)
{
    joinTo(query, PaymentMethodsTable(),
           col(&PaymentMethod::id).eq(col(&Payment::paymentMethodId)) &&
               col(&PaymentMethod::deletedAt).isNull());
    joinTo(query, ReservationsTable(),
           col(&Reservation::id).eq(col(&Payment::reservationId)) && col(&Reservation::deletedAt).isNull());
    joinTo(query, RoomsTable(),
           col(&Room::id).eq(col(&Reservation::roomId)) && col(&Room::deletedAt).isNull());
    joinTo(query, ClientsTable(),
           col(&Client::id).eq(col(&Reservation::clientId)) && col(&Client::deletedAt).isNull());
}

// The live payments of the hotel dated in [start, end) (a missing bound is no bound), for a query
// with paymentsJoins.
sql::Expr ofHotelWithin(const QString &hotelId, const std::optional<QDateTime> &start,
                        const std::optional<QDateTime> &end)
{
    // A missing bound adds a default sql::Expr in place of a date comparison.
    return col(&Room::hotelId).eq(hotelId) && col(&Payment::deletedAt).isNull() &&
           (start ? col(&Payment::date).ge(*start) : sql::Expr()) &&
           (end ? col(&Payment::date).lt(*end) : sql::Expr());
}

// A reservation's live payments, each with its method whatever became of it (the reservation's
// payment status counts them all).
JoinedSelect paymentsOfReservation(const QString &reservationId)
{
    JoinedSelect query(PaymentsTable{});
    // The method is left-joined and later read with readOptional, so a payment whose method row is
    // missing or deleted is still returned.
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

// The grouping keys of the best-period revenue: the calendar day, or the month of its year, of the
// payment's local date (the dates the screens show and the period bounds are local).
const QString dayKey =
    QStringLiteral("strftime('%Y-%m-%d', \"payments\".\"date\", 'unixepoch', 'localtime')");
// The day key groups by calendar day and the month key by year and month, so payments on different
// days of one month share a month group.
const QString monthKey = QStringLiteral("strftime('%Y-%m', \"payments\".\"date\", 'unixepoch', 'localtime')");

} // namespace

void PaymentDao::insertPayment(sql::Connection &connection, const PaymentModel &payment,
                               const std::optional<QString> &userId)
{
    // A payment without a date is stamped with the current time.
    const PaymentsCompanion row{.amount = absentIfNull(payment.amount),
                                .date = Value(payment.date.value_or(currentDateTime())),
                                .reservationId = absentIfNull(payment.reservationId),
                                .paymentMethodId = absentIfNull(payment.paymentMethodId)};
    // The insert and the status recompute run in the callback given to journaled, with the
    // paymentCreated code and the acting user.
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
    // This uses db().transaction rather than db().run because the job makes several writes.
    return db().transaction(std::move(job));
}

QCoro::Task<QList<PaymentModel>> PaymentDao::getPaymentsByResId(QString reservationId)
{
    // The query is built once and captured, so each run of the job reuses it.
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
    // Because of the inner joins, a payment drops out of this stream when its method, reservation,
    // room or client is soft-deleted.
    JoinedSelect query(PaymentsTable{});
    paymentsJoins(query);
    query.where(ofHotelWithin(hotelId, start, end));
    return db().watch(query.tables(), [query](sql::Connection &connection) {
        QList<PaymentModel> payments;
        for (const JoinedRow &row : query.read(connection))
            payments.append(PaymentModel::fromData(row.read(PaymentsTable()), row.read(PaymentMethodsTable()),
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
    paymentsJoins(query);
    query.where(ofHotelWithin(hotelId, start, end));
    // The table list is taken before the query is moved into the ListQuery, since the moved-from
    // query is not used again.
    const QStringList tables = query.tables();
    // Pages are ordered by date, then rowid, both descending. For two payments with the same date,
    // the higher rowid comes first, so page boundaries do not shift between runs.
    auto pages = dao::modelPages<PaymentModel>(
        dao::ListQuery(std::move(query), {col(&Payment::date), dao::rowidOf(PaymentsTable())},
                       sql::Order::Descending),
        [](const JoinedRow &row) {
            return PaymentModel::fromData(row.read(PaymentsTable()), row.read(PaymentMethodsTable()),
                                          row.read(ReservationsTable()));
        });
    return dao::watchPaged<PaymentModel>(tables, std::move(pages));
}

Stream<std::optional<double>> PaymentDao::watchMaxRevenueByHotelId(const QString &hotelId,
                                                                   const QDateTime &start,
                                                                   const QDateTime &end, bool byDay)
{
    // The sum expression is built once and used both as the selected column and as the sort key.
    const sql::Expr total = sql::aggregate(sql::Aggregate::Sum, col(&Payment::amount));
    sql::Select query(PaymentsTable().sqlName());
    paymentsJoins(query);
    // The range uses between rather than the half-open bounds of ofHotelWithin. Rows are grouped
    // by day or month, totals are sorted from largest down, and one row is kept. For day totals of
    // 100, 250 and 80, the result is 250.
    query.column(total, QStringLiteral("total"))
        .where(col(&Payment::date).between(start, end) && col(&Room::hotelId).eq(hotelId) &&
               col(&Payment::deletedAt).isNull())
        .groupBy(sql::Expr::raw(byDay ? dayKey : monthKey))
        .orderBy(total, sql::Order::Descending)
        .limit(1);
    return db().watch(query.tables(), [statement = query.build()](sql::Connection &connection) {
        const std::optional<sql::Row> best = connection.selectOne(statement);
        // A range with no matching payments yields no group and so no row; both that case and a
        // null sum give std::nullopt.
        if (!best || best->at(0).isNull())
            return std::optional<double>();
        return std::optional<double>(best->at(0).toDouble());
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
    // This overload runs on a connection the caller already holds, unlike the Task overload above
    // it.
    return detail::markSyncedIfUnchanged(connection, db().payments(), pushed);
}

} // namespace quelmo
