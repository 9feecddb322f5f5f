// The history of the local schema after version 1, one step per version. A step is written out
// as the schema stood at its version, not from today's declarations, so that a later change to a
// table cannot change what an old step does; a test compares each step's result with a new file.

#include "data/database/app_database.h"

#include "platform/sql/connection.h"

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

// Version 4: a group's clients indexed in the order a reader gives their names, accents and case
// aside (the collation "names"), in place of SQLite's ASCII-only NOCASE, which put "Élodie" after
// "Zoé". No row changes.
void clientNamesAsRead(sql::Connection &c)
{
    c.executeOnce(QStringLiteral("DROP INDEX IF EXISTS client_group_name"));
    c.executeOnce(QStringLiteral("CREATE INDEX client_group_name ON clients (group_id, name COLLATE names)"));
}

} // namespace

const std::vector<SchemaStep> &appSchemaSteps()
{
    static const std::vector<SchemaStep> s_steps{
        {2, QStringLiteral("room numbers unique within their hotel"), &roomNumbersPerHotel},
        {3, QStringLiteral("the lookups of a hotel's volume indexed"), &volumeLookups},
        {4, QStringLiteral("client names indexed as read"), &clientNamesAsRead},
    };
    return s_steps;
}

} // namespace quelmo
