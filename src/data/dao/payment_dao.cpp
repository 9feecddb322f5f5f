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
#include "data/database/takings_summary.h"
#include "platform/local_zone.h"
#include "platform/clock.h"

#include <QDate>

#include <algorithm>
#include <limits>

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

// An amount as the totals count it: a non-finite one counts 0 (SQLite keeps infinities).
sql::Expr countedAmount()
{
    return sql::Expr::raw(takings::countedAmount(col(&Payment::amount).sql()));
}

constexpr qint64 s_secsPerDay = 86'400;

// A hotel's takings over a period of stored seconds, [start, end) or [start, end] (a missing bound
// is no bound), per local day: the whole days inside it from the daily sums (takings_summary.h),
// the rest - the part of a day at either end, the instant of a closed end - from the payments
// themselves. The same sums as the payments read one by one, with far fewer rows. While the sums
// are keyed in another zone than the current one (it changed since the opening), everything comes
// from the payments.
struct TakingsRead
{
    QString hotelId;
    std::optional<qint64> start;
    std::optional<qint64> end;
    bool closedEnd = false;

    // Every write that may change what this reads writes the daily sums (their triggers), those
    // parts read from the payments included: watching the sums is watching all of it.
    QStringList tables() const { return {takings::dailyTable, takings::zoneTable}; }

    // Calls add(day, halfOpen, closed) for the local days with counted payments in the period:
    // what they took before the end, and up to and at it (the same unless the end is closed). A
    // day may come more than once (its whole part and an end's part): callers add up.
    template<class F>
    void forEachDay(sql::Connection &connection, F &&add) const
    {
        if (start && end && (closedEnd ? *end < *start : *end <= *start))
            return; // an empty period
        connection.read([&](sql::Connection &c) {
            if (!takings::keyedInLocalZone(c)) {
                readPayments(c, start, end ? std::optional(closedEnd ? *end : *end - 1) : std::nullopt,
                             std::nullopt, add);
                return;
            }
            // How the period's ends cut their days.
            enum class Cut { none, startOfDay, lastSecondOfDay, inside };
            std::optional<qint64> firstWhole, lastWhole, first, last;
            Cut startCut = Cut::none, endCut = Cut::none;
            if (start) {
                first = LocalZone::localDay(*start);
                startCut = LocalZone::localDay(*start - 1) != *first ? Cut::startOfDay : Cut::inside;
                firstWhole = startCut == Cut::startOfDay ? *first : *first + 1;
            }
            if (end) {
                last = LocalZone::localDay(*end);
                endCut = LocalZone::localDay(*end - 1) != *last   ? Cut::startOfDay
                         : LocalZone::localDay(*end + 1) != *last ? Cut::lastSecondOfDay
                                                                  : Cut::inside;
                lastWhole = endCut == Cut::lastSecondOfDay ? *last : *last - 1;
            }
            if (first && last && *first == *last &&
                !(startCut == Cut::startOfDay && endCut == Cut::lastSecondOfDay)) {
                // Within one day, not the whole of it: the payments themselves.
                readPayments(c, start, closedEnd ? *end : *end - 1, std::nullopt, add);
                return;
            }
            if (startCut == Cut::inside) // the rest of the first day (it ends before the end's day)
                readPayments(c, *start, *start + 2 * s_secsPerDay, *first, add);
            switch (endCut) {
            case Cut::none:
                break;
            case Cut::startOfDay: // a closed end adds the payments at the end itself
                if (closedEnd)
                    readPayments(c, *end, *end, std::nullopt, add);
                break;
            case Cut::lastSecondOfDay:
                // The periods that end at 23:59:59: the day is whole but for the payments at the
                // end itself, which only a closed end counts.
                readPayments(c, *end, *end, std::nullopt,
                             [&add](qint64 day, double, double closed) { add(day, -closed, 0.0); });
                break;
            case Cut::inside: // the part of the last day before the end (and at it)
                readPayments(c, *end - 2 * s_secsPerDay, closedEnd ? *end : *end - 1, *last, add);
                break;
            }
            c.forEach(QStringLiteral("SELECT day, amount FROM takings_by_day WHERE hotel_id = ? AND day "
                                     "BETWEEN ? AND ?"),
                      {hotelId, firstWhole.value_or(std::numeric_limits<qint64>::min()),
                       lastWhole.value_or(std::numeric_limits<qint64>::max())},
                      [&](const sql::Row &row) {
                          const double amount = row[1].toDouble();
                          add(row[0].toInt64(), amount, amount);
                      });
        });
    }

    // The sums keyed by local day (byDay) or by month (year * 12 + month - 1).
    QHash<qint64, PeriodRevenue> byPeriod(sql::Connection &connection, bool byDay) const
    {
        QHash<qint64, PeriodRevenue> sums;
        forEachDay(connection, [&](qint64 day, double halfOpen, double closed) {
            qint64 key = day;
            if (!byDay) {
                const QDate date = QDate(1970, 1, 1).addDays(day);
                key = qint64(date.year()) * 12 + date.month() - 1;
            }
            PeriodRevenue &sum = sums[key];
            sum.halfOpen += halfOpen;
            sum.closed += closed;
        });
        return sums;
    }

private:
    // The hotel's counted payments dated in [from, to] (a missing bound is no bound), only those of
    // local day `day` when given, per local day: before `end` and in all.
    template<class F>
    void readPayments(sql::Connection &c, std::optional<qint64> from, std::optional<qint64> to,
                      std::optional<qint64> day, F &&add) const
    {
        const sql::Expr amount = countedAmount();
        const sql::Expr localDay = sql::Expr::call(QStringLiteral("local_day"), {col(&Payment::date)});
        sql::Select query(PaymentsTable().sqlName());
        paymentsJoins(query);
        query.where(dao::notIndexed(col(&Room::hotelId)).eq(hotelId) && col(&Payment::deletedAt).isNull());
        if (from)
            query.where(col(&Payment::date).ge(*from));
        if (to)
            query.where(col(&Payment::date).le(*to));
        if (day)
            query.where(localDay.eq(*day));
        const sql::Expr before = end ? sql::Expr::raw(QStringLiteral("CASE WHEN %1 < ? THEN %2 ELSE 0 END")
                                                          .arg(col(&Payment::date).sql(), amount.sql()),
                                                      {sql::Value(*end)})
                                     : amount;
        query.column(localDay)
            .column(sql::aggregate(sql::Aggregate::Total, before))
            .column(sql::aggregate(sql::Aggregate::Total, amount))
            .groupBy(localDay);
        const sql::Statement statement = query.build();
        c.forEach(statement.sql, statement.params,
                  [&](const sql::Row &row) { add(row[0].toInt64(), row[1].toDouble(), row[2].toDouble()); });
    }
};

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
    const TakingsRead read{.hotelId = hotelId,
                           .start = sql::Value::toUnixSeconds(start),
                           .end = sql::Value::toUnixSeconds(end),
                           .closedEnd = true};
    return db().watch(read.tables(), [read, byDay](sql::Connection &connection) {
        std::optional<double> best;
        const QHash<qint64, PeriodRevenue> sums = read.byPeriod(connection, byDay);
        for (const PeriodRevenue &sum : sums)
            best = std::max(best.value_or(sum.closed), sum.closed);
        return best;
    });
}

Stream<double> PaymentDao::watchRevenueByHotelId(const QString &hotelId,
                                                 const std::optional<QDateTime> &start,
                                                 const std::optional<QDateTime> &end)
{
    const auto seconds = [](const std::optional<QDateTime> &time) -> std::optional<qint64> {
        if (!time || !time->isValid())
            return std::nullopt;
        return sql::Value::toUnixSeconds(*time);
    };
    const TakingsRead read{
        .hotelId = hotelId, .start = seconds(start), .end = seconds(end), .closedEnd = false};
    return db().watch(read.tables(), [read](sql::Connection &connection) {
        double total = 0.0;
        read.forEachDay(connection, [&total](qint64, double halfOpen, double) { total += halfOpen; });
        return total;
    });
}

Stream<QHash<qint64, PeriodRevenue>> PaymentDao::watchRevenueByPeriod(const QString &hotelId,
                                                                      const QDateTime &start,
                                                                      const QDateTime &end, bool byDay)
{
    const TakingsRead read{.hotelId = hotelId,
                           .start = sql::Value::toUnixSeconds(start),
                           .end = sql::Value::toUnixSeconds(end),
                           .closedEnd = true};
    return db().watch(read.tables(), [read, byDay](sql::Connection &connection) {
        return read.byPeriod(connection, byDay);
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
