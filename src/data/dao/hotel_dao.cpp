/*
 * Updates a hotel on a user's behalf, watches one hotel, lists a group's hotels and gives the
 * synchronisation its read-and-mark pair. The update builds its row outside the transaction, then
 * checks the name and writes inside a journaled one, so the check, the write and the journal entry
 * commit or fail together.
 */
#include "data/dao/hotel_dao.h"

#include "data/dao/activity_dao.h"
#include "data/dao/dao_support.h"
#include "data/dao/live_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/hotel_table.h"
#include "platform/clock.h"
#include "platform/sql/error.h"

namespace quelmo {
namespace {

// A duplicate name is raised with this code, so a caller that tells errors apart by code sees the
// same unique-constraint failure a duplicate name gave before.
constexpr int constraintUnique = 2067; // SQLITE_CONSTRAINT_UNIQUE

} // namespace

void HotelDao::updateHotel(sql::Connection &connection, const HotelModel &hotel,
                           const std::optional<QString> &userId)
{
    // Throws before any row is built or any transaction opened when the model has no id.
    const QString &id = dao::requireId(hotel.id, "updateHotel");
    // Fields the model leaves null stay absent and keep their stored values: a model with only a
    // name writes name, synced false and updated_at now.
    const HotelsCompanion row = dao::changed(HotelsCompanion{.name = absentIfNull(hotel.name),
                                                             .logo = absentIfNull(hotel.logo),
                                                             .bytes = absentIfNull(hotel.bytes),
                                                             .type = absentIfNull(hotel.type),
                                                             .description = absentIfNull(hotel.description),
                                                             .address = absentIfNull(hotel.address),
                                                             .city = absentIfNull(hotel.city),
                                                             .email = absentIfNull(hotel.email),
                                                             .phone = absentIfNull(hotel.phone),
                                                             .website = absentIfNull(hotel.website),
                                                             .currency = absentIfNull(hotel.currency)},
                                             currentDateTime());
    // The name check runs in the same transaction as the write; the hotel's own id is excluded so
    // keeping its name is no clash, and deleted hotels free their names.
    ActivityDao::journaled(connection, ActivityCode::hotelUpdated, userId, [&](sql::Connection &c) {
        // Refused as the table refused it before it kept every desk's copies.
        if (hotel.name &&
            dao::liveValueTaken(c, HotelsTable().sqlName(), QStringLiteral("name"), *hotel.name, id))
            throw sql::Error(constraintUnique, QStringLiteral("UNIQUE constraint failed: hotels.name"));
        // A where clause that matches no row changes nothing.
        update(c, row, col(&Hotel::id).eq(id));
    });
}

QCoro::Task<void> HotelDao::updateHotel(HotelModel hotel, std::optional<QString> userId)
{
    // The model and user are moved into the job, which owns them until it runs.
    auto job = [hotel = std::move(hotel), userId = std::move(userId)](sql::Connection &connection) {
        updateHotel(connection, hotel, userId);
    };
    return db().transaction(std::move(job));
}

Stream<std::optional<HotelModel>> HotelDao::watchHotelById(const std::optional<QString> &id)
{
    // Without an id the Stream carries a single empty value and no query is watched.
    if (!id)
        return Stream<std::optional<HotelModel>>::fromValue(std::nullopt);
    const HotelsTable hotels;
    sql::Select query = hotels.select();
    // A deleted hotel reads as none.
    query.where(col(&Hotel::id).eq(*id) && col(&Hotel::deletedAt).isNull()).limit(1);
    // Reads again after each committed write to the tables of the select.
    return db().watch(query.tables(), [hotels, statement = query.build()](sql::Connection &connection) {
        const std::optional<Hotel> row = readRecord(connection, hotels, statement);
        return row ? std::optional(HotelModel::fromData(*row)) : std::nullopt;
    });
}

QCoro::Task<QList<HotelModel>> HotelDao::getHotelsByGroupId(QString groupId)
{
    // Only live hotels of the group, in no fixed order.
    return dao::readLive<HotelModel>(db().hotels(), col(&Hotel::groupId).eq(groupId));
}

QCoro::Task<QList<HotelModel>> HotelDao::getUnsyncedHotels()
{
    return readUnsynced<HotelModel>(db().hotels());
}

QCoro::Task<QStringList> HotelDao::markHotelSynced(QList<HotelModel> pushed)
{
    return markSyncedIfUnchanged(db().hotels(), std::move(pushed));
}

// Runs on the caller's connection, inside the job that already holds it.
QStringList HotelDao::markHotelSynced(sql::Connection &connection, const QList<HotelModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().hotels(), pushed);
}

} // namespace quelmo
