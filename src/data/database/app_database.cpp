#include "data/database/app_database.h"

#include "data/database/database_file.h"
#include "data/database/shared_clock_store.h"
#include "data/database/sort_keys.h"
#include "data/database/takings_summary.h"
#include "platform/sql/error.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <utility>

namespace quelmo {
namespace {

std::unique_ptr<AppDatabase> &instance()
{
    static std::unique_ptr<AppDatabase> s_instance;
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
              sortKeys::keepOnConnection(c, entities);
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
        // release wrote: the whole creation; what it holds already is kept.
        createEntities(c, entities, true);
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
