/*
 * Reads the extras of a hotel and those booked on a reservation, each either once or as a watched
 * Stream, and gives the synchronisation its read-and-mark pair. A booked-extras query is built by
 * extrasOfReservation and read by readBookedExtras, so the one-off and watched forms of it run the
 * same statement and build the same models.
 */
#include "data/dao/extra_dao.h"

#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/extra_table.h"
#include "data/database/tables/reservation_table.h"

namespace quelmo {
namespace {

// The extra's own deletion is tested in the join condition and the booking's in the where clause,
// so a deleted extra and a deleted booking both leave the booking out.
JoinedSelect extrasOfReservation(const QString &reservationId)
{
    JoinedSelect query(ReservationExtrasTable{});
    query
        .join(ExtrasTable(),
              col(&Extra::id).eq(col(&ReservationExtra::extraId)) && col(&Extra::deletedAt).isNull())
        .where(col(&ReservationExtra::reservationId).eq(reservationId) &&
               col(&ReservationExtra::deletedAt).isNull());
    return query;
}

QList<ExtraModel> readBookedExtras(sql::Connection &connection, const JoinedSelect &query)
{
    QList<ExtraModel> extras;
    // Only the extras' columns of each joined row are read: one model per matching booking row.
    for (const JoinedRow &row : query.read(connection))
        extras.append(ExtraModel::fromData(row.read(ExtrasTable())));
    return extras;
}

} // namespace

QCoro::Task<QList<ExtraModel>> ExtraDao::getExtrasByHotelId(QString hotelId)
{
    return dao::readLive<ExtraModel>(db().extras(), col(&Extra::hotelId).eq(hotelId));
}

Stream<QList<ExtraModel>> ExtraDao::watchExtrasByHotelId(const QString &hotelId)
{
    return dao::watchLive<ExtraModel>(db().extras(), col(&Extra::hotelId).eq(hotelId));
}

QCoro::Task<QList<ExtraModel>> ExtraDao::getExtrasByResId(QString reservationId)
{
    // The query is built here and captured by value, so the job keeps its own copy when it runs
    // later on db()'s connection.
    auto job = [query = extrasOfReservation(reservationId)](sql::Connection &connection) {
        return readBookedExtras(connection, query);
    };
    return db().run(std::move(job));
}

Stream<QList<ExtraModel>> ExtraDao::watchByResId(const QString &reservationId)
{
    const JoinedSelect query = extrasOfReservation(reservationId);
    // The query's tables are the ones whose committed writes make the Stream read again.
    return db().watch(query.tables(),
                      [query](sql::Connection &connection) { return readBookedExtras(connection, query); });
}

QCoro::Task<QList<ExtraModel>> ExtraDao::getUnsyncedExtras()
{
    return readUnsynced<ExtraModel>(db().extras());
}

QCoro::Task<QStringList> ExtraDao::markExtraSynced(QList<ExtraModel> pushed)
{
    return markSyncedIfUnchanged(db().extras(), std::move(pushed));
}

// Runs on the caller's connection, inside whatever job already holds it.
QStringList ExtraDao::markExtraSynced(sql::Connection &connection, const QList<ExtraModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().extras(), pushed);
}

} // namespace quelmo
