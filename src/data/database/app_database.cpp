#include "data/database/app_database.h"

#include "data/dao/watch_scopes.h"

#include "data/database/database_file.h"
#include "data/database/shared_clock_store.h"
#include "data/database/sort_keys.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"
#include "platform/application_end.h"
#include "platform/sql/error.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>

namespace quelmo {
namespace {

// The database goes with the application object, before static destruction (and the next
// application's is followed again): its worker hands each finished job to the application, which
// must still stand while the worker stops.
std::unique_ptr<AppDatabase> &instance()
{
    static std::unique_ptr<AppDatabase> s_instance;
    releaseWithApplication([] { s_instance.reset(); });
    return s_instance;
}

QString typeOf(const SchemaEntity &entity)
{
    return entity.kind == SchemaEntity::Kind::Table   ? QStringLiteral("table")
           : entity.kind == SchemaEntity::Kind::Index ? QStringLiteral("index")
                                                      : QStringLiteral("trigger");
}

bool exists(sql::Connection &connection, const SchemaEntity &entity)
{
    return !connection
                .selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                             {typeOf(entity), entity.name})
                .isNull();
}

// The entities the file does not hold, in creation order, from one reading of its schema.
std::vector<SchemaEntity> missingEntities(sql::Connection &connection, const std::vector<SchemaEntity> &entities)
{
    QSet<QString> held;
    connection.forEach(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master"), {},
                       [&held](const sql::Row &row) { held.insert(row[0].toText()); });
    std::vector<SchemaEntity> missing;
    for (const SchemaEntity &entity : entities) {
        if (!held.contains(typeOf(entity) + QLatin1Char(' ') + entity.name))
            missing.push_back(entity);
    }
    return missing;
}

bool anyAmong(const std::vector<SchemaEntity> &missing, const std::vector<SchemaEntity> &group)
{
    return std::any_of(missing.begin(), missing.end(), [&group](const SchemaEntity &entity) {
        return std::any_of(group.begin(), group.end(),
                           [&entity](const SchemaEntity &e) { return e.name == entity.name; });
    });
}

// Makes again, as the creation makes them, the entities of the schema that the file lacks once
// its version is the current one (an index another program dropped, a restore that left one out),
// so that the file is never read without what its lookups rely on. What a missing table or
// trigger kept while it was gone is then made again from the rows: the takings' sums, the sort
// keys.
void restoreMissingEntities(sql::Connection &connection, const std::vector<SchemaEntity> &entities)
{
    const std::vector<SchemaEntity> missing = missingEntities(connection, entities);
    if (missing.empty())
        return;
    connection.transaction([&](sql::Connection &c) {
        for (const SchemaEntity &entity : missing)
            c.executeOnce(entity.createStatement);
        if (takings::isHeldBy(entities) && anyAmong(missing, takings::entities()))
            takings::rebuild(c); // the stays per day with them
        else if (anyAmong(missing, stayDays::entities()))
            stayDays::rebuild(c);
        if (anyAmong(missing, sortKeys::entities()))
            sortKeys::refresh(c, entities);
    });
}

void createEntities(sql::Connection &connection, const std::vector<SchemaEntity> &entities, bool skipExisting)
{
    for (const SchemaEntity &entity : entities) {
        if (skipExisting && exists(connection, entity))
            continue;
        connection.executeOnce(entity.createStatement);
    }
}

void runStep(sql::Connection &connection, const std::vector<SchemaStep> &steps, int version)
{
    const auto step = std::find_if(steps.begin(), steps.end(),
                                   [version](const SchemaStep &s) { return s.version == version; });
    if (step == steps.end())
        throw sql::Error(sql::code::misuse,
                         QStringLiteral("no step brings the database to version %1").arg(version));
    try {
        step->apply(connection);
    } catch (const sql::Error &error) {
        throw sql::Error(error.extendedCode(), QStringLiteral("the step to version %1 (%2) failed: %3")
                                                   .arg(version)
                                                   .arg(step->what, error.message()));
    }
}

} // namespace

sql::LazyConnection openConnection(const QString &folder)
{
    return sql::LazyConnection{
        .filePath =
            [folder] {
                const QString directory =
                    folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : folder;
                if (directory.isEmpty())
                    throw sql::Error(sql::code::cantOpen,
                                     QStringLiteral("no application-support folder was found"));
                return QDir(directory).filePath(AppDatabase::fileName());
            },
        .trace = {},
    };
}

AppDatabase::AppDatabase(sql::LazyConnection connection, std::vector<SchemaEntity> entities,
                         std::vector<SchemaStep> steps, QObject *parent)
    : AppDatabase(std::move(connection), std::move(entities), std::move(steps),
                  std::make_shared<DamagedDatabaseReport>(), parent)
{}

AppDatabase::AppDatabase(sql::LazyConnection connection, std::vector<SchemaEntity> entities,
                         std::vector<SchemaStep> steps, std::shared_ptr<DamagedDatabaseReport> report,
                         QObject *parent)
    : sql::Database(
          withDamageHandling(std::move(connection), entities, report),
          [entities, steps = std::move(steps)](sql::Connection &c) {
              checkDatabaseFile(c, entities);
              migrate(c, entities, steps);
              restoreMissingEntities(c, entities);
              sortKeys::keepOnConnection(c, entities);
              dao::trackWatchedRows(c); // what the watched reads' scopes test of a written row
              if (takings::isHeldBy(entities))
                  takings::keepInLocalZone(c);
              restoreSharedClockOffset(c); // before any job stamps a change
          },
          parent)
    , m_entities(std::move(entities))
    , m_damage(std::move(report))
{}

std::optional<DamagedDatabaseNotice> AppDatabase::takeDamagedNotice()
{
    std::lock_guard lock(m_damage->mutex);
    return std::exchange(m_damage->notice, std::nullopt);
}

void AppDatabase::migrate(sql::Connection &connection, const std::vector<SchemaEntity> &entities,
                          const std::vector<SchemaStep> &steps)
{
    const int stored = connection.userVersion();
    if (stored == schemaVersion)
        return;
    connection.transaction([&](sql::Connection &c) {
        if (stored >= 1 && stored < schemaVersion) {
            for (int version = stored + 1; version <= schemaVersion; ++version) {
                runStep(c, steps, version);
                c.setUserVersion(version);
            }
            return;
        }
        // A new file, one restored from a dump (which keeps no version) or one of a version no
        // release wrote: the whole creation; what it holds already is kept, its tables with the
        // columns that later versions added (their keys are filled by the opening).
        addStepColumns(c);
        const std::vector<SchemaEntity> missing = missingEntities(c, entities);
        createEntities(c, entities, true);
        // Counts made here count the rows already held (the takings do when their zone is missing).
        if (anyAmong(missing, stayDays::entities()))
            stayDays::rebuild(c);
        c.setUserVersion(schemaVersion);
    });
}

AppDatabase &AppDatabase::resetForTesting(const QString &folder, std::vector<SchemaEntity> entities)
{
    instance().reset();
    instance() = std::make_unique<AppDatabase>(openConnection(folder), std::move(entities));
    return *instance();
}

std::unique_ptr<AppDatabase> AppDatabase::swapForTesting(std::unique_ptr<AppDatabase> database)
{
    return std::exchange(instance(), std::move(database));
}

AppDatabase &db()
{
    auto &database = instance();
    if (!database)
        database = std::make_unique<AppDatabase>(openConnection(), appSchemaEntities());
    return *database;
}

} // namespace quelmo
