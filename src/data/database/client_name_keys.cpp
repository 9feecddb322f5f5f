/*
 * Provides the stored schema pieces that catch other programs' name changes: an index of clients
 * with no key, and a trigger that empties a stale key. It also tests whether a schema's clients
 * table stores the key, and sets up a connection with two TEMP triggers that keep the key, then
 * fills every empty key. keepOnConnection needs the stored clients table to exist, and its
 * statements call the SQL function name_key, which must be known to the connection.
 */
#include "data/database/client_name_keys.h"

#include "platform/sql/connection.h"

#include <algorithm>

namespace quelmo::clientNameKeys {

std::vector<SchemaEntity> entities()
{
    // The trigger acts only when the name changed and the same update left the key as it was (IS
    // treats two NULLs as equal), so a writer that sets both keeps its key. The emptied key then
    // shows up in the partial index above.
    return {
        {SchemaEntity::Kind::Index, QStringLiteral("client_name_unkept"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS client_name_unkept ON clients (name_key) "
                        "WHERE name_key IS NULL")},
        {SchemaEntity::Kind::Trigger, QStringLiteral("client_name_renamed"),
         QStringLiteral("CREATE TRIGGER client_name_renamed AFTER UPDATE OF name ON clients WHEN NEW.name IS "
                        "NOT OLD.name AND NEW.name_key IS OLD.name_key BEGIN UPDATE clients SET name_key = "
                        "NULL WHERE rowid = NEW.rowid; END")},
    };
}

bool isHeldBy(const std::vector<SchemaEntity> &entities)
{
    return std::any_of(entities.begin(), entities.end(), [](const SchemaEntity &entity) {
        // The test reads the clients table's stored CREATE text and looks for the quoted form
        // "name_key" only.
        return entity.kind == SchemaEntity::Kind::Table && entity.name == QLatin1String("clients") &&
               entity.createStatement.contains(QLatin1String("\"name_key\""));
    });
}

void keepOnConnection(sql::Connection &connection)
{
    // The stored trigger may empty the key after the connection's trigger set it (their order is
    // SQLite's): setting the key is an update of it, which the second trigger hears too.
    connection.executeOnce(QStringLiteral(
        "CREATE TEMP TRIGGER IF NOT EXISTS client_name_key_added AFTER INSERT ON main.clients WHEN "
        "NEW.name_key IS NOT name_key(NEW.name) BEGIN UPDATE clients SET name_key = name_key(NEW.name) "
        "WHERE rowid = NEW.rowid; END"));
    // This trigger fires on a change of either column, so a key emptied by the stored trigger or
    // written wrong is set again. Its own update makes the key equal to name_key(NEW.name), so the
    // WHEN test is then false and the chain stops.
    connection.executeOnce(QStringLiteral(
        "CREATE TEMP TRIGGER IF NOT EXISTS client_name_key_changed AFTER UPDATE OF name, name_key ON "
        "main.clients WHEN NEW.name_key IS NOT name_key(NEW.name) BEGIN UPDATE clients SET name_key = "
        "name_key(NEW.name) WHERE rowid = NEW.rowid; END"));
    // This runs after both triggers exist. Each row it fills already matches name_key(name), so
    // client_name_key_changed does nothing for it.
    connection.executeOnce(
        QStringLiteral("UPDATE clients SET name_key = name_key(name) WHERE name_key IS NULL"));
}

} // namespace quelmo::clientNameKeys
