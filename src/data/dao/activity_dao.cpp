#include "data/dao/activity_dao.h"

#include "data/dao/paged_reads.h"
#include "data/dao/sync_pairs.h"
#include "data/database/tables/activity_table.h"
#include "data/database/tables/user_table.h"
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
    auto job = [entry = std::move(entry)](sql::Connection &connection) { insertActivity(connection, entry); };
    return db().run(std::move(job));
}

void ActivityDao::insertActivity(sql::Connection &connection, QStringView code,
                                 const std::optional<QString> &userId)
{
    insertActivity(connection,
                   ActivityModel{.label = code.toString(), .date = currentDateTime(), .userId = userId});
}

namespace {

// The live entries of the hotel's live users, within the filter's period when one is given. The
// entries drive the scan, through their index on the date: a day's entries are read alone, never
// every entry of the hotel's users to keep a day of them.
sql::Expr entriesWhere(const QString &hotelId, const std::optional<ActivityFilter> &filter)
{
    sql::Expr where =
        col(&User::hotelId).eq(hotelId) && col(&Activity::deletedAt).isNull() && col(&User::deletedAt).isNull();
    if (filter)
        where = where && col(&Activity::date).ge(filter->from) && col(&Activity::date).lt(filter->to);
    return where;
}

JoinedSelect entriesOf(const QString &hotelId, const std::optional<ActivityFilter> &filter)
{
    JoinedSelect query(ActivitiesTable{});
    query.keepJoinOrder();
    query.join(UsersTable(), col(&User::id).eq(col(&Activity::userId))).where(entriesWhere(hotelId, filter));
    return query;
}

ActivityModel entryOf(const JoinedRow &row)
{
    return ActivityModel::fromData(row.read(ActivitiesTable()), row.read(UsersTable()));
}

} // namespace

Stream<QList<ActivityModel>> ActivityDao::watchByHotelId(const QString &hotelId,
                                                         const std::optional<ActivityFilter> &filter)
{
    const JoinedSelect query = entriesOf(hotelId, filter);
    return db().watch(query.tables(), [query](sql::Connection &connection) {
        QList<ActivityModel> entries;
        for (const JoinedRow &row : query.read(connection))
            entries.append(entryOf(row));
        return entries;
    });
}

Stream<qint64> ActivityDao::watchCountByHotelId(const QString &hotelId, const std::optional<ActivityFilter> &filter)
{
    // The same entries counted by SQLite: a busy day's thousands of entries are not read as
    // models to give one number.
    sql::Select counted(ActivitiesTable().sqlName());
    counted.keepJoinOrder();
    counted.join(UsersTable().sqlName(), col(&User::id).eq(col(&Activity::userId)))
        .column(sql::countAll())
        .where(entriesWhere(hotelId, filter));
    return db().watch(counted.tables(), [statement = counted.build()](sql::Connection &connection) {
        return connection.selectValue(statement.sql, statement.params).toInt64();
    });
}

Stream<Paged<ActivityModel>> ActivityDao::watchPages(QString hotelId, std::optional<ActivityFilter> filter)
{
    // In the order of the entries' index on the date.
    JoinedSelect query = entriesOf(hotelId, filter);
    const QStringList tables = query.tables();
    auto pages = dao::modelPages<ActivityModel>(
        dao::ListQuery(std::move(query), {col(&Activity::date), dao::rowidOf(ActivitiesTable())},
                       sql::Order::Descending),
        &entryOf);
    return dao::watchPaged<ActivityModel>(tables, std::move(pages));
}

QCoro::Task<QList<ActivityModel>> ActivityDao::getUnsyncedActivities()
{
    return readUnsynced<ActivityModel>(db().activities());
}

QCoro::Task<QStringList> ActivityDao::markActivitySynced(QList<ActivityModel> pushed)
{
    return markSyncedIfUnchanged(db().activities(), std::move(pushed));
}

QStringList ActivityDao::markActivitySynced(sql::Connection &connection, const QList<ActivityModel> &pushed)
{
    return detail::markSyncedIfUnchanged(connection, db().activities(), pushed);
}

} // namespace quelmo
