#include "data/database/stay_days_summary.h"

#include "data/database/takings_summary.h"
#include "platform/sql/connection.h"

#include <QStringList>

namespace quelmo::stayDays {
namespace {

enum class Sign { Add, Remove };

// The local day (days since 1970-01-01) of the instant `seconds`, shifted by `shift` seconds of
// wall-clock time first: 0 gives its day, 43199 the first day whose noon is at or after it.
QString localDay(const QString &seconds, int shift)
{
    return QStringLiteral("(CAST((%1 + %2 + 86400000000) / 86400 AS INTEGER) - 1000000)")
        .arg(takings::localSecondsOf(seconds))
        .arg(shift);
}

// When the stay in the state `row` stopped taking up its room (dao::stayEnd): a guest checked out
// early at the time they left, a no-show at the check-in, any other at the check-out.
QString stayEnd(const QString &row)
{
    return QStringLiteral("(CASE %1.stay_status WHEN 'checkedOut' THEN COALESCE(MIN(%1.check_out, "
                          "%1.departed_at), %1.check_out) WHEN 'noShow' THEN %1.check_in ELSE %1.check_out END)")
        .arg(row);
}

// Adds to the counts (or takes away) the days of the stays that `stays` selects: a SELECT giving
// each counted stay's hotel ("hotel"), check-in ("ci") and end ("e"). A stay spends the nights of
// the days from its check-in's to its end's, and is in house at the noons from the first at or
// after its check-in to the last before its end; the days run through both, two steps per day
// number (high and low part), each sought on its key. The stays' days are worked out once per stay
// (the LIMIT keeps SQLite from folding them into every step's row).
QString addDays(Sign sign, const QString &stays)
{
    const QString minus = sign == Sign::Add ? QString() : QStringLiteral("-");
    const QString day = QStringLiteral("(s.a + h.n * 1024 + l.n)");
    return QStringLiteral(
               "INSERT INTO stays_by_day (hotel_id, day, in_house, nights) SELECT s.hotel, %1, %2(%1 >= "
               "s.noon), %2(%1 < s.last) FROM (SELECT hotel, %4 AS a, %5 AS noon, %6 AS last, %7 AS past "
               "FROM (%3) LIMIT -1) AS s JOIN stays_day_steps AS h ON h.n <= (s.past - s.a - 1) / 1024 JOIN "
               "stays_day_steps AS l ON l.n < s.past - s.a - h.n * 1024 WHERE %1 >= s.noon OR %1 < s.last ON CONFLICT (hotel_id, "
               "day) DO UPDATE SET in_house = in_house + excluded.in_house, nights = nights + excluded.nights")
        .arg(day, minus, stays, localDay(QStringLiteral("ci"), 0), localDay(QStringLiteral("ci"), 43199),
             localDay(QStringLiteral("e"), 0), localDay(QStringLiteral("e"), 43199));
}

// A stay counts while it is live and not cancelled.
QString stayCounts(const QString &row)
{
    return QStringLiteral("%1.deleted_at IS NULL AND %1.is_cancelled = 0").arg(row);
}

// The stay in the state `row`, with its room, type and guest as they are.
QString oneStay(Sign sign, const QString &row)
{
    return addDays(sign, QStringLiteral("SELECT m.hotel_id AS hotel, %1.check_in AS ci, %2 AS e FROM rooms m "
                                        "JOIN room_types t ON t.id = m.type_id JOIN clients c ON c.id = "
                                        "%1.client_id WHERE m.id = %1.room_id AND %3 AND m.deleted_at IS NULL "
                                        "AND t.deleted_at IS NULL AND c.deleted_at IS NULL")
                             .arg(row, stayEnd(row), stayCounts(row)));
}

// The stays of the room in the state `row`, counted for its hotel.
QString staysOfRoom(Sign sign, const QString &row)
{
    return addDays(sign, QStringLiteral("SELECT %1.hotel_id AS hotel, r.check_in AS ci, %2 AS e FROM "
                                        "reservations r JOIN room_types t ON t.id = %1.type_id JOIN clients c "
                                        "ON c.id = r.client_id WHERE r.room_id = %1.id AND %1.deleted_at IS "
                                        "NULL AND t.deleted_at IS NULL AND %3 AND c.deleted_at IS NULL")
                             .arg(row, stayEnd(QStringLiteral("r")), stayCounts(QStringLiteral("r"))));
}

// The stays in the rooms of the type in the state `row`.
QString staysOfType(Sign sign, const QString &row)
{
    return addDays(sign, QStringLiteral("SELECT m.hotel_id AS hotel, r.check_in AS ci, %2 AS e FROM rooms m "
                                        "JOIN reservations r ON r.room_id = m.id JOIN clients c ON c.id = "
                                        "r.client_id WHERE m.type_id = %1.id AND %1.deleted_at IS NULL AND "
                                        "m.deleted_at IS NULL AND %3 AND c.deleted_at IS NULL")
                             .arg(row, stayEnd(QStringLiteral("r")), stayCounts(QStringLiteral("r"))));
}

// The stays of the guest in the state `row`.
QString staysOfGuest(Sign sign, const QString &row)
{
    return addDays(sign, QStringLiteral("SELECT m.hotel_id AS hotel, r.check_in AS ci, %2 AS e FROM "
                                        "reservations r JOIN rooms m ON m.id = r.room_id JOIN room_types t ON "
                                        "t.id = m.type_id WHERE r.client_id = %1.id AND %1.deleted_at IS NULL "
                                        "AND %3 AND m.deleted_at IS NULL AND t.deleted_at IS NULL")
                             .arg(row, stayEnd(QStringLiteral("r")), stayCounts(QStringLiteral("r"))));
}

using Body = QString (*)(Sign, const QString &);

SchemaEntity trigger(const QString &name, const QString &event, const QString &when, const QStringList &body)
{
    return {SchemaEntity::Kind::Trigger, name,
            QStringLiteral("CREATE TRIGGER %1 AFTER %2 WHEN %3 BEGIN %4; END")
                .arg(name, event, when, body.join(QStringLiteral("; "))),
            true};
}

// The three triggers of a table: a row inserted adds, one deleted takes away, one whose `columns`
// changed takes away its former state and adds its new one. `live` tells, over NEW or OLD,
// whether a row may count at all.
void triggersOf(std::vector<SchemaEntity> &entities, const QString &what, const QString &table,
                const QStringList &columns, const QString &live, Body body)
{
    const QString prefix = QStringLiteral("stay_days_") + what;
    const auto liveAs = [&live](const char *row) { return QString(live).replace(QStringLiteral("%R"), QLatin1String(row)); };
    QStringList changed;
    for (const QString &column : columns)
        changed.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(column));
    entities.push_back(trigger(prefix + QStringLiteral("_added"), QStringLiteral("INSERT ON ") + table,
                               liveAs("NEW"), {body(Sign::Add, QStringLiteral("NEW"))}));
    entities.push_back(trigger(prefix + QStringLiteral("_removed"), QStringLiteral("DELETE ON ") + table,
                               liveAs("OLD"), {body(Sign::Remove, QStringLiteral("OLD"))}));
    entities.push_back(trigger(
        prefix + QStringLiteral("_changed"),
        QStringLiteral("UPDATE OF %1 ON %2").arg(columns.join(QStringLiteral(", ")), table),
        QStringLiteral("(%1 OR %2) AND (%3)").arg(liveAs("OLD"), liveAs("NEW"), changed.join(QStringLiteral(" OR "))),
        {body(Sign::Remove, QStringLiteral("OLD")), body(Sign::Add, QStringLiteral("NEW"))}));
}

} // namespace

std::vector<SchemaEntity> entities()
{
    std::vector<SchemaEntity> list{
        {SchemaEntity::Kind::Table, dailyTable,
         QStringLiteral("CREATE TABLE IF NOT EXISTS \"stays_by_day\" (\"hotel_id\" TEXT NOT NULL, \"day\" "
                        "INTEGER NOT NULL, \"in_house\" INTEGER NOT NULL, \"nights\" INTEGER NOT NULL, "
                        "PRIMARY KEY (\"hotel_id\", \"day\"))"),
         true},
        {SchemaEntity::Kind::Table, stepsTable,
         QStringLiteral("CREATE TABLE IF NOT EXISTS \"stays_day_steps\" (\"n\" INTEGER PRIMARY KEY)"), true},
    };
    const QString live = QStringLiteral("%R.deleted_at IS NULL");
    triggersOf(list, QStringLiteral("stay"), QStringLiteral("reservations"),
               {QStringLiteral("id"), QStringLiteral("room_id"), QStringLiteral("client_id"),
                QStringLiteral("check_in"), QStringLiteral("check_out"), QStringLiteral("stay_status"),
                QStringLiteral("departed_at"), QStringLiteral("is_cancelled"), QStringLiteral("deleted_at")},
               QStringLiteral("%R.deleted_at IS NULL AND %R.is_cancelled = 0"), oneStay);
    triggersOf(list, QStringLiteral("room"), QStringLiteral("rooms"),
               {QStringLiteral("id"), QStringLiteral("hotel_id"), QStringLiteral("type_id"),
                QStringLiteral("deleted_at")},
               live, staysOfRoom);
    triggersOf(list, QStringLiteral("type"), QStringLiteral("room_types"),
               {QStringLiteral("id"), QStringLiteral("deleted_at")}, live, staysOfType);
    triggersOf(list, QStringLiteral("guest"), QStringLiteral("clients"),
               {QStringLiteral("id"), QStringLiteral("deleted_at")}, live, staysOfGuest);
    // A day whose last counted stay went has no row.
    list.push_back(trigger(QStringLiteral("stay_days_emptied"),
                           QStringLiteral("UPDATE OF in_house, nights ON stays_by_day"),
                           QStringLiteral("NEW.in_house = 0 AND NEW.nights = 0"),
                           {QStringLiteral("DELETE FROM stays_by_day WHERE hotel_id = NEW.hotel_id AND day = NEW.day")}));
    return list;
}

void rebuild(sql::Connection &connection)
{
    if (connection
            .selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {dailyTable})
            .isNull())
        return;
    connection.execute(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM n WHERE v < "
                                      "1023) INSERT OR IGNORE INTO stays_day_steps (n) SELECT v FROM n"));
    connection.execute(QStringLiteral("DELETE FROM stays_by_day"));
    // Every counted stay at once: the same days as the triggers add, summed per hotel and day.
    connection.execute(
        QStringLiteral("INSERT INTO stays_by_day (hotel_id, day, in_house, nights) SELECT hotel_id, day, "
                       "SUM(in_house), SUM(nights) FROM (SELECT s.hotel AS hotel_id, (s.a + h.n * 1024 + l.n) "
                       "AS day, ((s.a + h.n * 1024 + l.n) >= s.noon) AS in_house, ((s.a + h.n * 1024 + l.n) < "
                       "s.last) AS nights FROM (SELECT hotel, %2 AS a, %3 AS noon, %4 AS last, %5 AS past FROM "
                       "(%1) LIMIT -1) AS s JOIN stays_day_steps AS h ON h.n <= (s.past - s.a - 1) / 1024 JOIN "
                       "stays_day_steps AS l ON l.n < s.past - s.a - h.n * 1024) GROUP BY hotel_id, day "
                       "HAVING SUM(in_house) <> 0 OR SUM(nights) <> 0")
            .arg(QStringLiteral("SELECT m.hotel_id AS hotel, r.check_in AS ci, %1 AS e FROM reservations r JOIN "
                                "rooms m ON m.id = r.room_id JOIN room_types t ON t.id = m.type_id JOIN clients c "
                                "ON c.id = r.client_id WHERE %2 AND m.deleted_at IS NULL AND t.deleted_at IS NULL "
                                "AND c.deleted_at IS NULL")
                     .arg(stayEnd(QStringLiteral("r")), stayCounts(QStringLiteral("r"))),
                 localDay(QStringLiteral("ci"), 0), localDay(QStringLiteral("ci"), 43199),
                 localDay(QStringLiteral("e"), 0), localDay(QStringLiteral("e"), 43199)));
}

} // namespace quelmo::stayDays
