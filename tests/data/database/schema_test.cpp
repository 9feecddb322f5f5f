/*
 * Checks the SQLite schema the application creates and how older files are upgraded to it.
 * Expected statements are spelled out as text (tables, then indexes, then the clients' and rooms'
 * key entities). They are compared both with appSchemaEntities() and with what sqlite_master
 * stores in a new file, after asStoredBySqlite strips what SQLite drops. Older files are rebuilt
 * from the current entities: isIndexAfter skips those a later version added, and the beforeVersion
 * helpers rewrite statements to their earlier form. The file's user_version is then stamped, and
 * AppDatabase::resetForTesting opens and upgrades it. rowsOf compares rows before and after;
 * storedSchema compares the schema with that of a fresh file.
 */
#include "data/database/app_database.h"
#include "data/database/sort_keys.h"
#include "data/database/tables.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"
#include "support/async_test.h"
#include "platform/sql/connection.h"
#include "platform/sql/error.h"
#include "support/temp_dir.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

using namespace quelmo;

namespace {

// The expected statements, written out from the schema's description (not from its declarations).
const QString common = QStringLiteral(
    "\"id\" TEXT NOT NULL, "
    "\"synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"synced\" IN (0, 1)), "
    "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
    "\"deleted_at\" INTEGER NULL, ");
// The default that fills a date column with the current Unix time in whole seconds. The date
// columns of activities, payments and reservation extras use it.
const QString now = QStringLiteral("DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

QString table(const QString &name, const QString &own)
{
    // Wraps a table's own columns between the five common ones and the primary key on id. Example:
    // table("amenities", "\"label\" TEXT NOT NULL") gives CREATE TABLE IF NOT EXISTS "amenities"
    // (, the common columns, "label" TEXT NOT NULL, PRIMARY KEY ("id"));.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (").arg(name) + common + own +
           QStringLiteral(", PRIMARY KEY (\"id\"));");
}

const std::vector<std::pair<QString, QString>> &expectedTables()
{
    // Eighteen tables, in the order the first test expects them in the file. sync_meta alone is
    // written out in full, since it has none of the common columns and its key, not an id, is the
    // primary key.
    static const std::vector<std::pair<QString, QString>> tables{
        {"groups", table("groups", "\"name\" TEXT NOT NULL, \"logo\" TEXT NULL, \"address\" TEXT NULL, "
                                   "\"website\" TEXT NULL")},
        {"hotels",
         table("hotels",
               "\"name\" TEXT NOT NULL, \"logo\" TEXT NULL, \"bytes\" BLOB NULL, \"type\" TEXT NOT "
               "NULL, \"description\" TEXT NULL, \"address\" TEXT NULL, \"city\" TEXT NULL, \"email\" "
               "TEXT NULL, \"phone\" TEXT NULL, \"website\" TEXT NULL, \"currency\" TEXT NULL, "
               "\"group_id\" TEXT NOT NULL REFERENCES \"groups\" (id)")},
        {"users",
         table("users", "\"name\" TEXT NOT NULL, \"phone\" TEXT NULL, \"role\" TEXT NOT NULL, \"email\" "
                        "TEXT NOT NULL, \"picture\" TEXT NULL, \"bytes\" BLOB NULL, \"password\" "
                        "TEXT NOT NULL, \"is_active\" INTEGER NOT NULL CHECK (\"is_active\" IN (0, 1)), "
                        "\"hotel_id\" TEXT NOT NULL REFERENCES hotels (id)")},
        {"activities",
         table("activities", "\"label\" TEXT NOT NULL, \"description\" TEXT NULL, \"date\" INTEGER "
                             "NOT NULL " +
                                 now + ", \"user_id\" TEXT NOT NULL REFERENCES users (id)")},
        {"amenities", table("amenities", "\"label\" TEXT NOT NULL")},
        {"clients",
         table("clients",
               "\"id_number\" TEXT NOT NULL, \"name\" TEXT NOT NULL, \"type\" TEXT NOT NULL, "
               "\"phone\" TEXT NOT NULL, \"email\" TEXT NOT NULL, \"fidelity_status\" TEXT NOT NULL, "
               "\"preferences\" TEXT NOT NULL, \"group_id\" TEXT NOT NULL REFERENCES \"groups\" (id), "
               "\"name_key\" TEXT NULL")},
        {"extras",
         table("extras", "\"label\" TEXT NOT NULL, \"price\" REAL NOT NULL, \"hotel_id\" TEXT NOT NULL "
                         "REFERENCES hotels (id)")},
        {"room_categories", table("room_categories", "\"label\" TEXT NOT NULL")},
        {"room_types",
         table("room_types", "\"label\" TEXT NOT NULL, \"category_id\" TEXT NOT NULL REFERENCES "
                             "room_categories (id)")},
        {"rooms",
         table("rooms", "\"number\" TEXT NOT NULL, \"price\" REAL NOT NULL, \"capacity\" INTEGER "
                        "NOT NULL, \"floor\" INTEGER NOT NULL, \"hk_status\" TEXT NOT NULL, \"occ_status\" "
                        "TEXT NOT NULL, \"type_id\" TEXT NOT NULL REFERENCES room_types (id), \"hotel_id\" "
                        "TEXT NOT NULL REFERENCES hotels (id), \"number_key\" TEXT NULL")},
        {"reservations",
         table("reservations",
               "\"reference\" TEXT NOT NULL, \"check_in\" INTEGER NOT NULL, \"check_out\" INTEGER NOT "
               "NULL, "
               "\"stay_status\" TEXT NOT NULL, \"discount\" REAL NOT NULL DEFAULT 0.0, \"payment_status\" "
               "TEXT NOT "
               "NULL, \"is_cancelled\" INTEGER NOT NULL CHECK (\"is_cancelled\" IN (0, 1)), \"client_id\" "
               "TEXT NOT "
               "NULL REFERENCES clients (id), \"room_id\" TEXT NOT NULL REFERENCES rooms (id), "
               "\"departed_at\" INTEGER NULL")},
        {"payment_methods", table("payment_methods", "\"label\" TEXT NOT NULL")},
        {"payments",
         table("payments", "\"amount\" REAL NOT NULL, \"date\" INTEGER NOT NULL " + now +
                               ", \"reservation_id\" TEXT NOT NULL REFERENCES reservations (id), "
                               "\"payment_method_id\" TEXT NOT NULL REFERENCES payment_methods (id)")},
        {"reservation_extras",
         table("reservation_extras",
               "\"date\" INTEGER NOT NULL " + now +
                   ", \"extra_id\" TEXT NOT NULL REFERENCES extras (id), \"reservation_id\" "
                   "TEXT NOT NULL REFERENCES reservations (id)")},
        {"room_amenities", table("room_amenities", "\"amenity_id\" TEXT NOT NULL REFERENCES amenities (id), "
                                                   "\"room_id\" TEXT NOT NULL REFERENCES rooms (id)")},
        {"tasks",
         table("tasks", "\"reference\" TEXT NOT NULL, \"label\" TEXT NOT NULL, \"description\" "
                        "TEXT NOT NULL, \"status\" TEXT NOT NULL, \"priority\" TEXT NOT NULL, \"due_date\" "
                        "INTEGER NOT NULL, \"room_id\" TEXT NOT NULL REFERENCES rooms (id), \"assigner_id\" "
                        "TEXT NOT NULL REFERENCES users (id), \"assignee_id\" TEXT NOT NULL REFERENCES "
                        "users (id)")},
        {"sync_meta",
         "CREATE TABLE IF NOT EXISTS \"sync_meta\" (\"key\" TEXT NOT NULL, \"value\" TEXT NOT NULL, "
         "PRIMARY KEY (\"key\"));"},
        {"room_images",
         table("room_images", "\"link\" TEXT NULL, \"image\" BLOB NULL, \"room_id\" TEXT NOT NULL "
                              "REFERENCES rooms (id)")},
    };
    return tables;
}

const std::vector<std::pair<QString, QString>> &expectedIndexes()
{
    // Forty indexes, which with the 18 tables make the 58 entities the second test checks. The
    // first nineteen are written without IF NOT EXISTS, the later ones with it, exactly as each
    // entity's statement is expected to read.
    static const std::vector<std::pair<QString, QString>> indexes{
        {"activity_user_id", "CREATE INDEX activity_user_id ON activities (user_id)"},
        {"client_group_id", "CREATE INDEX client_group_id ON clients (group_id)"},
        {"extra_hotel_id", "CREATE INDEX extra_hotel_id ON extras (hotel_id)"},
        {"hotel_group_id", "CREATE INDEX hotel_group_id ON hotels (group_id)"},
        {"pay_res_id", "CREATE INDEX pay_res_id ON payments (reservation_id)"},
        {"pay_pm_id", "CREATE INDEX pay_pm_id ON payments (payment_method_id)"},
        {"res_client_id", "CREATE INDEX res_client_id ON reservations (client_id)"},
        {"res_room_id", "CREATE INDEX res_room_id ON reservations (room_id)"},
        {"resextra_extra_id", "CREATE INDEX resextra_extra_id ON reservation_extras (extra_id)"},
        {"resextra_res_id", "CREATE INDEX resextra_res_id ON reservation_extras (reservation_id)"},
        {"room_hotel_id", "CREATE INDEX room_hotel_id ON rooms (hotel_id)"},
        {"room_type_id", "CREATE INDEX room_type_id ON rooms (type_id)"},
        {"ra_room_id", "CREATE INDEX ra_room_id ON room_amenities (room_id)"},
        {"task_assigner_id", "CREATE INDEX task_assigner_id ON tasks (assigner_id)"},
        {"task_assignee_id", "CREATE INDEX task_assignee_id ON tasks (assignee_id)"},
        {"task_room_id", "CREATE INDEX task_room_id ON tasks (room_id)"},
        {"user_hotel_id", "CREATE INDEX user_hotel_id ON users (hotel_id)"},
        {"room_image_id", "CREATE INDEX room_image_id ON room_images (room_id)"},
        {"room_hotel_number", "CREATE INDEX room_hotel_number ON rooms (hotel_id, number)"},
        // Version 3: the lookups of the front desk and of its lists at a hotel's volume.
        {"pay_date", "CREATE INDEX IF NOT EXISTS pay_date ON payments (date)"},
        {"res_check_in", "CREATE INDEX IF NOT EXISTS res_check_in ON reservations (check_in)"},
        {"res_check_out", "CREATE INDEX IF NOT EXISTS res_check_out ON reservations (check_out, check_in)"},
        {"res_room_check_in",
         "CREATE INDEX IF NOT EXISTS res_room_check_in ON reservations (room_id, check_in)"},
        {"res_room_check_out",
         "CREATE INDEX IF NOT EXISTS res_room_check_out ON reservations (room_id, check_out)"},
        {"res_created_at", "CREATE INDEX IF NOT EXISTS res_created_at ON reservations (created_at)"},
        {"activity_date", "CREATE INDEX IF NOT EXISTS activity_date ON activities (date)"},
        {"task_created_at", "CREATE INDEX IF NOT EXISTS task_created_at ON tasks (created_at)"},
        // Version 9 (6 with the collation "names"): a group's clients by name as read, accents and
        // case aside, on their stored sort key.
        {"client_group_name", "CREATE INDEX IF NOT EXISTS client_group_name ON clients (group_id, name_key)"},
        {"pay_date_takings", "CREATE INDEX IF NOT EXISTS pay_date_takings ON payments (date, deleted_at, "
                             "reservation_id, amount)"},
        {"pay_res_takings",
         "CREATE INDEX IF NOT EXISTS pay_res_takings ON payments (reservation_id, deleted_at, amount)"},
        {"res_id_live",
         "CREATE INDEX IF NOT EXISTS res_id_live ON reservations (id, deleted_at, room_id, client_id)"},
        // Version 14 (5 without the name): a client by id, with its name, from the index alone.
        {"client_id_live", "CREATE INDEX IF NOT EXISTS client_id_live ON clients (id, deleted_at, name)"},
        // Version 7: the stays of a status by arrival, for the automatic check-in and check-out.
        {"res_status_check_in",
         "CREATE INDEX IF NOT EXISTS res_status_check_in ON reservations (stay_status, check_in)"},
        // Version 10: a hotel's rooms in number order.
        {"room_hotel_number_key", "CREATE INDEX IF NOT EXISTS room_hotel_number_key ON rooms (hotel_id, number_key)"},
        // Version 11: the values that writes and the sign-in look up.
        {"res_reference", "CREATE INDEX IF NOT EXISTS res_reference ON reservations (reference)"},
        {"task_reference", "CREATE INDEX IF NOT EXISTS task_reference ON tasks (reference)"},
        {"client_id_number", "CREATE INDEX IF NOT EXISTS client_id_number ON clients (id_number)"},
        {"user_email", "CREATE INDEX IF NOT EXISTS user_email ON users (email)"},
        {"res_length", "CREATE INDEX IF NOT EXISTS res_length ON reservations ((check_out - check_in))"},
        // Version 15: a room's stays by arrival with what the planning's tiles show.
        {"res_room_tiles", "CREATE INDEX IF NOT EXISTS res_room_tiles ON reservations (room_id, check_in, "
                           "check_out, deleted_at, is_cancelled, client_id, payment_status, id)"},
    };
    return indexes;
}

// Versions 9 and 10: the clients and rooms whose key is to be filled, and the triggers that empty
// the key of a name or number another program changed.
const std::vector<std::pair<QString, QString>> &expectedNameKeyEntities()
{
    // Each name carries its sqlite_master type ("index" or "trigger"), so the first test compares
    // type and name in one string. The triggers reset the key to NULL only when the name or number
    // changed and the key did not, so a writer that updates both keeps its own key. The partial
    // indexes then find the rows left with NULL.
    static const std::vector<std::pair<QString, QString>> entities{
        {"index client_name_unkept",
         "CREATE INDEX IF NOT EXISTS client_name_unkept ON clients (name_key) WHERE name_key IS NULL"},
        {"trigger client_name_renamed",
         "CREATE TRIGGER client_name_renamed AFTER UPDATE OF name ON clients WHEN NEW.name IS NOT OLD.name "
         "AND NEW.name_key IS OLD.name_key BEGIN UPDATE clients SET name_key = NULL WHERE rowid = "
         "NEW.rowid; END"},
        {"index room_number_unkept",
         "CREATE INDEX IF NOT EXISTS room_number_unkept ON rooms (number_key) WHERE number_key IS NULL"},
        {"trigger room_number_renamed",
         "CREATE TRIGGER room_number_renamed AFTER UPDATE OF number ON rooms WHEN NEW.number IS NOT "
         "OLD.number AND NEW.number_key IS OLD.number_key BEGIN UPDATE rooms SET number_key = NULL WHERE "
         "rowid = NEW.rowid; END"},
    };
    return entities;
}

// SQLite keeps a CREATE TABLE or INDEX in its schema without "IF NOT EXISTS" and without the
// semicolon.
QString asStoredBySqlite(QString statement)
{
    // A statement with neither prefix nor trailing semicolon, such as the triggers above, passes
    // through unchanged.
    statement.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
    statement.replace(QStringLiteral("CREATE INDEX IF NOT EXISTS "), QStringLiteral("CREATE INDEX "));
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    return statement;
}

// One sqlite_master row: its type ("table", "index" or "trigger"), its name and the SQL SQLite
// kept for it.
struct StoredEntity
{
    QString type;
    QString name;
    QString sql;
};

} // namespace

TEST(Schema, newFileHoldsTheTablesThenTheIndexesInOrderWithTheirStatementsAtTheNewestVersion)
{
    test::TempDir dir;
    AppDatabase &database = AppDatabase::resetForTesting(dir.path());
    // Rows are read in sqlite_master's rowid order, so the checks below cover the order in which
    // entities were written as well as their statements. Rows with NULL sql, such as SQLite's
    // automatic indexes, are left out.
    const auto [version, stored] = test::await(database.run([](sql::Connection &c) {
        std::vector<StoredEntity> entities;
        c.forEach(
            QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"),
            {}, [&](const sql::Row &row) {
                entities.push_back({row[0].toText(), row[1].toText(), row[2].toText()});
            });
        return std::pair{c.userVersion(), entities};
    }));
    // A new file must be stamped with the newest schema version.
    EXPECT_EQ(version, AppDatabase::schemaVersion);

    const auto &tables = expectedTables();
    const auto &indexes = expectedIndexes();
    // Then the takings per day and the stays per day: their tables and the triggers that keep them.
    std::vector<SchemaEntity> takingsEntities = takings::entities();
    // The stays-per-day entities follow the takings ones, the order in which the file is expected
    // to hold them.
    for (SchemaEntity &entity : stayDays::entities())
        takingsEntities.push_back(std::move(entity));
    const auto &nameKeys = expectedNameKeyEntities();
    // ASSERT stops the test on a count mismatch, since the offsets below would otherwise index
    // past the end of stored.
    ASSERT_EQ(stored.size(), tables.size() + indexes.size() + takingsEntities.size() + nameKeys.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].first.toStdString());
        EXPECT_EQ(stored[i].type, "table");
        EXPECT_EQ(stored[i].name, tables[i].first);
        EXPECT_EQ(stored[i].sql, asStoredBySqlite(tables[i].second));
    }
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Indexes start right after the 18 tables, so index i is expected at stored[18 + i].
        const StoredEntity &entity = stored[tables.size() + i];
        EXPECT_EQ(entity.type, "index");
        EXPECT_EQ(entity.name, indexes[i].first);
        EXPECT_EQ(entity.sql, asStoredBySqlite(indexes[i].second));
    }
    for (size_t i = 0; i < takingsEntities.size(); ++i) {
        const StoredEntity &entity = stored[tables.size() + indexes.size() + i];
        // These entities are expected as tables or triggers only. Anything not a table is compared
        // with the type "trigger".
        const bool isTable = takingsEntities[i].kind == SchemaEntity::Kind::Table;
        EXPECT_EQ(entity.type, isTable ? "table" : "trigger");
        EXPECT_EQ(entity.name, takingsEntities[i].name);
        EXPECT_EQ(entity.sql, asStoredBySqlite(takingsEntities[i].createStatement));
    }
    // Exactly five of the takings and stays-per-day entities are tables; the rest must be
    // triggers.
    EXPECT_EQ(std::count_if(takingsEntities.begin(), takingsEntities.end(),
                            [](const SchemaEntity &e) { return e.kind == SchemaEntity::Kind::Table; }),
              5);
    for (size_t i = 0; i < nameKeys.size(); ++i) {
        // The name-key indexes and triggers come last, after every takings and stays-per-day
        // entity.
        const StoredEntity &entity = stored[tables.size() + indexes.size() + takingsEntities.size() + i];
        EXPECT_EQ(entity.type + QLatin1Char(' ') + entity.name, nameKeys[i].first);
        EXPECT_EQ(entity.sql, asStoredBySqlite(nameKeys[i].second));
    }
}

TEST(Schema, entitiesCarryTheStatementsExactly)
{
    const std::vector<SchemaEntity> entities = appSchemaEntities();
    const auto &tables = expectedTables();
    const auto &indexes = expectedIndexes();
    // appSchemaEntities holds the 58 tables and indexes first, then the takings, stays-per-day and
    // name-key entities. Only the first 58 are checked here, and their statements are compared as
    // written, IF NOT EXISTS and semicolon included.
    ASSERT_EQ(entities.size(), 58u + takings::entities().size() + stayDays::entities().size() +
                                   expectedNameKeyEntities().size());
    for (size_t i = 0; i < 58u; ++i) {
        const bool isTable = i < tables.size();
        // Below 18 the tables are read, from there the indexes: entity 18 is indexes[0],
        // activity_user_id.
        const auto &[name, statement] = isTable ? tables[i] : indexes[i - tables.size()];
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(entities[i].kind, isTable ? SchemaEntity::Kind::Table : SchemaEntity::Kind::Index);
        EXPECT_EQ(entities[i].name, name);
        EXPECT_EQ(entities[i].createStatement, statement);
    }
}

TEST(Schema, gettersGiveOneDescriptorPerTableAndTheIndexDefinitions)
{
    test::TempDir dir;
    AppDatabase &database = AppDatabase::resetForTesting(dir.path());
    // rooms() hands out the same descriptor on each call, checked by address.
    EXPECT_EQ(&database.rooms(), &database.rooms());
    EXPECT_EQ(database.rooms().sqlName(), "rooms");
    EXPECT_EQ(database.syncMeta().sqlName(), "sync_meta");
    EXPECT_EQ(database.roomImages().sqlName(), "room_images");
    // The getters return the index definition as the schema writes it, not as SQLite stores it.
    EXPECT_EQ(database.payPmId().createStatement, "CREATE INDEX pay_pm_id ON payments (payment_method_id)");
    EXPECT_EQ(database.roomImageId().name, "room_image_id");
}

namespace {

// Every table and index of a file by name, with the statement SQLite keeps for it.
std::map<QString, QString> storedSchema(AppDatabase &database)
{
    // Keys join type and name, e.g. "index pay_date", so a table and an index of the same name
    // stay apart. The map's ordering makes two files comparable whatever their order of creation.
    return test::await(database.run([](sql::Connection &c) {
        std::map<QString, QString> entities;
        c.forEach(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL"), {},
                  [&](const sql::Row &row) {
                      entities[row[0].toText() + QLatin1Char(' ') + row[1].toText()] = row[2].toText();
                  });
        return entities;
    }));
}

// Whether an entity came with a version after `version` (3: the lookups; 5: the takings' indexes;
// 7: the takings per day; 8: the stays due; 9: the clients' name keys and the zone's offsets;
// 10: the rooms' number keys; 11: the values writes look up; 13: the stays by length and per day;
// 15: the planning's tiles).
bool isIndexAfter(int version, const QString &name)
{
    // True when any entity of the given list has this name.
    const auto among = [&name](const auto &entities) {
        return std::any_of(entities.begin(), entities.end(),
                           [&name](const auto &entity) { return entity.name == name; });
    };
    // Each clause pairs a version bound with what that version's step added, so an entity is
    // skipped for a file of that version or older. Example: for version 8, client_name_unkept is
    // skipped by its "client_name_" prefix (8 < 9) and res_room_tiles by the planning indexes (8 <
    // 15), while pay_date, a lookup of version 3, is kept.
    return (version < 3 && among(lookupIndexes())) || (version < 5 && among(takingsIndexes())) ||
           (version < 7 && among(takings::entities())) ||
           (version < 8 && among(dueStayIndexes())) ||
           (version < 9 && (name.startsWith(QLatin1String("client_name_")) || name == takings::offsetsTable)) ||
           (version < 10 && (name.startsWith(QLatin1String("room_number_")) || among(roomOrderIndexes()))) ||
           (version < 11 && among(valueLookupIndexes())) || (version < 13 && (among(stayLengthIndexes()) || among(stayDays::entities()))) ||
           (version < 15 && among(planningIndexes()));
}

// An entity's statement before version 14: the clients' lookup by id without their names.
QString beforeVersionFourteen(const SchemaEntity &entity)
{
    // client_id_live is the only statement that differs before version 14: it ends at deleted_at,
    // without name.
    if (entity.name == QLatin1String("client_id_live"))
        return QStringLiteral("CREATE INDEX IF NOT EXISTS client_id_live ON clients (id, deleted_at)");
    return entity.createStatement;
}

// An entity's statement before version 10: the rooms without their numbers' key, and no time of
// departure on the stays (version 12).
QString beforeVersionTen(const SchemaEntity &entity)
{
    // Each older form starts from the next newer one, so this one also carries the narrower
    // client_id_live.
    QString statement = beforeVersionFourteen(entity);
    if (entity.name == QLatin1String("rooms"))
        statement.replace(QStringLiteral(", \"number_key\" TEXT NULL"), QString());
    // The removal runs on every statement, but only the reservations' statement holds the
    // departed_at column.
    return statement.remove(QStringLiteral(", \"departed_at\" INTEGER NULL"));
}

// An entity's statement before version 9: that of version 9, with the clients without their
// names' key, their index by name under the collation "names", the takings' triggers calling
// local_day().
QString beforeVersionNine(const SchemaEntity &entity)
{
    // Built on beforeVersionTen, so it also lacks the number key and departed_at. The takings
    // triggers get back the local_day() calls in place of the SQL that takings::localDayOf builds
    // for NEW.date, OLD.date and p.date.
    QString statement = beforeVersionTen(entity);
    if (entity.name == QLatin1String("clients"))
        statement.replace(QStringLiteral(", \"name_key\" TEXT NULL"), QString());
    else if (entity.name == QLatin1String("client_group_name"))
        statement.replace(QStringLiteral("name_key"), QStringLiteral("name COLLATE names"));
    else if (entity.kind == SchemaEntity::Kind::Trigger && entity.name.startsWith(QLatin1String("takings_")))
        statement.replace(takings::localDayOf(QStringLiteral("NEW.date")), QStringLiteral("local_day(NEW.date)"))
            .replace(takings::localDayOf(QStringLiteral("OLD.date")), QStringLiteral("local_day(OLD.date)"))
            .replace(takings::localDayOf(QStringLiteral("p.date")), QStringLiteral("local_day(p.date)"));
    return statement;
}

// An entity's statement as versions 1 to 3 made it: UNIQUE on the names of groups and hotels, the
// users' e-mail, the clients' identity number and the references of stays and tasks, the index
// of a room number within its hotel unique.
QString beforeVersionFour(const SchemaEntity &entity)
{
    // The unique room-number index is returned as a whole, without passing through the later
    // helpers.
    if (entity.name == QLatin1String("room_hotel_number"))
        return QStringLiteral("CREATE UNIQUE INDEX room_hotel_number ON rooms (hotel_id, number)");
    static const std::map<QString, QString> uniqueColumn{{"groups", "\"name\" TEXT NOT NULL"},
                                                         {"hotels", "\"name\" TEXT NOT NULL"},
                                                         {"users", "\"email\" TEXT NOT NULL"},
                                                         {"clients", "\"id_number\" TEXT NOT NULL"},
                                                         {"reservations", "\"reference\" TEXT NOT NULL"},
                                                         {"tasks", "\"reference\" TEXT NOT NULL"}};
    QString statement = beforeVersionNine(entity);
    const auto found = uniqueColumn.find(entity.name);
    // Example: for users, "\"email\" TEXT NOT NULL," becomes "\"email\" TEXT NOT NULL UNIQUE,". A
    // table not in the map keeps the statement of beforeVersionNine.
    if (found != uniqueColumn.end())
        statement.replace(found->second + QLatin1Char(','), found->second + QStringLiteral(" UNIQUE,"));
    return statement;
}

// Every row of a table, as text, in the order of its first columns (the ids): the columns of the
// records (not the sort keys of the clients' names and rooms' numbers, which versions 9 and 10 add).
QStringList rowsOf(sql::Connection &c, const QString &table)
{
    QStringList columns;
    c.forEach(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE name NOT IN ('name_key', 'number_key') ORDER BY cid"),
              {table}, [&](const sql::Row &row) { columns.append(u'"' + row[0].toText() + u'"'); });
    QStringList rows;
    // %1 is the table and %2 the quoted column list. ORDER BY 1, 2 sorts by id and then synced, so
    // the result does not depend on the order in which rows are stored.
    c.forEach(QStringLiteral("SELECT %2 FROM \"%1\" ORDER BY 1, 2").arg(table, columns.join(u',')), {},
              [&](const sql::Row &row) {
        QStringList values;
        for (int i = 0; i < row.size(); ++i)
            values.append(row[i].debugText());
        rows.append(values.join(QStringLiteral(", ")));
    });
    return rows;
}

} // namespace

// A file of version 2, 3, 13 or 14 gets what the later steps add, and nothing else: its rows stay,
// and its schema is then that of a new file. Version 2 lacks the lookups of version 3; both had
// UNIQUE columns, which version 4 lets go, and their clients indexed by SQLite's ASCII-only NOCASE,
// which version 6 replaces by the names as read. Version 13 has the clients' lookup by id without
// their names, which version 14 widens; version 14 lacks the planning's tiles' index.
TEST(Schema, anOlderFileGetsTheLaterIndexesKeepingItsRows)
{
    // Each starting version gets its own directory and file, so the loop's rounds do not share
    // state.
    for (const int from : {2, 3, 13, 14}) {
        SCOPED_TRACE(from);
        test::TempDir dir;
        {
            // The file is opened directly, without AppDatabase, so its schema is exactly what the
            // loop writes. The braces close this connection before the application opens the file.
            auto file = sql::Connection::open(dir.filePath(AppDatabase::fileName()));
            // Below version 4 the UNIQUE forms are used, with the clients' name collation turned
            // into SQLite's NOCASE. Up to 13 only client_id_live is narrower. Version 14 takes the
            // current statements; in every case the entities isIndexAfter assigns to later
            // versions are skipped.
            for (const SchemaEntity &entity : appSchemaEntities())
                if (!isIndexAfter(from, entity.name))
                    file->executeOnce(from < 4 ? beforeVersionFour(entity).replace(QStringLiteral("COLLATE names"),
                                                                                   QStringLiteral("COLLATE NOCASE"))
                                   : from < 14 ? beforeVersionFourteen(entity)
                                               : entity.createStatement);
            // One group row, with only its id and name given, shows whether rows survive the
            // upgrade.
            file->execute(QStringLiteral("INSERT INTO \"groups\" (id, name) VALUES ('g1', 'kept')"));
            // The stamped user_version is what makes AppDatabase treat the file as one of that
            // version.
            file->setUserVersion(from);
        }
        AppDatabase &upgraded = AppDatabase::resetForTesting(dir.path());
        const auto [version, kept] = test::await(upgraded.run([](sql::Connection &c) {
            return std::pair{c.userVersion(),
                             c.selectValue(QStringLiteral("SELECT name FROM \"groups\"")).toText()};
        }));
        EXPECT_EQ(version, AppDatabase::schemaVersion);
        EXPECT_EQ(kept, QStringLiteral("kept"));
        // Read before the database is replaced by a new file's.
        const std::map<QString, QString> upgradedSchema = storedSchema(upgraded);
        // Even from a NOCASE index, the clients' name index ends on the stored key after the
        // upgrade.
        EXPECT_EQ(upgradedSchema.at(QStringLiteral("index client_group_name")),
                  QStringLiteral("CREATE INDEX client_group_name ON clients (group_id, name_key)"));
        test::TempDir fresh;
        // The fresh file is opened only after upgradedSchema is read. The two maps must match
        // entry for entry, with nothing extra left in the upgraded file.
        EXPECT_EQ(upgradedSchema, storedSchema(AppDatabase::resetForTesting(fresh.path())));
    }
}

TEST(Schema, aVersionOneFileMovesToTheNewestWithEveryRoomKept)
{
    test::TempDir dir;
    {
        // Version 1 as its first release made it: "number" UNIQUE over every hotel, no per-hotel
        // index, none of the lookups of versions 3 and 4, one bookmark.
        auto file = sql::Connection::open(dir.filePath(AppDatabase::fileName()));
        for (const SchemaEntity &entity : appSchemaEntities()) {
            // isIndexAfter(1) drops every entity added from version 3 on.
            if (entity.name == QLatin1String("room_hotel_number") || isIndexAfter(1, entity.name))
                continue;
            QString statement = beforeVersionFour(entity);
            // The room number becomes UNIQUE across all hotels at once.
            if (entity.name == QLatin1String("rooms"))
                statement.replace(QStringLiteral("\"number\" TEXT NOT NULL,"),
                                  QStringLiteral("\"number\" TEXT NOT NULL UNIQUE,"));
            file->executeOnce(statement);
        }
        const QString insertRoom = QStringLiteral(
            "INSERT INTO rooms (id, synced, created_at, updated_at, deleted_at, number, price, capacity, "
            "floor, hk_status, occ_status, type_id, hotel_id) VALUES (?, ?, 100, 200, ?, ?, 15000.5, 2, 1, "
            "'dirty', 'occupied', 't1', 'h1')");
        // The two rooms differ in id, synced, deleted_at and number, so each of these columns is
        // seen to survive the upgrade. Only synced is given as 1 and the other as 0.
        file->execute(insertRoom, {"r1", 1, sql::Value(), "101"});
        file->execute(insertRoom, {"r2", 0, 300, "102"});
        // A stay pointing at r1, to check that its room_id is kept while the rooms table is
        // rebuilt.
        file->execute(
            QStringLiteral("INSERT INTO reservations (id, reference, check_in, check_out, "
                           "stay_status, payment_status, is_cancelled, client_id, room_id) VALUES ('res1', "
                           "'26-AB12-3', 1, 2, 'expected', 'pending', 0, 'c1', 'r1')"));
        // A sync bookmark, which after the upgrade is expected to be gone.
        file->execute(QStringLiteral("INSERT INTO sync_meta (key, value) VALUES ('rooms_last_sync', "
                                     "'2031-03-11T12:00:00.000Z')"));
        file->setUserVersion(1);
    }

    AppDatabase &upgraded = AppDatabase::resetForTesting(dir.path());
    const auto rooms =
        test::await(upgraded.run([](sql::Connection &c) { return rowsOf(c, QStringLiteral("rooms")); }));
    // rowsOf leaves out number_key, so the rooms must come back with exactly the values inserted.
    EXPECT_EQ(rooms,
              QStringList({"'r1', 1, 100, 200, NULL, '101', 15000.5, 2, 1, 'dirty', 'occupied', 't1', 'h1'",
                           "'r2', 0, 100, 200, 300, '102', 15000.5, 2, 1, 'dirty', 'occupied', 't1', 'h1'"}));
    const auto [version, bookmarks, reservations] = test::await(upgraded.run([](sql::Connection &c) {
        return std::tuple{c.userVersion(),
                          c.selectValue(QStringLiteral("SELECT COUNT(*) FROM sync_meta")).toInt64(),
                          c.selectValue(QStringLiteral("SELECT room_id FROM reservations")).toText()};
    }));
    EXPECT_EQ(version, AppDatabase::schemaVersion);
    EXPECT_EQ(bookmarks, 0) << "every collection is pulled whole once";
    EXPECT_EQ(reservations, "r1");

    // The same schema as a file made at the newest version directly.
    test::TempDir fresh;
    const std::map<QString, QString> upgradedSchema = storedSchema(upgraded);
    EXPECT_EQ(upgradedSchema, storedSchema(AppDatabase::resetForTesting(fresh.path())));

    // Another hotel may hold "101", and so, since version 4, may another room of the same hotel (a
    // copy another desk made): the file refuses no number.
    AppDatabase &again = AppDatabase::resetForTesting(dir.path());
    const QString insertRoom = QStringLiteral(
        "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, hotel_id) "
        "VALUES (?, ?, 1, 1, 1, 'clean', 'available', 't1', ?)");
    // r3 repeats "101" in another hotel. r4 repeats "101" in h1, which the old UNIQUE column and
    // the unique per-hotel index would both refuse. r5 repeats "102" in h1.
    const QStringList copies[] = {{"r3", "101", "h2"}, {"r4", "101", "h1"}, {"r5", "102", "h1"}};
    for (const QStringList &room : copies) {
        SCOPED_TRACE(room.front().toStdString());
        EXPECT_EQ(test::await(again.run([&](sql::Connection &c) {
                      // execute returns the number of rows changed, so 1 means each insert was
                      // accepted.
                      return c.execute(insertRoom, {room[0], room[1], room[2]});
                  })),
                  1);
    }
}

// A file of version 3 lets go of its UNIQUE columns and of the unique room number index: every
// row stays as it was, its indexes stay, its schema is that of a new file, and a second copy of a
// guest, an e-mail, a reference or a room number (as another desk's pull brings) now fits.
TEST(Schema, aVersionThreeFileKeepsEveryRowAndHoldsEveryDesksCopiesOfUniqueValues)
{
    test::TempDir dir;
    // The tables that held a UNIQUE column or the unique room-number index before version 4.
    const QStringList tables{"groups", "hotels", "users", "clients", "rooms", "reservations", "tasks"};
    std::map<QString, QStringList> before;
    {
        auto file = sql::Connection::open(dir.filePath(AppDatabase::fileName()));
        // The file holds every entity isIndexAfter keeps for version 6, in the forms with UNIQUE
        // columns, while its stamp says version 3.
        for (const SchemaEntity &entity : appSchemaEntities())
            if (!isIndexAfter(6, entity.name))
                file->executeOnce(beforeVersionFour(entity));
        // The rows vary the columns: a blob x'00ff' on the hotel, a deleted_at of 5 on the user, a
        // discount of 2.5 on the stay, and defaults elsewhere.
        for (
            const char *insert : {
                "INSERT INTO groups (id, synced, created_at, updated_at, name) VALUES ('g1', 1, 1, 2, 'G')",
                "INSERT INTO hotels (id, name, type, group_id, bytes) VALUES ('h1', 'Lac', 'hotel', 'g1', "
                "x'00ff')",
                "INSERT INTO users (id, name, role, email, password, is_active, hotel_id, deleted_at) VALUES "
                "('u1', 'Awa', 'admin', 'a@h', '$2a$04$x', 1, 'h1', 5)",
                "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, preferences, "
                "group_id) VALUES ('c1', 'CI-77', 'Koffi', 'individual', '1', 'k@x', 'gold', '', 'g1')",
                "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
                "hotel_id) VALUES ('r1', '401', 1.5, 2, 4, 'dirty', 'occupied', 't1', 'h1')",
                "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, discount, "
                "payment_status, is_cancelled, client_id, room_id) VALUES ('s1', '26-AB12-3', 1, 2, "
                "'checkedIn', 2.5, 'partial', 0, 'c1', 'r1')",
                "INSERT INTO tasks (id, reference, label, description, status, priority, due_date, room_id, "
                "assigner_id, assignee_id) VALUES ('t1', 'T-1', 'L', 'D', 'todo', 'low', 3, 'r1', 'u1', "
                "'u1')",
            })
            file->execute(QString::fromLatin1(insert));
        for (const QString &table : tables)
            before[table] = rowsOf(*file, table);
        // Version 10 gives each stay a time of departure, none for those stored before.
        for (QString &row : before[QStringLiteral("reservations")])
            row += QStringLiteral(", ") + sql::Value().debugText();
        file->setUserVersion(3);
    }

    AppDatabase &upgraded = AppDatabase::resetForTesting(dir.path());
    const auto [version, after] = test::await(upgraded.run([&](sql::Connection &c) {
        std::map<QString, QStringList> rows;
        for (const QString &table : tables)
            rows[table] = rowsOf(c, table);
        return std::pair{c.userVersion(), rows};
    }));
    EXPECT_EQ(version, AppDatabase::schemaVersion);
    // Every row of each of the seven tables must come back unchanged.
    EXPECT_EQ(after, before);

    // Every second copy fits.
    for (const char *insert : {
             "INSERT INTO groups (id, name) VALUES ('g2', 'G')",
             "INSERT INTO hotels (id, name, type, group_id) VALUES ('h2', 'Lac', 'hotel', 'g1')",
             "INSERT INTO users (id, name, role, email, password, is_active, hotel_id) VALUES "
             "('u2', 'Awa', 'admin', 'a@h', '$2a$04$x', 1, 'h1')",
             "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, preferences, "
             "group_id) VALUES ('c2', 'CI-77', 'Koffi', 'individual', '1', 'k@x', 'gold', '', 'g1')",
             "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
             "hotel_id) VALUES ('r2', '401', 1.5, 2, 4, 'clean', 'available', 't1', 'h1')",
             "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, payment_status, "
             "is_cancelled, client_id, room_id) VALUES ('s2', '26-AB12-3', 1, 2, 'expected', 'pending', 0, "
             "'c2', 'r2')",
             "INSERT INTO tasks (id, reference, label, description, status, priority, due_date, room_id, "
             "assigner_id, assignee_id) VALUES ('t2', 'T-1', 'L', 'D', 'todo', 'low', 3, 'r2', 'u1', 'u1')",
         }) {
        SCOPED_TRACE(insert);
        EXPECT_EQ(test::await(upgraded.run(
                      [&](sql::Connection &c) { return c.execute(QString::fromLatin1(insert)); })),
                  1);
    }

    // The same schema as a file made at the newest version directly.
    const std::map<QString, QString> upgradedSchema = storedSchema(upgraded);
    test::TempDir fresh;
    EXPECT_EQ(upgradedSchema, storedSchema(AppDatabase::resetForTesting(fresh.path())));
}

// A file of version 8 keeps its rows and its takings, its clients get their names' keys in a
// reader's order, and nothing of its schema names a function or collation of the application.
TEST(Schema, aVersionEightFileGetsNameKeysAndTriggersThatSqliteAloneEvaluates)
{
    test::TempDir dir;
    std::map<QString, QStringList> before;
    // takings_by_day is compared too, so the totals filled by the version-8 triggers must survive
    // the upgrade's rewrite of those triggers.
    const QStringList tables{"clients", "payments", "takings_by_day"};
    {
        auto file = sql::Connection::open(dir.filePath(AppDatabase::fileName()));
        // beforeVersionNine gives the triggers calling local_day() and the index under COLLATE
        // names. isIndexAfter(8) leaves out the key entities and the offsets table.
        for (const SchemaEntity &entity : appSchemaEntities())
            if (!isIndexAfter(8, entity.name))
                file->executeOnce(beforeVersionNine(entity));
        // fromUtf8 below keeps the accents in the clients' names. The two payments of 500 and 250
        // on stay s1 are 50000 seconds apart and feed takings_by_day through the triggers.
        for (const char *insert : {
                 "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
                 "hotel_id) VALUES ('r1', '1', 1, 1, 1, 'clean', 'available', 't1', 'h1')",
                 "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, preferences, "
                 "group_id) VALUES ('c1', '1', 'Zoé', 'individual', '', '', 'newClient', '', 'g1'), "
                 "('c2', '2', 'Élodie', 'individual', '', '', 'newClient', '', 'g1'), "
                 "('c3', '3', 'eddy', 'individual', '', '', 'newClient', '', 'g1')",
                 "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, payment_status, "
                 "is_cancelled, client_id, room_id) VALUES ('s1', 'R', 1, 2, 'expected', 'pending', 0, 'c1', "
                 "'r1')",
                 "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) VALUES "
                 "('p1', 500, 1700000000, 's1', 'm1'), ('p2', 250, 1700050000, 's1', 'm1')",
             })
            file->execute(QString::fromUtf8(insert));
        for (const QString &table : tables)
            before[table] = rowsOf(*file, table);
        file->setUserVersion(8);
    }
    AppDatabase &upgraded = AppDatabase::resetForTesting(dir.path());
    const auto [after, order, functions] = test::await(upgraded.run([&](sql::Connection &c) {
        std::map<QString, QStringList> rows;
        for (const QString &table : {QStringLiteral("clients"), QStringLiteral("payments")})
            rows[table] = rowsOf(c, table);
        rows[QStringLiteral("takings_by_day")] = rowsOf(c, QStringLiteral("takings_by_day"));
        QStringList names;
        // Ordered by the filled key, the names read eddy, Élodie, Zoé: letters as read, with case
        // and accents set aside. Ordering by the raw UTF-8 bytes would instead give Zoé, eddy,
        // Élodie.
        c.forEach(QStringLiteral("SELECT name FROM clients ORDER BY name_key"), {},
                  [&](const sql::Row &row) { names.append(row[0].toText()); });
        // Counts stored statements naming local_day or the names collation. None must remain, so
        // SQLite alone can evaluate the upgraded schema.
        const qint64 named = c.selectValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE "
                                                          "'%local_day%' OR sql LIKE '%COLLATE names%'"))
                                 .toInt64();
        return std::tuple{rows, names, named};
    }));
    // The client, payment and takings rows must equal those of the version-8 file, sort keys
    // aside.
    EXPECT_EQ(after, before);
    EXPECT_EQ(order, QStringList({"eddy", "Élodie", "Zoé"}));
    EXPECT_EQ(functions, 0);
    const std::map<QString, QString> upgradedSchema = storedSchema(upgraded);
    test::TempDir fresh;
    EXPECT_EQ(upgradedSchema, storedSchema(AppDatabase::resetForTesting(fresh.path())));
}

// The application's connection keeps every client's name key, whatever statement writes the row:
// an insert, a rename, a pull's upsert or replacement, a key written wrong.
TEST(Schema, theConnectionKeepsEveryClientsNameKeyWhateverWritesIt)
{
    test::TempDir dir;
    AppDatabase &database = AppDatabase::resetForTesting(dir.path());
    // Only the id and name vary; the other NOT NULL columns are filled with fixed values.
    const QString insert = QStringLiteral(
        "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, preferences, group_id) "
        "VALUES (?, '1', ?, 'individual', '', '', 'newClient', '', 'g1')");
    const auto [stale, names] = test::await(database.run([&](sql::Connection &c) {
        c.execute(insert, {QStringLiteral("c1"), QStringLiteral("Zoé")});
        c.execute(insert, {QStringLiteral("c2"), QStringLiteral("Marc")});
        c.execute(insert, {QStringLiteral("c3"), QStringLiteral("Yann")});
        // A rename of c2 from "Marc", with no key given.
        c.execute(QStringLiteral("UPDATE clients SET name = 'Élodie' WHERE id = 'c2'"));
        // An upsert that renames c3 through ON CONFLICT.
        c.execute(insert + QStringLiteral(" ON CONFLICT (id) DO UPDATE SET name = excluded.name"),
                  {QStringLiteral("c3"), QStringLiteral("ève")});
        // insert.mid(6) drops "INSERT", so the statement reads "INSERT OR REPLACE INTO clients
        // ..." and c1 is replaced as a whole row.
        c.execute(QStringLiteral("INSERT OR REPLACE") + insert.mid(6), {QStringLiteral("c1"), QStringLiteral("Zoé B")});
        // A key written directly, with the name unchanged.
        c.execute(QStringLiteral("UPDATE clients SET name_key = 'wrong' WHERE id = 'c1'"));
        QStringList order;
        c.forEach(QStringLiteral("SELECT name FROM clients ORDER BY name_key"), {},
                  [&](const sql::Row &row) { order.append(row[0].toText()); });
        // IS NOT treats NULL as a value, so a row with no key counts as stale too, as does one
        // whose key differs from name_key(name).
        return std::pair{c.selectValue(QStringLiteral("SELECT COUNT(*) FROM clients WHERE name_key IS NOT "
                                                      "name_key(name)"))
                             .toInt64(),
                         order};
    }));
    EXPECT_EQ(stale, 0);
    // The order shows each key follows its latest name: Élodie and ève sort with e before Zoé B,
    // whatever their case or accent.
    EXPECT_EQ(names, QStringList({"Élodie", "ève", "Zoé B"}));
}
