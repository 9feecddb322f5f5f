// The history of the local schema after version 1, one step per version. A step is written out
// as the schema stood at its version, not from today's declarations, so that a later change to a
// table cannot change what an old step does; a test compares each step's result with a new file.

#include "data/database/app_database.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"

#include "platform/sql/connection.h"
#include "platform/sql/error.h"

#include <QRegularExpression>
#include <QStringList>

namespace quelmo {
namespace {

// Version 2: a room number is unique within its hotel, no longer over every hotel (two hotels of
// a group both have a room "101"). SQLite cannot drop a column constraint in place, so "rooms" is
// rebuilt as its documentation describes: a new table, every row copied, the old one dropped, the
// new one renamed, its indexes made again. Renaming the new table rather than the old one leaves
// the other tables' REFERENCES rooms (id) as they are. Every row fits: numbers unique over all
// hotels are unique within each.
//
// The bookmarks go too. Version 1 took them from the records' own "updatedAt" and passed over
// records it could not store (among them the rooms this step now lets in), so the first pull after
// the upgrade asks every collection from the start; records pulled twice are harmless.
void roomNumbersPerHotel(sql::Connection &c)
{
    c.executeOnce(QStringLiteral(
        "CREATE TABLE \"rooms_v2\" (\"id\" TEXT NOT NULL, "
        "\"synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"synced\" IN (0, 1)), "
        "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
        "\"updated_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
        "\"deleted_at\" INTEGER NULL, \"number\" TEXT NOT NULL, \"price\" REAL NOT NULL, "
        "\"capacity\" INTEGER NOT NULL, \"floor\" INTEGER NOT NULL, \"hk_status\" TEXT NOT NULL, "
        "\"occ_status\" TEXT NOT NULL, \"type_id\" TEXT NOT NULL REFERENCES room_types (id), "
        "\"hotel_id\" TEXT NOT NULL REFERENCES hotels (id), PRIMARY KEY (\"id\"))"));
    const QString columns = QStringLiteral(
        "\"id\", \"synced\", \"created_at\", \"updated_at\", \"deleted_at\", \"number\", \"price\", "
        "\"capacity\", \"floor\", \"hk_status\", \"occ_status\", \"type_id\", \"hotel_id\"");
    c.executeOnce(QStringLiteral("INSERT INTO \"rooms_v2\" (%1) SELECT %1 FROM \"rooms\"").arg(columns));
    c.executeOnce(QStringLiteral("DROP TABLE \"rooms\""));
    c.executeOnce(QStringLiteral("ALTER TABLE \"rooms_v2\" RENAME TO \"rooms\""));
    c.executeOnce(QStringLiteral("CREATE INDEX room_hotel_id ON rooms (hotel_id)"));
    c.executeOnce(QStringLiteral("CREATE INDEX room_type_id ON rooms (type_id)"));
    c.executeOnce(QStringLiteral("CREATE UNIQUE INDEX room_hotel_number ON rooms (hotel_id, number)"));
    c.executeOnce(QStringLiteral("DELETE FROM \"sync_meta\""));
}

// Version 3: what the front desk and its lists look up at a hotel's volume, indexed: payments by
// date, stays by arrival, by departure (and arrival), a room's stays by arrival and by departure,
// stays by the time of making, the journal by date, tasks by the time of making and a group's
// clients by name. No row changes.
void volumeLookups(sql::Connection &c)
{
    for (const char *statement : {
             "CREATE INDEX IF NOT EXISTS pay_date ON payments (date)",
             "CREATE INDEX IF NOT EXISTS res_check_in ON reservations (check_in)",
             "CREATE INDEX IF NOT EXISTS res_check_out ON reservations (check_out, check_in)",
             "CREATE INDEX IF NOT EXISTS res_room_check_in ON reservations (room_id, check_in)",
             "CREATE INDEX IF NOT EXISTS res_room_check_out ON reservations (room_id, check_out)",
             "CREATE INDEX IF NOT EXISTS res_created_at ON reservations (created_at)",
             "CREATE INDEX IF NOT EXISTS activity_date ON activities (date)",
             "CREATE INDEX IF NOT EXISTS task_created_at ON tasks (created_at)",
             "CREATE INDEX IF NOT EXISTS client_group_name ON clients (group_id, name COLLATE NOCASE)",
         })
        c.executeOnce(QString::fromLatin1(statement));
}

// Version 4: the local file holds every record the server holds. Two desks may each register the
// same guest (one identity number), give a room of the hotel the same number while one is
// offline, or draw the same reference: the server keeps both records, and a UNIQUE column here
// refused the second for good, so the desks never agreed again. The checks that staff meet when
// they create or edit a record stay in the data access, over live rows. The tables with UNIQUE
// columns (groups and hotels by name, users by e-mail, clients by identity number, reservations
// and tasks by reference) are rebuilt as version 2 rebuilt "rooms", from the statement the file
// holds with its UNIQUE constraints taken out; their indexes are made again as they were. The
// index of a room number within its hotel stays, as a plain index for the data access's check.
void recordsOfEveryDesk(sql::Connection &c)
{
    static const QRegularExpression unique(QStringLiteral(R"re( UNIQUE(?=[,)]))re"));
    for (const char *name : {"groups", "hotels", "users", "clients", "reservations", "tasks"}) {
        const QString table = QString::fromLatin1(name);
        const QString statement =
            c.selectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                          {table})
                .toText();
        QStringList indexes;
        c.forEach(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                 "AND sql IS NOT NULL"),
                  {table}, [&](const sql::Row &row) { indexes.append(row[0].toText()); });
        const QString rebuilt = table + QStringLiteral("_v4");
        QString created = QString(statement).remove(unique);
        const QString head = QStringLiteral("CREATE TABLE \"%1\"").arg(table);
        if (!created.startsWith(head))
            throw sql::Error(sql::code::corrupt,
                             QStringLiteral("unexpected statement of table %1").arg(table));
        created.replace(0, head.size(), QStringLiteral("CREATE TABLE \"%1\"").arg(rebuilt));
        c.executeOnce(created);
        c.executeOnce(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM \"%2\"").arg(rebuilt, table));
        c.executeOnce(QStringLiteral("DROP TABLE \"%1\"").arg(table));
        c.executeOnce(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(rebuilt, table));
        for (const QString &index : std::as_const(indexes))
            c.executeOnce(index);
    }
    c.executeOnce(QStringLiteral("DROP INDEX room_hotel_number"));
    c.executeOnce(QStringLiteral("CREATE INDEX room_hotel_number ON rooms (hotel_id, number)"));
}

// Version 5: what the takings read, indexed so that each payment of a period, and each of the whole
// history, is summed and checked against its stay and client from the indexes alone: payments by
// date and by stay with their amounts, stays and clients by id with what is checked of them. (The
// rooms, a few hundred rows, get none: one on their ids with the hotel leads SQLite to read a
// client's last stay through every stay of the hotel.) No row changes.
void takingsLookups(sql::Connection &c)
{
    for (const char *statement : {
             "CREATE INDEX IF NOT EXISTS pay_date_takings ON payments (date, deleted_at, reservation_id, "
             "amount)",
             "CREATE INDEX IF NOT EXISTS pay_res_takings ON payments (reservation_id, deleted_at, amount)",
             "CREATE INDEX IF NOT EXISTS res_id_live ON reservations (id, deleted_at, room_id, client_id)",
             "CREATE INDEX IF NOT EXISTS client_id_live ON clients (id, deleted_at)",
         })
        c.executeOnce(QString::fromLatin1(statement));
}

// Version 6: a group's clients indexed in the order a reader gives their names, accents and case
// aside (the collation "names"), in place of SQLite's ASCII-only NOCASE, which put "Élodie" after
// "Zoé". No row changes.
void clientNamesAsRead(sql::Connection &c)
{
    c.executeOnce(QStringLiteral("DROP INDEX IF EXISTS client_group_name"));
    c.executeOnce(QStringLiteral("CREATE INDEX client_group_name ON clients (group_id, name COLLATE names)"));
}

// Version 7: what each hotel took per local day, kept by triggers on the payments, stays, rooms
// and clients, so that the figures of a period read its days rather than its payments; filled
// from the stored rows and keyed in the zone of the upgrade (takings_summary.h).
void takingsPerDay(sql::Connection &c)
{
    for (const SchemaEntity &entity : takings::entities())
        c.executeOnce(entity.createStatement);
    takings::rebuild(c);
}

// Version 8: the stays by status and arrival, so that the automatic check-in and check-out of
// every synchronisation run (the first one at sign-in) read the few stays they may move, not
// every stay that has left. No row changes.
void dueStaysIndexed(sql::Connection &c)
{
    c.executeOnce(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS res_status_check_in ON reservations (stay_status, check_in)"));
}

// Version 9: nothing of the stored schema needs a function or collation that only this
// application registers, so that the stock sqlite3 program checks, vacuums, recovers, dumps and
// writes the file. The clients get their names' sort key, filled here and kept by the application
// (sort_keys.h), and the register's index takes it in place of the collation "names"; the
// takings' triggers read the zone's offsets from a table in place of local_day(), filled with
// the sums again in the zone of the upgrade.
void standardFile(sql::Connection &c)
{
    // A file whose mark is older than its tables may have the column already.
    if (c.selectValue(QStringLiteral("SELECT 1 FROM pragma_table_info('clients') WHERE name = 'name_key'"))
            .isNull())
        c.executeOnce(QStringLiteral("ALTER TABLE clients ADD COLUMN \"name_key\" TEXT NULL"));
    for (const char *statement : {
             "UPDATE clients SET name_key = name_key(name)",
             "DROP INDEX IF EXISTS client_group_name",
             "CREATE INDEX client_group_name ON clients (group_id, name_key)",
             "DROP INDEX IF EXISTS client_name_unkept",
             "CREATE INDEX client_name_unkept ON clients (name_key) WHERE name_key IS NULL",
             "DROP TRIGGER IF EXISTS client_name_renamed",
             "CREATE TRIGGER client_name_renamed AFTER UPDATE OF name ON clients WHEN NEW.name IS NOT "
             "OLD.name AND NEW.name_key IS OLD.name_key BEGIN UPDATE clients SET name_key = NULL WHERE "
             "rowid = NEW.rowid; END",
         })
        c.executeOnce(QString::fromLatin1(statement));
    for (const char *what : {"payment", "stay", "room", "client"})
        for (const char *change : {"added", "removed", "changed"})
            c.executeOnce(QStringLiteral("DROP TRIGGER IF EXISTS takings_%1_%2")
                              .arg(QLatin1String(what), QLatin1String(change)));
    c.executeOnce(QStringLiteral("DROP TRIGGER IF EXISTS takings_day_emptied"));
    for (const SchemaEntity &entity : takings::entities())
        c.executeOnce(entity.createStatement);
    takings::rebuild(c);
}

// Version 10: the rooms get their numbers' sort key (sort_keys.h), filled here, and each hotel's
// rooms are indexed on it, so that the room cards seek their next page in number order.
void roomNumbersInOrder(sql::Connection &c)
{
    if (c.selectValue(QStringLiteral("SELECT 1 FROM pragma_table_info('rooms') WHERE name = 'number_key'"))
            .isNull())
        c.executeOnce(QStringLiteral("ALTER TABLE rooms ADD COLUMN \"number_key\" TEXT NULL"));
    for (const char *statement : {
             "UPDATE rooms SET number_key = number_key(number)",
             "CREATE INDEX IF NOT EXISTS room_hotel_number_key ON rooms (hotel_id, number_key)",
             "DROP INDEX IF EXISTS room_number_unkept",
             "CREATE INDEX room_number_unkept ON rooms (number_key) WHERE number_key IS NULL",
             "DROP TRIGGER IF EXISTS room_number_renamed",
             "CREATE TRIGGER room_number_renamed AFTER UPDATE OF number ON rooms WHEN NEW.number IS NOT "
             "OLD.number AND NEW.number_key IS OLD.number_key BEGIN UPDATE rooms SET number_key = NULL "
             "WHERE rowid = NEW.rowid; END",
         })
        c.executeOnce(QString::fromLatin1(statement));
}

// Version 11: what the UNIQUE constraints indexed until version 4 and writes still look up,
// indexed again as plain lookups: a new stay's or task's free reference, a guest's identity
// number and a user's e-mail checked on entry, and the e-mail of a sign-in. No row changes.
void valueLookups(sql::Connection &c)
{
    for (const char *statement : {
             "CREATE INDEX IF NOT EXISTS res_reference ON reservations (reference)",
             "CREATE INDEX IF NOT EXISTS task_reference ON tasks (reference)",
             "CREATE INDEX IF NOT EXISTS client_id_number ON clients (id_number)",
             "CREATE INDEX IF NOT EXISTS user_email ON users (email)",
         })
        c.executeOnce(QString::fromLatin1(statement));
}

// Version 12: the time a guest left, for a stay checked out before its check-out, kept with the
// stay (and sent with it) so that every desk counts the nights the guest was in house. Every
// stored stay keeps none: those checked out so far count to their check-out.
void staysKeepTheirDeparture(sql::Connection &c)
{
    c.executeOnce(QStringLiteral("ALTER TABLE \"reservations\" ADD COLUMN \"departed_at\" INTEGER NULL"));
}

// Version 13: the stays by their length, so that the stays overlapping a period are sought between
// the earliest arrival the longest stay allows and the period's end; and the stays counted per
// hotel and local day, kept by triggers on the stays, rooms, types and guests, so that the
// occupancy figures of a period read its days rather than its stays; filled from the stored rows
// in the zone of the takings' offsets (stay_days_summary.h).
void staysByLengthAndDay(sql::Connection &c)
{
    c.executeOnce(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS res_length ON reservations ((check_out - check_in))"));
    for (const SchemaEntity &entity : stayDays::entities())
        c.executeOnce(entity.createStatement);
    stayDays::rebuild(c);
}

// Version 14: a client's lookup by id carries the name, so that the planning's month reads each
// stay's guest from the index alone rather than from the client's row. SQLite cannot widen an
// index in place: it is dropped and made again under its name. No row changes.
void clientNamesById(sql::Connection &c)
{
    c.executeOnce(QStringLiteral("DROP INDEX IF EXISTS client_id_live"));
    c.executeOnce(QStringLiteral("CREATE INDEX IF NOT EXISTS client_id_live ON clients (id, deleted_at, name)"));
}

// Version 15: a room's stays by arrival with what the planning's tiles show and check (their
// days, whether live and uncancelled, the guest, the payment's status, the id), so that the month's stays
// and each row's first arrival are read from the index alone. No row changes.
void planningTilesIndexed(sql::Connection &c)
{
    for (const IndexDefinition &index : planningIndexes())
        c.executeOnce(index.createStatement);
}

} // namespace

void addStepColumns(sql::Connection &connection)
{
    static const char *const s_columns[][3] = {
        {"clients", "name_key", "TEXT NULL"},
        {"rooms", "number_key", "TEXT NULL"},
        {"reservations", "departed_at", "INTEGER NULL"},
    };
    for (const auto &[table, column, definition] : s_columns) {
        const QString name = QString::fromLatin1(table);
        const bool tableHeld =
            !connection.selectValue(QStringLiteral("SELECT 1 FROM pragma_table_info(?)"), {sql::Value(name)})
                 .isNull();
        const bool columnHeld = !connection
                                     .selectValue(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                                                  {sql::Value(name), sql::Value(QString::fromLatin1(column))})
                                     .isNull();
        if (tableHeld && !columnHeld)
            connection.executeOnce(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3")
                                       .arg(name, QLatin1String(column), QLatin1String(definition)));
    }
}

const std::vector<SchemaStep> &appSchemaSteps()
{
    static const std::vector<SchemaStep> s_steps{
        {2, QStringLiteral("room numbers unique within their hotel"), &roomNumbersPerHotel},
        {3, QStringLiteral("the lookups of a hotel's volume indexed"), &volumeLookups},
        {4, QStringLiteral("every desk's records held, uniqueness checked on entry"), &recordsOfEveryDesk},
        {5, QStringLiteral("the takings' lookups indexed"), &takingsLookups},
        {6, QStringLiteral("client names indexed as read"), &clientNamesAsRead},
        {7, QStringLiteral("the takings per day kept"), &takingsPerDay},
        {8, QStringLiteral("the stays due for check-in or check-out indexed"), &dueStaysIndexed},
        {9, QStringLiteral("a file any SQLite program reads and writes"), &standardFile},
        {10, QStringLiteral("rooms kept in number order"), &roomNumbersInOrder},
        {11, QStringLiteral("the values writes look up indexed"), &valueLookups},
        {12, QStringLiteral("a stay keeps the time its guest left"), &staysKeepTheirDeparture},
        {13, QStringLiteral("the stays indexed by length and counted per day"), &staysByLengthAndDay},
        {14, QStringLiteral("the clients' names indexed by id"), &clientNamesById},
        {15, QStringLiteral("the planning's tiles indexed"), &planningTilesIndexed},
    };
    return s_steps;
}

} // namespace quelmo
