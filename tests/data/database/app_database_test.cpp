#include "data/database/app_database.h"
#include "platform/sql/error.h"
#include "support/async_test.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// Qt's own: runs the routines of qAddPostRoutine, as the application object's destructor does.
Q_CORE_EXPORT void qt_call_post_routines();

using namespace quelmo;
using sql::Connection;

namespace {

// Three tables, each referencing the one before it, followed by two indexes. The order matters: an
// index can only be created once its table exists, and the creation test expects the statements in
// exactly this order.
std::vector<SchemaEntity> smallSchema()
{
    using Kind = SchemaEntity::Kind;
    return {
        {Kind::Table, QStringLiteral("groups"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS \"groups\" (\"id\" TEXT NOT NULL, \"name\" TEXT NOT NULL UNIQUE, "
             "PRIMARY KEY (\"id\"));")},
        {Kind::Table, QStringLiteral("hotels"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS \"hotels\" (\"id\" TEXT NOT NULL, \"group_id\" TEXT NOT NULL "
             "REFERENCES \"groups\" (id), PRIMARY KEY (\"id\"));")},
        {Kind::Table, QStringLiteral("rooms"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS \"rooms\" (\"id\" TEXT NOT NULL, \"hotel_id\" TEXT NOT NULL "
             "REFERENCES hotels (id), PRIMARY KEY (\"id\"));")},
        {Kind::Index, QStringLiteral("room_hotel_id"),
         QStringLiteral("CREATE INDEX room_hotel_id ON rooms (hotel_id)")},
        {Kind::Index, QStringLiteral("hotel_group_id"),
         QStringLiteral("CREATE INDEX hotel_group_id ON hotels (group_id)")},
    };
}

// Every statement the database runs, the opening's included.
struct Trace
{
    // The hook appends from whichever thread runs the statement while matching() reads from the
    // test thread, so both take this lock.
    std::mutex mutex;
    QStringList statements;

    // Case-insensitive prefix match, so a statement written in lower case still counts; the
    // returned list keeps run order.
    QStringList matching(const QString &start)
    {
        std::lock_guard lock(mutex);
        QStringList found;
        for (const QString &s : std::as_const(statements)) {
            if (s.startsWith(start, Qt::CaseInsensitive))
                found.append(s);
        }
        return found;
    }
};

struct Schema
{
    // -1 marks a version that was never read.
    int version = -1;
    QStringList entities; // "table groups", in creation order
};

Schema readSchema(sql::Database &database)
{
    return test::await(database.run([](Connection &c) {
        Schema schema;
        schema.version = c.userVersion();
        // Automatic indexes made for UNIQUE or PRIMARY KEY have no SQL text in sqlite_master, so
        // the filter leaves only the declared entities, and rowid order gives their creation
        // order.
        c.forEach(QStringLiteral("SELECT type, name FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"),
                  {}, [&](const sql::Row &row) {
                      schema.entities.append(row[0].toText() + QLatin1Char(' ') + row[1].toText());
                  });
        return schema;
    }));
}

// Builds the same "table groups" and "index room_hotel_id" strings readSchema produces, so the two
// lists compare directly.
QStringList entityNames(const std::vector<SchemaEntity> &entities)
{
    QStringList names;
    for (const SchemaEntity &e : entities)
        names.append(
            (e.kind == SchemaEntity::Kind::Table ? QStringLiteral("table ") : QStringLiteral("index ")) +
            e.name);
    return names;
}

class AppDatabaseTest : public ::testing::Test
{
protected:
    // Each call opens a new connection on the same folder, so calling it again after the previous
    // database is gone acts as a restart of the application.
    std::unique_ptr<AppDatabase> start(std::vector<SchemaEntity> entities = smallSchema(),
                                       std::vector<SchemaStep> steps = {})
    {
        sql::LazyConnection connection = openConnection(folder());
        // The hook is attached before the connection is handed over, so the opening statements are
        // captured as well.
        connection.trace = [this](const QString &sql) {
            std::lock_guard lock(trace.mutex);
            trace.statements.append(sql);
        };
        return std::make_unique<AppDatabase>(std::move(connection), std::move(entities), std::move(steps));
    }

    // A file of the small schema at `version`, holding one group.
    void makeFile(int version)
    {
        // Built on a plain database, so none of AppDatabase's own creation or version handling
        // runs on this file.
        auto plain = raw();
        test::await(plain->run([version](Connection &c) {
            for (const SchemaEntity &entity : smallSchema())
                c.executeOnce(entity.createStatement);
            c.execute(QStringLiteral("INSERT INTO \"groups\" (id, name) VALUES ('g1', 'kept')"));
            // The version is set last; the row inserted before it lets a test show the data
            // survives a later opening.
            c.setUserVersion(version);
        }));
    }

    // The columns of "groups", in order.
    static QStringList groupColumns(sql::Database &database)
    {
        return test::await(database.run([](Connection &c) {
            QStringList names;
            c.forEach(QStringLiteral("SELECT name FROM pragma_table_info('groups')"), {},
                      [&](const sql::Row &row) { names.append(row[0].toText()); });
            return names;
        }));
    }

    // A plain database on the same file, which creates nothing.
    std::unique_ptr<sql::Database> raw() { return std::make_unique<sql::Database>(openConnection(folder())); }

    // The "missing" segment does not exist, so opening must create every intermediate folder.
    QString folder() const { return m_dir.filePath(QStringLiteral("missing/Quelmo")); }

    test::TempDir m_dir;
    Trace trace;
};

} // namespace

TEST_F(AppDatabaseTest, firstStartCreatesTheFolderTheTablesThenTheIndexesAtTheNewestVersion)
{
    auto database = start();
    // Constructing the database touches nothing on disk; the folder and file appear only once the
    // first job runs.
    EXPECT_FALSE(QDir(folder()).exists());
    const Schema schema = readSchema(*database);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("quelmo_db.sqlite"))));
    EXPECT_EQ(schema.version, AppDatabase::schemaVersion);
    EXPECT_EQ(schema.entities, entityNames(smallSchema()));

    QStringList expected;
    for (const SchemaEntity &e : smallSchema())
        expected.append(e.createStatement);
    // The CREATE statements must be the given strings verbatim and in list order, with no extra
    // CREATE run.
    EXPECT_EQ(trace.matching(QStringLiteral("CREATE")), expected); // exactly as given, in list order
}

TEST_F(AppDatabaseTest, secondStartRunsNoCreate)
{
    // The first database is destroyed at the end of this statement, after its creation has run.
    readSchema(*start());
    trace.statements.clear();

    const Schema schema = readSchema(*start());
    EXPECT_EQ(schema.version, AppDatabase::schemaVersion);
    EXPECT_TRUE(trace.matching(QStringLiteral("CREATE")).isEmpty());
}

TEST_F(AppDatabaseTest, jobsSentBeforeTheOpeningCauseOneOpeningAndOneCreation)
{
    auto database = start();
    auto first = database->run([](Connection &c) {
        return c.execute(QStringLiteral("INSERT INTO \"groups\" (id, name) VALUES ('g1', 'G')"));
    });
    auto second = database->run([](Connection &c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM \"groups\"")).toInt64();
    });
    EXPECT_EQ(test::await(std::move(first)), 1);
    EXPECT_EQ(test::await(std::move(second)), 1);
    // Two queued jobs still share one opening: user_version is read once and written once, not
    // once per job.
    EXPECT_EQ(trace.matching(QStringLiteral("PRAGMA user_version")).size(), 2); // one read, one write
    EXPECT_EQ(trace.matching(QStringLiteral("CREATE")).size(), qsizetype(smallSchema().size()));
}

TEST_F(AppDatabaseTest, failedCreationLeavesTheFileAsItWasAndTheNextStartCreatesIt)
{
    std::vector<SchemaEntity> broken = smallSchema();
    // Inserted at position four, between the two valid indexes, so the failure comes after all
    // three tables were created. The untouched-file checks below then show that the creation was
    // rolled back as a whole.
    broken.insert(broken.begin() + 4, {SchemaEntity::Kind::Index, QStringLiteral("bad"),
                                       QStringLiteral("CREATE INDEX bad ON nowhere (x)")});
    {
        auto database = start(broken);
        EXPECT_THROW(readSchema(*database), sql::Error);
        // The same AppDatabase reports the stored failure again rather than retrying the creation.
        EXPECT_THROW(readSchema(*database), sql::Error); // not retried: the same failure
    }
    {
        auto plain = raw();
        const Schema untouched = readSchema(*plain);
        // Version 0 with nothing in sqlite_master: the failed run left no table behind.
        EXPECT_EQ(untouched.version, 0);
        EXPECT_TRUE(untouched.entities.isEmpty());
    }
    const Schema schema = readSchema(*start());
    EXPECT_EQ(schema.version, AppDatabase::schemaVersion);
    EXPECT_EQ(schema.entities, entityNames(smallSchema()));
}

TEST_F(AppDatabaseTest, fileOfAnotherVersionIsBroughtToTheNewestKeepingWhatItHolds)
{
    {
        auto plain = raw();
        test::await(plain->run([](Connection &c) {
            const auto entities = smallSchema();
            // Only the first four entities are created, leaving the hotels index missing; the
            // version is set one above the newest.
            for (size_t i = 0; i < 4; ++i) // the last index is missing
                c.executeOnce(entities[i].createStatement);
            c.execute(QStringLiteral("INSERT INTO \"groups\" (id, name) VALUES ('g1', 'kept')"));
            c.setUserVersion(AppDatabase::schemaVersion + 1);
        }));
    }
    auto database = start();
    const Schema schema = readSchema(*database);
    // The file ends at the newest version, with the missing index created and the existing row
    // kept.
    EXPECT_EQ(schema.version, AppDatabase::schemaVersion);
    EXPECT_EQ(schema.entities, entityNames(smallSchema()));
    EXPECT_EQ(test::await(database->run([](Connection &c) {
                  return c.selectValue(QStringLiteral("SELECT name FROM \"groups\"")).toText();
              })),
              QStringLiteral("kept"));
}

TEST_F(AppDatabaseTest, anEarlierVersionRunsItsStepsInOneTransactionAndAFailingStepLeavesTheFileAsItWas)
{
    int ran = 0;
    // Both steps target version 2, so with makeFile(1) each is the first step to run.
    const SchemaStep addsColumn{2, QStringLiteral("a column"), [&ran](Connection &c) {
                                    ++ran;
                                    c.executeOnce(
                                        QStringLiteral("ALTER TABLE \"groups\" ADD COLUMN note TEXT"));
                                }};
    const SchemaStep failsHalfWay{2, QStringLiteral("a broken step"), [](Connection &c) {
                                      c.executeOnce(
                                          QStringLiteral("ALTER TABLE \"groups\" ADD COLUMN note TEXT"));
                                      // Fails after a successful ALTER, so the test shows the
                                      // column added in the same step is rolled back as well.
                                      c.executeOnce(QStringLiteral("CREATE INDEX bad ON nowhere (x)"));
                                  }};
    // The application's later steps, which change nothing here, bring the file to the newest.
    const auto upTo = [](SchemaStep second) {
        std::vector<SchemaStep> steps{std::move(second)};
        // Adds one no-op step per version from 3 to the newest, so a version-1 file has a step for
        // every version up to schemaVersion.
        for (int version = 3; version <= AppDatabase::schemaVersion; ++version)
            steps.push_back({version, QStringLiteral("nothing"), [](Connection &) {}});
        return steps;
    };
    makeFile(1);
    {
        auto broken = start(smallSchema(), upTo(failsHalfWay));
        EXPECT_THROW(readSchema(*broken), sql::Error);
        auto missing = start(smallSchema(), {});
        // Without any step to version 2, the opening of a version-1 file fails rather than
        // skipping ahead.
        EXPECT_THROW(readSchema(*missing), sql::Error) << "no step to version 2";
    }
    {
        auto plain = raw();
        EXPECT_EQ(readSchema(*plain).version, 1);
        // After both failures the file is still at version 1 and groups has only its original two
        // columns.
        EXPECT_EQ(groupColumns(*plain), QStringList({"id", "name"}));
    }
    trace.statements.clear();
    auto database = start(smallSchema(), upTo(addsColumn));
    EXPECT_EQ(readSchema(*database).version, AppDatabase::schemaVersion);
    // The column-adding step ran exactly once, and the file reached the newest version without any
    // CREATE being run.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(groupColumns(*database), QStringList({"id", "name", "note"}));
    EXPECT_EQ(trace.matching(QStringLiteral("CREATE")), QStringList())
        << "a file of version 1 is not created";
    // Closing and opening again: the file is now at the newest version, so no step runs and the
    // counter stays at 1.
    database.reset();
    readSchema(*start(smallSchema(), upTo(addsColumn)));
    EXPECT_EQ(ran, 1) << "a file at the newest version runs no step";
}

TEST_F(AppDatabaseTest, referencesAreNotEnforced)
{
    auto database = start();
    // execute returns the number of rows changed; 1 shows the insert succeeded although the
    // referenced hotel does not exist.
    EXPECT_EQ(test::await(database->run([](Connection &c) {
                  return c.execute(
                      QStringLiteral("INSERT INTO rooms (id, hotel_id) VALUES ('r1', 'no such hotel')"));
              })),
              1);
}

TEST_F(AppDatabaseTest, fileLiesInTheApplicationSupportFolderByDefault)
{
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                 .filePath(QStringLiteral("quelmo_db.sqlite"));
    // With no folder given, the file lies in Qt's writable AppDataLocation.
    EXPECT_EQ(openConnection().filePath(), expected);
    EXPECT_EQ(openConnection(folder()).filePath(),
              QDir(folder()).filePath(QStringLiteral("quelmo_db.sqlite")));
}

// The database goes with the application object, not at the program's exit after it: its worker
// hands each finished job to the application, which must still stand while the worker stops.
TEST_F(AppDatabaseTest, dbGoesWithTheApplicationObject)
{
    // QPointer becomes null once the QObject it tracks is destroyed, which is what the check below
    // relies on.
    const QPointer<AppDatabase> database(&AppDatabase::resetForTesting(folder(), smallSchema()));
    // An empty job makes sure the instance has actually opened and run something before it is torn
    // down.
    test::await(database->run([](Connection &) { return 0; }));
    // What the application object's destructor runs first; its routines go as they run.
    qt_call_post_routines();
    // After the post routines have run, the instance is gone.
    EXPECT_TRUE(database.isNull());
    // Made again on first use, and followed again.
    AppDatabase::resetForTesting(folder(), smallSchema());
}

TEST_F(AppDatabaseTest, dbIsOneObjectThatTestsCanReplace)
{
    AppDatabase &replaced = AppDatabase::resetForTesting(folder(), smallSchema());
    // db() returns the very instance resetForTesting installed, along with the schema it was
    // given.
    EXPECT_EQ(&db(), &replaced);
    EXPECT_EQ(readSchema(db()).version, AppDatabase::schemaVersion);
    EXPECT_EQ(db().schemaEntities().size(), smallSchema().size());
}
