#pragma once

#include "platform/sql/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quelmo {

class AppLocalizations;
struct SchemaEntity;

// What the opening did with a damaged database file, for the user.
struct DamagedDatabaseNotice
{
    QString keptAs; // where the damaged file lies now, under a dated name
    QString cause;  // English, for standard error and the log
    // The rows not yet sent to the server that could be counted in the damaged file: they are
    // lost with it. Nothing when no table of it could be read.
    std::optional<qint64> unsentRows;
    bool everyTableCounted = false;
};

// What the user is told about it: the file kept aside, that a new one was made and will be filled
// again, and the unsent rows lost with it (or that they could not be counted).
QString damagedDatabaseMessage(const AppLocalizations &loc, const DamagedDatabaseNotice &notice);

// Shared between a database and its worker: the notice of the opening, taken once by start-up.
struct DamagedDatabaseReport
{
    std::mutex mutex;
    std::optional<DamagedDatabaseNotice> notice;
};

// The opening's own checks, run on the worker before the schema is created or upgraded; each
// failure throws sql::Error:
//   - the file is a database at all (the engine reads its header and its schema; a truncated
//     file fails here), and, when a statement found it damaged during an earlier run, the
//     engine's whole quick check passes (FileFault::damaged);
//   - it is a database of this application: at version 0 (new, or restored from a dump, which
//     keeps no version) it holds no table but the schema's, at any other version every table of
//     the schema (FileFault::damaged);
//   - it can be written (FileFault::readOnly).
void checkDatabaseFile(sql::Connection &connection, const std::vector<SchemaEntity> &entities);

// `connection` with what the application adds to its opening: a damaged file is moved aside under
// a dated name, beside it, with its journal files, and counted into `report`; a statement that
// finds the file damaged later leaves a mark, so that the next start checks the whole file.
sql::LazyConnection withDamageHandling(sql::LazyConnection connection,
                                       const std::vector<SchemaEntity> &entities,
                                       std::shared_ptr<DamagedDatabaseReport> report);

// The mark left beside `databaseFile` after a statement found it damaged.
QString damageMarkPath(const QString &databaseFile);

// Start-up: opens db() now (its checks, its schema) rather than at its first use. Throws
// LocalFileError naming the database file or its folder when the opening fails.
QCoro::Task<void> openLocalDatabase();

} // namespace quelmo
