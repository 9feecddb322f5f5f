/*
 * Opens the application's SQLite file and keeps one shared database object. openConnection gives a
 * lazy connection whose file path is computed by a lambda rather than at call time. AppDatabase's
 * setup step checks the file and then migrates it according to its stored user version. Damage
 * findings land in a shared report that takeDamagedNotice reads back. db() builds the object on
 * first use, and resetForTesting replaces it with one over a chosen folder and schema.
 */
#include "app/data/database/app_database.h"

#include "app/data/database/database_file.h"
#include "platform/sql/error.h"

#include <QDir>
#include <QStandardPaths>

#include <array>
#include <memory>

namespace quelmo {
namespace {

std::unique_ptr<AppDatabase> &instance()
{
    // A function-local static, built on the first call, holds the object that db() and
    // resetForTesting share.
    static std::unique_ptr<AppDatabase> s_instance;
    return s_instance;
}

bool exists(sql::Connection &connection, const SchemaEntity &entity)
{
    // Any entity that is not a table is looked up as an index.
    const QString type =
        entity.kind == SchemaEntity::Kind::Table ? QStringLiteral("table") : QStringLiteral("index");
    // A found entity yields 1 and a missing one yields a null value, so non-null means the entity
    // exists.
    return !connection
                .selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                             {type, entity.name})
                .isNull();
}

void createEntities(sql::Connection &connection, const std::vector<SchemaEntity> &entities, bool skipExisting)
{
    for (const SchemaEntity &entity : entities) {
        // With skipExisting, entities the file already holds are left alone and only the missing
        // ones are created. With it false, every create statement runs.
        if (skipExisting && exists(connection, entity))
            continue;
        connection.executeOnce(entity.createStatement);
    }
}

// What a version adds to a file of the version before it.
struct MigrationStep
{
    // The schema version this step upgrades to; migrate runs the step only for files stored below
    // this version.
    int version;
    void (*run)(sql::Connection &connection);
};

// Steps must be in ascending version order. The single step, for version 3, creates every index
// that listIndexes returns.
const std::array<MigrationStep, 1> &migrationSteps()
{
    static const std::array<MigrationStep, 1> s_steps{
        MigrationStep{3,
                      [](sql::Connection &c) {
                          for (const IndexDefinition &index : listIndexes())
                              c.executeOnce(index.createStatement);
                      }},
    };
    return s_steps;
}

} // namespace

sql::LazyConnection openConnection(const QString &folder)
{
    return sql::LazyConnection{
        .filePath =
            [folder] {
                // An empty folder means the platform's writable app-data location; the file name
                // is then joined onto the chosen directory.
                const QString directory =
                    folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : folder;
                // With no writable location, opening fails with a cantOpen error instead of
                // yielding a path.
                if (directory.isEmpty())
                    throw sql::Error(sql::code::cantOpen,
                                     QStringLiteral("no application-support folder was found"));
                return QDir(directory).filePath(AppDatabase::fileName());
            },
        .trace = {},
    };
}

// Delegates to the full constructor with a fresh, empty damage report.
AppDatabase::AppDatabase(sql::LazyConnection connection, std::vector<SchemaEntity> entities, QObject *parent)
    : AppDatabase(std::move(connection), std::move(entities), std::make_shared<DamagedDatabaseReport>(),
                  parent)
{}

// The base class is initialised before the members, so entities is still whole when the base's
// arguments and the setup lambda's copy read it. Only after that is it moved into m_entities. The
// setup checks the file first and migrates second.
AppDatabase::AppDatabase(sql::LazyConnection connection, std::vector<SchemaEntity> entities,
                         std::shared_ptr<DamagedDatabaseReport> report, QObject *parent)
    : sql::Database(
          withDamageHandling(std::move(connection), entities, report),
          [entities](sql::Connection &c) {
              checkDatabaseFile(c, entities);
              migrate(c, entities);
          },
          parent)
    , m_entities(std::move(entities))
    , m_damage(std::move(report))
{}

std::optional<DamagedDatabaseNotice> AppDatabase::takeDamagedNotice()
{
    // The report is shared with the damage handling, so it is read under its mutex. exchange hands
    // out the notice once and leaves none behind, so a second call returns empty.
    std::lock_guard lock(m_damage->mutex);
    return std::exchange(m_damage->notice, std::nullopt);
}

void AppDatabase::migrate(sql::Connection &connection, const std::vector<SchemaEntity> &entities)
{
    // Example: a file stored at version 2, with a later schemaVersion, runs only the steps above
    // 2, here step 3. A stored 0 means a new file, and everything is created.
    const int stored = connection.userVersion();
    if (stored == schemaVersion)
        return;
    // The changes and the new user version are written inside one transaction, with the version
    // set last.
    connection.transaction([&](sql::Connection &c) {
        if (stored > 0 && stored < schemaVersion) {
            // An older file keeps all it holds and gets what each later version adds.
            for (const MigrationStep &step : migrationSteps())
                if (step.version > stored)
                    step.run(c);
        } else {
            // A new file, or one of a newer version: the whole creation, over what it holds.
            createEntities(c, entities, stored != 0);
        }
        c.setUserVersion(schemaVersion);
    });
}

AppDatabase &AppDatabase::resetForTesting(const QString &folder, std::vector<SchemaEntity> entities)
{
    // The old database is destroyed before the new one is built, so the two never exist at the
    // same time.
    instance().reset();
    instance() = std::make_unique<AppDatabase>(openConnection(folder), std::move(entities));
    return *instance();
}

AppDatabase &db()
{
    auto &database = instance();
    // The first call opens the default location with the full application schema.
    if (!database)
        database = std::make_unique<AppDatabase>(openConnection(), appSchemaEntities());
    return *database;
}

} // namespace quelmo
