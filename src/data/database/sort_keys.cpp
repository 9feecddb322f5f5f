/*
 * Builds and runs the SQL that keeps each sort key. entities() gives the stored index and emptying
 * trigger. keepOnConnection adds the connection's TEMP triggers and fills empty keys, and refresh
 * rewrites stale keys. Both of those first ask isHeld whether the given schema declares the key's
 * column, and skip the key otherwise.
 */
#include "data/database/sort_keys.h"

#include "platform/sql/connection.h"

#include <algorithm>

namespace quelmo::sortKeys {
namespace {

bool isHeld(const KeptKey &key, const std::vector<SchemaEntity> &entities)
{
    // A substring test: the column counts as held when its quoted name, e.g. "name_key" in quotes,
    // appears anywhere in that table's create statement.
    const QString column = QLatin1Char('"') + key.column + QLatin1Char('"');
    return std::any_of(entities.begin(), entities.end(), [&](const SchemaEntity &entity) {
        return entity.kind == SchemaEntity::Kind::Table && entity.name == key.table &&
               entity.createStatement.contains(column);
    });
}

} // namespace

const std::vector<KeptKey> &keptKeys()
{
    static const std::vector<KeptKey> s_keys{
        {QStringLiteral("clients"), QStringLiteral("name_key"), QStringLiteral("name"),
         QStringLiteral("name_key"), QStringLiteral("client_name")},
        {QStringLiteral("rooms"), QStringLiteral("number_key"), QStringLiteral("number"),
         QStringLiteral("number_key"), QStringLiteral("room_number")},
    };
    return s_keys;
}

std::vector<SchemaEntity> entities()
{
    std::vector<SchemaEntity> list;
    for (const KeptKey &key : keptKeys()) {
        // For the clients this gives "CREATE INDEX IF NOT EXISTS name_key_unkept ON clients
        // (name_key) WHERE name_key IS NULL": only keyless rows are indexed, so the fill in
        // keepOnConnection finds them without scanning the table.
        list.push_back({SchemaEntity::Kind::Index, key.prefix + QStringLiteral("_unkept"),
                        QStringLiteral("CREATE INDEX IF NOT EXISTS %1_unkept ON %2 (%3) WHERE %3 IS NULL")
                            .arg(key.prefix, key.table, key.column)});
        // Fires only when the text changed while the key did not (NEW.key IS OLD.key), so a writer
        // that sets both in one update keeps its key.
        list.push_back(
            {SchemaEntity::Kind::Trigger, key.prefix + QStringLiteral("_renamed"),
             QStringLiteral("CREATE TRIGGER %1_renamed AFTER UPDATE OF %4 ON %2 WHEN NEW.%4 IS NOT OLD.%4 AND "
                            "NEW.%3 IS OLD.%3 BEGIN UPDATE %2 SET %3 = NULL WHERE rowid = NEW.rowid; END")
                 .arg(key.prefix, key.table, key.column, key.source)});
    }
    return list;
}

void keepOnConnection(sql::Connection &connection, const std::vector<SchemaEntity> &entities)
{
    for (const KeptKey &key : keptKeys()) {
        if (!isHeld(key, entities))
            continue;
        // The stored trigger may empty the key after the connection's trigger set it (their
        // order is SQLite's): setting the key is an update of it, which the second trigger hears.
        const QString set = QStringLiteral("WHEN NEW.%1 IS NOT %2(NEW.%3) BEGIN UPDATE %4 SET %1 = "
                                           "%2(NEW.%3) WHERE rowid = NEW.rowid; END")
                                .arg(key.column, key.function, key.source, key.table);
        // TEMP triggers may watch a table of the file only through the "main." qualifier; IF NOT
        // EXISTS lets a second call on the same connection pass.
        connection.executeOnce(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_key_added AFTER INSERT ON "
                                              "main.%2 ")
                                   .arg(key.prefix, key.table) +
                               set);
        // Listening to the key column as well rewrites any wrong key written directly; the WHEN of
        // the set stops the trigger's own update from firing it again.
        connection.executeOnce(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_key_changed AFTER UPDATE OF "
                                              "%3, %4 ON main.%2 ")
                                   .arg(key.prefix, key.table, key.source, key.column) +
                               set);
        connection.executeOnce(QStringLiteral("UPDATE %1 SET %2 = %3(%4) WHERE %2 IS NULL")
                                   .arg(key.table, key.column, key.function, key.source));
    }
}

void refresh(sql::Connection &connection, const std::vector<SchemaEntity> &entities)
{
    for (const KeptKey &key : keptKeys()) {
        // IS NOT also counts a NULL key as differing, so empty keys are filled here too.
        if (isHeld(key, entities))
            connection.executeOnce(QStringLiteral("UPDATE %1 SET %2 = %3(%4) WHERE %2 IS NOT %3(%4)")
                                       .arg(key.table, key.column, key.function, key.source));
    }
}

} // namespace quelmo::sortKeys
