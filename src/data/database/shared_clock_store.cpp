/*
 * Carries the shared clock's offset between the process and the database file. Restoring reads the
 * stored text, parses it, and passes the number, or no value, to setSharedClockOffset. Storing
 * writes the number as text under the same key.
 */
#include "data/database/shared_clock_store.h"

#include "platform/clock.h"
#include "platform/sql/connection.h"

#include <optional>

namespace quelmo {
namespace {

const QString s_key = QStringLiteral("clock_offset");

} // namespace

void restoreSharedClockOffset(sql::Connection &connection)
{
    std::optional<qint64> offset;
    // A database made of other tables (a test's) has no "sync_meta": nothing is stored then.
    const bool hasTable = !connection
                               .selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                                           "AND name = 'sync_meta'"))
                               .isNull();
    // Without the table no query is run at all, and row stays empty as if nothing were stored.
    const std::optional<sql::Row> row =
        hasTable ? connection.selectOne(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {s_key})
                 : std::nullopt;
    if (row) {
        bool ok = false;
        // Surrounding whitespace is dropped before parsing; text that is not a whole integer, such
        // as "12x" or an empty value, fails, so offset stays empty rather than becoming 0.
        const qint64 stored = (*row)[0].toText().trimmed().toLongLong(&ok);
        if (ok)
            offset = stored;
    }
    setSharedClockOffset(offset);
}

void storeSharedClockOffset(sql::Connection &connection, qint64 msecs)
{
    // The upsert keeps one row per key: storing again replaces the value instead of failing on the
    // key's uniqueness.
    connection.execute(QStringLiteral("INSERT INTO sync_meta (key, value) VALUES (?, ?) "
                                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                       {s_key, QString::number(msecs)});
}

} // namespace quelmo
