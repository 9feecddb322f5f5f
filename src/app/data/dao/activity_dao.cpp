/*
 * Writes the activity journal and reads it back for the screens and for sync. The insertActivity
 * overloads that take a connection run on one the caller already holds. The Task overload instead
 * hands a job that owns its model to db().run. watchByHotelId joins each activity to its user,
 * keeps the live rows of one hotel, and returns a stream from db().watch over the joined tables.
 * The sync methods pass the activities table to the shared readUnsynced and markSyncedIfUnchanged
 * helpers.
 */
#include "app/data/dao/activity_dao.h"

#include "app/data/dao/sync_pairs.h"
#include "app/data/database/tables/activity_table.h"
#include "app/data/database/tables/user_table.h"
#include "platform/clock.h"

namespace quelmo {

void ActivityDao::insertActivity(sql::Connection &connection, const ActivityModel &entry)
{
    insert(connection, ActivitiesCompanion{.label = absentIfNull(entry.label),
                                           .description = absentIfNull(entry.description),
                                           .date = absentIfNull(entry.date),
                                           .userId = absentIfNull(entry.userId)});
}

QCoro::Task<void> ActivityDao::insertActivity(ActivityModel entry)
{
    // The model is moved into the lambda, so the job owns its own copy after the caller's argument
    // is gone.
    auto job = [entry = std::move(entry)](sql::Connection &connection) { insertActivity(connection, entry); };
    return db().run(std::move(job));
}

void ActivityDao::insertActivity(sql::Connection &connection, QStringView code,
                                 const std::optional<QString> &userId)
{
    // The code text becomes the label and the date is taken now; description is left at its
    // default.
    insertActivity(connection,
                   ActivityModel{.label = code.toString(), .date = currentDateTime(), .userId = userId});
}

Stream<QList<ActivityModel>> ActivityDao::watchByHotelId(const QString &hotelId,
                                                         const std::optional<ActivityFilter> &filter)
{
    const ActivitiesTable activities = db().activities();
    const UsersTable users = db().users();
    JoinedSelect query(activities);
    // This is an inner join, so an activity with no userId, or whose user is soft-deleted or in
    // another hotel, is not listed.
    query.join(users, col(&User::id).eq(col(&Activity::userId)))
        .where(col(&User::hotelId).eq(hotelId) && col(&Activity::deletedAt).isNull() &&
               col(&User::deletedAt).isNull());
    // Adds the condition that the date lies in [from, to): an entry dated exactly at `to` is left
    // out, and one dated exactly at `from` is kept.
    if (filter)
        query.where(col(&Activity::date).ge(filter->from) && col(&Activity::date).lt(filter->to));
    // The query and both descriptors are captured by value so the stream can run the read again
    // after this method returns.
    return db().watch(query.tables(), [query, activities, users](sql::Connection &connection) {
        QList<ActivityModel> entries;
        for (const JoinedRow &row : query.read(connection))
            entries.append(ActivityModel::fromData(row.read(activities), row.read(users)));
        return entries;
    });
}

QCoro::Task<QList<ActivityModel>> ActivityDao::getUnsyncedActivities()
{
    return readUnsynced<ActivityModel>(db().activities());
}

QCoro::Task<QStringList> ActivityDao::markActivitySynced(QList<ActivityModel> pushed)
{
    return markSyncedIfUnchanged(db().activities(), std::move(pushed));
}

// This overload runs on a connection the caller already holds, for use alongside other writes on
// it.
QStringList ActivityDao::markActivitySynced(sql::Connection &connection, const QList<ActivityModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().activities(), pushed);
}

} // namespace quelmo
