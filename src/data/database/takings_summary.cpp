#include "data/database/takings_summary.h"

#include "data/database/stay_days_summary.h"

#include "platform/local_zone.h"
#include "platform/sql/connection.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace quelmo::takings {
namespace {

// Adds the rows of a SELECT giving (hotel_id, day, amount, payments) to the sums: a key already
// held grows by them (a negative amount and count take away).
QString addRows(const QString &select)
{
    return QStringLiteral("INSERT INTO takings_by_day (hotel_id, day, amount, payments) %1 "
                          "ON CONFLICT (hotel_id, day) DO UPDATE SET amount = amount + excluded.amount, "
                          "payments = payments + excluded.payments")
        .arg(select);
}

// The sign of a change: what a row in its former state took away, in its new state adds.
enum class Sign { Add, Remove };

QString withSign(Sign sign, const QString &expr)
{
    return sign == Sign::Add ? expr : QStringLiteral("-") + expr;
}

// One payment in the state `row` (NEW or OLD), counted when it and its stay, room and client are
// live.
QString onePayment(Sign sign, const QString &row)
{
    return addRows(QStringLiteral("SELECT m.hotel_id, %4, %2, %3 FROM reservations r "
                                  "JOIN rooms m ON m.id = r.room_id JOIN clients c ON c.id = r.client_id "
                                  "WHERE r.id = %1.reservation_id AND %1.deleted_at IS NULL AND "
                                  "r.deleted_at IS NULL AND m.deleted_at IS NULL AND c.deleted_at IS NULL")
                       .arg(row, withSign(sign, countedAmount(row + QStringLiteral(".amount"))),
                            withSign(sign, QStringLiteral("1")), localDayOf(row + QStringLiteral(".date"))));
}

// The live payments chosen by `fromWhere` (FROM ... WHERE ..., the payments named p), summed per
// hotel (`hotel`) and local day.
QString paymentsPerDay(Sign sign, const QString &hotel, const QString &fromWhere)
{
    return addRows(
        QStringLiteral("SELECT %1, %5, %2, %3 %4 AND p.deleted_at IS NULL GROUP BY %1, %5")
            .arg(hotel,
                 withSign(sign, QStringLiteral("TOTAL(%1)").arg(countedAmount(QStringLiteral("p.amount")))),
                 withSign(sign, QStringLiteral("COUNT(*)")), fromWhere, localDayOf(QStringLiteral("p.date"))));
}

// The payments of the stay in the state `row`, counted when it, its room and its client are live.
QString paymentsOfStay(Sign sign, const QString &row)
{
    return paymentsPerDay(
        sign, QStringLiteral("m.hotel_id"),
        QStringLiteral("FROM payments p, rooms m, clients c WHERE p.reservation_id = %1.id "
                       "AND m.id = %1.room_id AND m.deleted_at IS NULL AND c.id = %1.client_id "
                       "AND c.deleted_at IS NULL AND %1.deleted_at IS NULL")
            .arg(row));
}

// The payments of the live stays of the room in the state `row`, counted for its hotel when it
// and each stay's client are live.
QString paymentsOfRoom(Sign sign, const QString &row)
{
    return paymentsPerDay(
        sign, row + QStringLiteral(".hotel_id"),
        QStringLiteral("FROM reservations r JOIN payments p ON p.reservation_id = r.id "
                       "JOIN clients c ON c.id = r.client_id WHERE r.room_id = %1.id AND "
                       "r.deleted_at IS NULL AND c.deleted_at IS NULL AND %1.deleted_at IS NULL")
            .arg(row));
}

// The payments of the live stays of the client in the state `row`, counted for the hotel of each
// stay's room when it is live.
QString paymentsOfClient(Sign sign, const QString &row)
{
    return paymentsPerDay(
        sign, QStringLiteral("m.hotel_id"),
        QStringLiteral("FROM reservations r JOIN rooms m ON m.id = r.room_id JOIN payments p ON "
                       "p.reservation_id = r.id WHERE r.client_id = %1.id AND r.deleted_at IS "
                       "NULL AND m.deleted_at IS NULL AND %1.deleted_at IS NULL")
            .arg(row));
}

using Body = QString (*)(Sign, const QString &);

SchemaEntity trigger(const QString &name, const QString &event, const QString &when, const QStringList &body)
{
    QString statement = QStringLiteral("CREATE TRIGGER %1 AFTER %2").arg(name, event);
    if (!when.isEmpty())
        statement += QStringLiteral(" WHEN ") + when;
    statement += QStringLiteral(" BEGIN ") + body.join(QStringLiteral("; ")) + QStringLiteral("; END");
    return {SchemaEntity::Kind::Trigger, name, statement, true};
}

// The three triggers of a table: a row inserted adds, one deleted takes away, one whose `columns`
// changed as `changed` says takes away its former state and adds its new one. Rows deleted
// already (deleted_at set) add nothing either way.
void triggersOf(std::vector<SchemaEntity> &entities, const QString &what, const QString &table,
                const QString &columns, const QString &changed, Body body)
{
    const QString prefix = QStringLiteral("takings_") + what;
    entities.push_back(trigger(prefix + QStringLiteral("_added"), QStringLiteral("INSERT ON ") + table,
                               QStringLiteral("NEW.deleted_at IS NULL"),
                               {body(Sign::Add, QStringLiteral("NEW"))}));
    entities.push_back(trigger(prefix + QStringLiteral("_removed"), QStringLiteral("DELETE ON ") + table,
                               QStringLiteral("OLD.deleted_at IS NULL"),
                               {body(Sign::Remove, QStringLiteral("OLD"))}));
    entities.push_back(
        trigger(prefix + QStringLiteral("_changed"), QStringLiteral("UPDATE OF %1 ON %2").arg(columns, table),
                QStringLiteral("(OLD.deleted_at IS NULL OR NEW.deleted_at IS NULL) AND (%1)").arg(changed),
                {body(Sign::Remove, QStringLiteral("OLD")), body(Sign::Add, QStringLiteral("NEW"))}));
}

// What changes whether a row counts: its id (what the others name it by) and whether it is live.
QString idOrLiveness()
{
    return QStringLiteral("OLD.id IS NOT NEW.id OR OLD.deleted_at IS NOT NEW.deleted_at");
}

} // namespace

QString localDayOf(const QString &seconds)
{
    // The offset of the latest span that began at or before the instant, sought on the spans'
    // integer key. The shift by a million days keeps the dividend positive for any instant after
    // the year -770, so that SQLite's integer division (towards zero) is the floor.
    return QStringLiteral("(CAST((%1 + COALESCE((SELECT o.utc_offset FROM takings_zone_offsets o WHERE "
                          "o.since <= %1 ORDER BY o.since DESC LIMIT 1), 0) + 86400000000) / 86400 AS "
                          "INTEGER) - 1000000)")
        .arg(seconds);
}

QString localSecondsOf(const QString &seconds)
{
    return QStringLiteral("(%1 + COALESCE((SELECT o.utc_offset FROM takings_zone_offsets o WHERE o.since <= %1 "
                          "ORDER BY o.since DESC LIMIT 1), 0))")
        .arg(seconds);
}

QString countedAmount(const QString &amount)
{
    return QStringLiteral("CASE WHEN abs(%1) <= 1.7976931348623157e308 THEN %1 ELSE 0 END").arg(amount);
}

std::vector<SchemaEntity> entities()
{
    std::vector<SchemaEntity> list{
        {SchemaEntity::Kind::Table, dailyTable,
         QStringLiteral("CREATE TABLE IF NOT EXISTS \"takings_by_day\" (\"hotel_id\" TEXT NOT NULL, "
                        "\"day\" INTEGER NOT NULL, \"amount\" REAL NOT NULL, \"payments\" INTEGER NOT NULL, "
                        "PRIMARY KEY (\"hotel_id\", \"day\"))"),
         true},
        {SchemaEntity::Kind::Table, zoneTable,
         QStringLiteral("CREATE TABLE IF NOT EXISTS \"takings_zone\" (\"zone\" TEXT NOT NULL)"), true},
        offsetsEntity(),
    };
    triggersOf(list, QStringLiteral("payment"), QStringLiteral("payments"),
               QStringLiteral("id, amount, date, reservation_id, deleted_at"),
               idOrLiveness() +
                   QStringLiteral(" OR OLD.amount IS NOT NEW.amount OR OLD.date IS NOT NEW.date OR "
                                  "OLD.reservation_id IS NOT NEW.reservation_id"),
               onePayment);
    triggersOf(list, QStringLiteral("stay"), QStringLiteral("reservations"),
               QStringLiteral("id, room_id, client_id, deleted_at"),
               idOrLiveness() +
                   QStringLiteral(" OR OLD.room_id IS NOT NEW.room_id OR OLD.client_id IS NOT NEW.client_id"),
               paymentsOfStay);
    triggersOf(list, QStringLiteral("room"), QStringLiteral("rooms"),
               QStringLiteral("id, hotel_id, deleted_at"),
               idOrLiveness() + QStringLiteral(" OR OLD.hotel_id IS NOT NEW.hotel_id"), paymentsOfRoom);
    triggersOf(list, QStringLiteral("client"), QStringLiteral("clients"), QStringLiteral("id, deleted_at"),
               idOrLiveness(), paymentsOfClient);
    // A day whose last counted payment went has no row (and no rounding left of its sum).
    list.push_back(trigger(
        QStringLiteral("takings_day_emptied"), QStringLiteral("UPDATE OF payments ON takings_by_day"),
        QStringLiteral("NEW.payments = 0"),
        {QStringLiteral("DELETE FROM takings_by_day WHERE hotel_id = NEW.hotel_id AND day = NEW.day")}));
    return list;
}

bool isHeldBy(const std::vector<SchemaEntity> &entities)
{
    return std::any_of(entities.begin(), entities.end(), [](const SchemaEntity &entity) {
        return entity.kind == SchemaEntity::Kind::Table && entity.name == dailyTable;
    });
}

SchemaEntity offsetsEntity()
{
    return {SchemaEntity::Kind::Table, offsetsTable,
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"takings_zone_offsets\" (\"since\" INTEGER NOT NULL, "
                           "\"utc_offset\" INTEGER NOT NULL, PRIMARY KEY (\"since\"))"),
            true};
}

void writeZoneOffsets(sql::Connection &connection)
{
    connection.execute(QStringLiteral("DELETE FROM takings_zone_offsets"));
    // From 1900 to 2200: every instant a payment may carry. Before the first transition the
    // offset of 1900 holds, after the last one the last.
    const QDateTime from = QDateTime::fromSecsSinceEpoch(-2208988800, QTimeZone::utc());
    const QDateTime to = QDateTime::fromSecsSinceEpoch(7258118400, QTimeZone::utc());
    const QString insert =
        QStringLiteral("INSERT INTO takings_zone_offsets (since, utc_offset) VALUES (?, ?)");
    int last = LocalZone::offsetAt(from.toSecsSinceEpoch());
    connection.execute(insert, {std::numeric_limits<qint64>::min(), qint64(last)});
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.hasTransitions())
        return;
    for (const QTimeZone::OffsetData &transition : zone.transitions(from, to)) {
        const qint64 since = transition.atUtc.toSecsSinceEpoch();
        // The offset the conversions use from that instant, which local_day() gives too.
        const int offset = LocalZone::offsetAt(since);
        if (offset == last)
            continue;
        connection.execute(insert, {since, qint64(offset)});
        last = offset;
    }
}

void rebuild(sql::Connection &connection)
{
    writeZoneOffsets(connection);
    connection.execute(QStringLiteral("DELETE FROM takings_by_day"));
    connection.execute(
        QStringLiteral(
            "INSERT INTO takings_by_day (hotel_id, day, amount, payments) SELECT m.hotel_id, "
            "%2, TOTAL(%1), COUNT(*) FROM payments p JOIN reservations r ON r.id = "
            "p.reservation_id JOIN rooms m ON m.id = r.room_id JOIN clients c ON c.id = r.client_id "
            "WHERE p.deleted_at IS NULL AND r.deleted_at IS NULL AND m.deleted_at IS NULL AND "
            "c.deleted_at IS NULL GROUP BY m.hotel_id, %2")
            .arg(countedAmount(QStringLiteral("p.amount")), localDayOf(QStringLiteral("p.date"))));
    stayDays::rebuild(connection);
    connection.execute(QStringLiteral("DELETE FROM takings_zone"));
    connection.execute(QStringLiteral("INSERT INTO takings_zone (zone) VALUES (?)"),
                       {QString::fromUtf8(LocalZone::id())});
}

bool keyedInLocalZone(sql::Connection &connection)
{
    const sql::Value zone = connection.selectValue(QStringLiteral("SELECT zone FROM takings_zone LIMIT 1"));
    return !zone.isNull() && zone.toText() == QString::fromUtf8(LocalZone::id());
}

void keepInLocalZone(sql::Connection &connection)
{
    if (keyedInLocalZone(connection))
        return;
    connection.transaction([](sql::Connection &c) { rebuild(c); });
}

} // namespace quelmo::takings
