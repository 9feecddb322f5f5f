/*
 * Tests how AppDatabase handles a database file that is damaged, foreign, old, read-only or
 * missing schema objects, using the application's full schema. Each test builds the file with
 * start() or a plain Connection on the same path, alters it on disk or through SQL, then opens it
 * again. It checks the rows, the schema objects and the DamagedDatabaseNotice taken from the
 * database. A damaged file is expected to be set aside under a damaged-* name beside a new empty
 * one, with its unsent rows counted when it can still be read, and reported once. A read-only file
 * or a folder that cannot be made is expected to raise a LocalFileError carrying the item, problem
 * and path. Message tests check the English and French text built from a notice or an error.
 */
#include "data/database/app_database.h"
#include "data/database/database_file.h"
#include "data/database/stay_days_summary.h"
#include "data/database/takings_summary.h"
#include "platform/local_zone.h"
#include "base/l10n/app_localizations.h"
#include "platform/sql/error.h"
#include "platform/sql/functions.h"
#include "support/async_test.h"
#include "support/temp_dir.h"
#include "support/unwritable.h"
#include "base/local_file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

using namespace quelmo;
using sql::Connection;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file yields a marker string instead of empty bytes, so a lost file is not mistaken
    // for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT inside a helper that returns void only leaves the helper; the calling test
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class DatabaseFileTest : public ::testing::Test
{
public:
    // The "data" folder does not exist until something creates it.
    QString folder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString file() const { return QDir(folder()).filePath(AppDatabase::fileName()); }

    std::unique_ptr<AppDatabase> start()
    {
        // Opened with the application's full schema and no explicit steps.
        return std::make_unique<AppDatabase>(openConnection(folder()), appSchemaEntities());
    }

    // A file of the application holding `unsent` amenities not yet pushed and one pushed.
    void makeFileWithUnsentRows(int unsent, const std::function<void(Connection &)> &then = {})
    {
        // The database is destroyed when the helper returns, so the file is closed before a test
        // damages it.
        auto database = start();
        test::await(database->run([unsent, then](Connection &c) {
            for (int i = 0; i < unsent; ++i)
                c.execute(QStringLiteral("INSERT INTO amenities (id, label) VALUES (?, 'Wi-Fi')"),
                          {QStringLiteral("a%1").arg(i)});
            // Rows inserted without a synced value are expected to count as unsent. The single
            // synced row should not, so a notice for this file reports exactly `unsent`.
            c.execute(QStringLiteral("INSERT INTO amenities (id, synced, label) VALUES ('sent', 1, 'Pool')"));
            // The optional callback runs in the same job, after the rows are written, to alter the
            // file while the application's connection has it open.
            if (then)
                then(c);
        }));
    }

    // The files beside the database that hold a damaged one.
    QStringList keptFiles() const
    {
        return QDir(folder()).entryList({QStringLiteral("quelmo_db.damaged-*.sqlite")}, QDir::Files);
    }

    static qint64 amenities(AppDatabase &database)
    {
        return test::await(database.run(
            // Reads every row of the table, not only its key's index.
            [](Connection &c) {
                // The condition on label makes SQLite read every row instead of counting from an
                // index, so damaged table pages raise an error here.
                return c
                    .selectValue(QStringLiteral("SELECT COUNT(*) FROM amenities WHERE length(label) >= 0"))
                    .toInt64();
            }));
    }

    test::TempDir m_dir;
};

} // namespace

TEST_F(DatabaseFileTest, aDamagedFileIsKeptAsideUntouchedAndANewOneIsMadeTellingWhatWasLost)
{
    struct Case
    {
        const char *name;
        std::function<void(DatabaseFileTest &)> damage;
        // Left empty when the damaged file could not be read well enough to count its unsent rows.
        std::optional<qint64> unsent;
        bool everyTableCounted;
    };
    // Two cases are not readable as this application's file, so nothing is counted. A dropped
    // table leaves the file readable, so its three unsent rows are counted, but not every table
    // could be counted. A version-0 file with an extra foreign table still has every table of the
    // application counted.
    const Case cases[] = {
        {"not a database", [](DatabaseFileTest &t) { writeAll(t.file(), QByteArray(20000, '\x5a')); },
         std::nullopt, false},
        {"cut short",
         [](DatabaseFileTest &t) {
             t.makeFileWithUnsentRows(3);
             QFile cut(t.file());
             // Halving the size cuts off part of the pages, although the header at the start
             // remains.
             ASSERT_TRUE(cut.resize(cut.size() / 2));
         },
         std::nullopt, false},
        {"a table of the application gone",
         [](DatabaseFileTest &t) {
             t.makeFileWithUnsentRows(
                 3, [](Connection &c) { c.executeOnce(QStringLiteral("DROP TABLE tasks")); });
         },
         3, false},
        {"new, with a table of another application",
         [](DatabaseFileTest &t) {
             t.makeFileWithUnsentRows(3, [](Connection &c) {
                 c.setUserVersion(0);
                 c.executeOnce(QStringLiteral("CREATE TABLE invoices (number INTEGER)"));
             });
         },
         3, true},
        {"another application's file",
         [](DatabaseFileTest &t) {
             auto other = Connection::open(t.file());
             other->executeOnce(QStringLiteral("CREATE TABLE invoices (number INTEGER)"));
         },
         std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        // Each case starts from an empty folder, so only that case's kept file can match.
        QDir().mkpath(folder());
        c.damage(*this);
        // The bytes before opening, to prove the kept file holds the damaged content unchanged.
        const QByteArray damaged = readAll(file());

        auto database = start();
        EXPECT_EQ(amenities(*database), 0); // a new, empty file of the application
        const std::optional<DamagedDatabaseNotice> notice = database->takeDamagedNotice();
        ASSERT_TRUE(notice.has_value());
        // takeDamagedNotice hands the notice over once; a second call returns nothing.
        EXPECT_FALSE(database->takeDamagedNotice().has_value()); // told once

        const QStringList kept = keptFiles();
        ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
        EXPECT_EQ(notice->keptAs, QDir(folder()).filePath(kept.first()));
        // Only the damaged length is compared, so the kept file must begin with the damaged bytes
        // exactly.
        EXPECT_EQ(readAll(notice->keptAs).left(damaged.size()), damaged);
        EXPECT_EQ(notice->unsentRows, c.unsent);
        EXPECT_EQ(notice->everyTableCounted, c.everyTableCounted);
        EXPECT_FALSE(notice->cause.isEmpty());
        database.reset();
        // Reopening accepts the new file as it is: it is not set aside again and no second kept
        // file appears.
        EXPECT_EQ(amenities(*start()), 0); // the new file stays: nothing is set aside twice
        EXPECT_EQ(keptFiles().size(), 1);
    }
}

TEST_F(DatabaseFileTest, theMessageSaysWhereTheFileIsKeptAndWhatIsLostInBothLanguages)
{
    const DamagedDatabaseNotice counted{.keptAs =
                                            QStringLiteral("/data/quelmo_db.damaged-20250131-142501.sqlite"),
                                        .cause = QStringLiteral("file is not a database"),
                                        .unsentRows = 4,
                                        .everyTableCounted = true};
    const QString english = damagedDatabaseMessage(AppLocalizationsEn(), counted);
    EXPECT_TRUE(english.contains(counted.keptAs));
    EXPECT_TRUE(english.contains(QStringLiteral("Changes not yet sent to the server, lost with it: 4.")));
    const QString french = damagedDatabaseMessage(AppLocalizationsFr(), counted);
    EXPECT_TRUE(french.contains(
        QStringLiteral("Modifications pas encore envoyées au serveur, perdues avec lui : 4.")));

    // No count and not every table counted: the message says the file could not be read instead of
    // giving a number.
    DamagedDatabaseNotice unread = counted;
    unread.unsentRows.reset();
    unread.everyTableCounted = false;
    EXPECT_TRUE(
        damagedDatabaseMessage(AppLocalizationsEn(), unread).contains(QStringLiteral("could not be read")));
    // A count taken when some tables could not be counted is shown as a lower bound, "at least 4".
    DamagedDatabaseNotice partly = counted;
    partly.everyTableCounted = false;
    EXPECT_TRUE(damagedDatabaseMessage(AppLocalizationsEn(), partly).contains(QStringLiteral("at least 4")));
}

TEST_F(DatabaseFileTest, damageFoundWhileRunningMakesTheNextStartCheckTheWholeFile)
{
    std::vector<qint64> leaves;
    qint64 pageSize = 0;
    makeFileWithUnsentRows(0, [&](Connection &c) {
        // 400 rows of 300 characters each spread the table over many leaf pages, so overwriting
        // them spoils the rows while the header and schema pages stay readable.
        for (int i = 0; i < 400; ++i)
            c.execute(QStringLiteral("INSERT INTO amenities (id, label) VALUES (?, ?)"),
                      {QStringLiteral("bulk%1").arg(i), QString(300, u'x')});
        pageSize = c.selectValue(QStringLiteral("PRAGMA page_size")).toInt64();
        // The dbstat virtual table lists the table's pages by number; numbers start at 1, so page
        // p starts at byte (p - 1) * pageSize.
        c.forEach(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'amenities' AND pagetype = 'leaf'"),
                  {}, [&](const sql::Row &row) { leaves.push_back(row[0].toInt64()); });
    });
    ASSERT_GT(leaves.size(), 2u);
    // Leaves of one table are overwritten: the header and the schema still read.
    {
        QFile damaged(file());
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        for (const qint64 page : leaves) {
            damaged.seek((page - 1) * pageSize);
            damaged.write(QByteArray(pageSize, '\x7f'));
        }
    }
    {
        auto database = start(); // the cheap checks pass
        // Opening succeeds, but the full scan reaches the overwritten leaves and fails. While the
        // database runs there is no notice.
        EXPECT_THROW(amenities(*database), sql::Error);
        EXPECT_FALSE(database->takeDamagedNotice().has_value());
    }
    // A mark file beside the database records that damage was found during the run.
    EXPECT_TRUE(QFileInfo::exists(damageMarkPath(file())));

    auto next = start();
    // The next start checks the whole file, finds the damage, sets the file aside and removes the
    // mark.
    EXPECT_EQ(amenities(*next), 0);
    ASSERT_TRUE(next->takeDamagedNotice().has_value());
    EXPECT_EQ(keptFiles().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(damageMarkPath(file())));
}

TEST_F(DatabaseFileTest, filesOfEveryVersionOfTheApplicationAreAccepted)
{
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        QDir(folder()).removeRecursively();
        makeFileWithUnsentRows(2, [version](Connection &c) {
            // Those versions had no takings nor stays kept per day, nor the stays' time of departure:
            // the steps after them bring them.
            std::vector<SchemaEntity> added = takings::entities(); // tables first: dropped last
            for (SchemaEntity &entity : stayDays::entities())
                added.push_back(std::move(entity));
            // The list is walked in reverse, so triggers come before the tables they depend on.
            // Any entity that is not a table is dropped as a trigger.
            for (auto entity = added.rbegin(); entity != added.rend(); ++entity)
                c.executeOnce(
                    QStringLiteral("DROP %1 %2")
                        .arg(entity->kind == SchemaEntity::Kind::Table ? "TABLE" : "TRIGGER", entity->name));
            // The column is dropped last, once the stay-day triggers that might use it are gone.
            c.executeOnce(QStringLiteral("ALTER TABLE reservations DROP COLUMN departed_at"));
            c.setUserVersion(version);
        });
        auto database = start();
        // Three rows: the two unsent amenities and the synced one, all kept while the steps bring
        // the file up to date. No file is set aside.
        EXPECT_EQ(amenities(*database), 3);
        EXPECT_FALSE(database->takeDamagedNotice().has_value());
        EXPECT_TRUE(keptFiles().isEmpty());
    }
}

TEST_F(DatabaseFileTest, aFileThatCanOnlyBeReadStopsTheOpeningAndIsLeftAsItIs)
{
    makeFileWithUnsentRows(2);
    const QByteArray before = readAll(file());
    // ScopedUnwritable removes write access to the file for this process; ok() reports whether
    // that could be done here.
    test::ScopedUnwritable locked(file());
    if (!locked.ok())
        GTEST_SKIP() << "this machine cannot make a file read-only for this process";
    // The process-wide instance is replaced, so openLocalDatabase opens this folder.
    AppDatabase::resetForTesting(folder());
    try {
        test::await(openLocalDatabase());
        ADD_FAILURE() << "the opening succeeded";
    } catch (const LocalFileError &error) {
        EXPECT_EQ(error.item(), LocalFileError::Item::databaseFile);
        EXPECT_EQ(error.problem(), LocalFileError::Problem::readOnly);
        EXPECT_EQ(error.path(), file());
    }
    // A read-only file is not treated as damage: its bytes are unchanged and nothing is set aside.
    EXPECT_EQ(readAll(file()), before);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// A file found read-only is refused before SQLite opens it, so that no working file beside it is
// made with its read-only mode; one left so by an earlier run is named, in both languages, even
// though the database file itself is writable again.
TEST_F(DatabaseFileTest, aReadOnlyFileLeavesNoReadOnlyWorkingFileAndAReadOnlyWorkingFileIsNamed)
{
    makeFileWithUnsentRows(2);
    // SQLite's side files: the write-ahead log, its shared-memory index and the rollback journal.
    const QStringList companions{file() + QStringLiteral("-wal"), file() + QStringLiteral("-shm"),
                                 file() + QStringLiteral("-journal")};
    {
        QFile::setPermissions(file(), QFileDevice::ReadOwner); // 0400, as the user left it
        test::ScopedUnwritable locked(file());
        if (!locked.ok())
            GTEST_SKIP() << "this machine cannot make a file read-only for this process";
        AppDatabase::resetForTesting(folder());
        EXPECT_THROW(test::await(openLocalDatabase()), LocalFileError);
        for (const QString &companion : companions) {
            // Any side file created while the database file is refused fails the test, and the
            // failure prints its mode in octal.
            if (QFileInfo::exists(companion))
                ADD_FAILURE() << qPrintable(companion) << " was made with mode 0"
                              << QString::number(test::unixMode(companion), 8).toStdString();
        }
    }

    // The file is writable again, but the log's index beside it is not.
    const QString index = file() + QStringLiteral("-shm");
    // An empty, read-only -shm file beside a writable database: the opening must name this side
    // file and not the database file.
    writeAll(index, QByteArray());
    QFile::setPermissions(index, QFileDevice::ReadOwner);
    test::ScopedUnwritable lockedIndex(index);
    ASSERT_TRUE(lockedIndex.ok());
    AppDatabase::resetForTesting(folder());
    try {
        test::await(openLocalDatabase());
        ADD_FAILURE() << "the opening succeeded";
    } catch (const LocalFileError &error) {
        EXPECT_EQ(error.item(), LocalFileError::Item::databaseWorkingFile);
        EXPECT_EQ(error.problem(), LocalFileError::Problem::readOnly);
        EXPECT_EQ(error.path(), index);
        const QString english = localFileMessage(AppLocalizationsEn(), error);
        // The English message starts by naming a working file, and both languages include its
        // path.
        EXPECT_TRUE(english.startsWith(QStringLiteral("A working file of the database is read-only")));
        EXPECT_TRUE(english.contains(index));
        EXPECT_TRUE(localFileMessage(AppLocalizationsFr(), error).contains(index));
    }
}

TEST_F(DatabaseFileTest, aDataFolderThatCannotBeMadeIsNamed)
{
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    // A regular file where the folder should be, so no folder can be created beneath it.
    writeAll(blocker, "not a folder");
    AppDatabase::resetForTesting(blocker + QStringLiteral("/Quelmo"));
    try {
        test::await(openLocalDatabase());
        ADD_FAILURE() << "the opening succeeded";
    } catch (const LocalFileError &error) {
        EXPECT_EQ(error.item(), LocalFileError::Item::dataFolder);
        EXPECT_EQ(error.problem(), LocalFileError::Problem::cannotCreate);
        // The error names the folder that could not be made, not the blocking file.
        EXPECT_EQ(error.path(), blocker + QStringLiteral("/Quelmo"));
    }
}

TEST_F(DatabaseFileTest, theFileAndItsFolderAreReadableByTheirOwnerOnly)
{
    // unixMode returns a negative value where the platform has no permission bits.
    if (test::unixMode(m_dir.path()) < 0)
        GTEST_SKIP() << "no permission bits on this platform";
    // The first job creates the folder and the file, after which their modes are checked.
    amenities(*start());
    EXPECT_EQ(test::unixMode(folder()), 0700);
    EXPECT_EQ(test::unixMode(file()), 0600);
}

// A file that lost an index or a trigger of the schema (another program dropped it, a restore left
// it out) opens with it made again, and what the trigger kept is right again: the takings of a
// payment written while it was gone, the key of a name changed then.
TEST_F(DatabaseFileTest, aFileMissingAnIndexOrATriggerOpensWithItMadeAgain)
{
    const struct
    {
        const char *drop;
        const char *type;
        const char *name;
        const char *writtenMeanwhile;
    } cases[] = {
        {"DROP INDEX res_reference", "index", "res_reference", nullptr},
        {"DROP INDEX client_group_name", "index", "client_group_name", nullptr},
        {"DROP TRIGGER takings_payment_added", "trigger", "takings_payment_added",
         "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) VALUES ('p2', 70, "
         "1700000000, 's1', 'm1')"},
        {"DROP TRIGGER client_name_renamed", "trigger", "client_name_renamed",
         "UPDATE clients SET name = 'Zoé' WHERE id = 'c1'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.drop);
        QDir(folder()).removeRecursively();
        // One room, client, stay and a payment of 500, giving one takings day and one client name
        // key before anything is dropped.
        makeFileWithUnsentRows(0, [](Connection &db) {
            for (const char *insert : {
                     "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
                     "hotel_id) VALUES ('r1', '1', 1, 1, 1, 'clean', 'available', 't1', 'h1')",
                     "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, "
                     "preferences, group_id) VALUES ('c1', '1', 'Awa', 'individual', '', '', 'newClient', '', "
                     "'g1')",
                     "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, "
                     "payment_status, is_cancelled, client_id, room_id) VALUES ('s1', 'R', 1, 2, 'expected', "
                     "'pending', 0, 'c1', 'r1')",
                     "INSERT INTO payments (id, amount, date, reservation_id, payment_method_id) VALUES "
                     "('p1', 500, 1700000000, 's1', 'm1')",
                 })
                db.execute(QString::fromUtf8(insert));
        });
        {
            // Another program: no trigger of the application's connection.
            auto other = Connection::open(file());
            // The plain connection has no application triggers; the drop and the write made
            // meanwhile bypass whatever they would maintain.
            other->executeOnce(QString::fromLatin1(c.drop));
            if (c.writtenMeanwhile)
                other->execute(QString::fromUtf8(c.writtenMeanwhile));
        }
        auto database = start();
        // Three checks in one job: the dropped object is back in sqlite_master; no takings_by_day
        // row differs from the total of all payments; and no client's stored key differs from
        // name_key of the name.
        const auto [held, staleTakings, staleKeys] = test::await(database->run([&c](Connection &db) {
            return std::tuple{
                !db.selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                                {QString::fromLatin1(c.type), QString::fromLatin1(c.name)})
                     .isNull(),
                db.selectValue(QStringLiteral("SELECT COUNT(*) FROM takings_by_day WHERE amount <> (SELECT "
                                              "TOTAL(amount) FROM payments)"))
                    .toInt64(),
                db.selectValue(QStringLiteral("SELECT COUNT(*) FROM clients WHERE name_key IS NOT name_key(name)"))
                    .toInt64()};
        }));
        EXPECT_TRUE(held);
        EXPECT_EQ(staleTakings, 0);
        EXPECT_EQ(staleKeys, 0);
        // Repairing missing schema objects is not treated as damage: no notice is given.
        EXPECT_FALSE(database->takeDamagedNotice().has_value());
    }
}

// A file of a release before the sort keys, the stays' departure and the stays counted per day,
// dumped and restored into a new file (which keeps no version), opens with those columns added,
// every key filled and the stays counted.
TEST_F(DatabaseFileTest, aDumpOfAnOlderReleaseRestoredOpensWithTheColumnsLaterVersionsAdded)
{
    makeFileWithUnsentRows(0, [](Connection &db) {
        for (const char *insert : {
                 "INSERT INTO room_categories (id, label) VALUES ('k1', 'Standard')",
                 "INSERT INTO room_types (id, label, category_id) VALUES ('t1', 'Simple', 'k1')",
                 "INSERT INTO rooms (id, number, price, capacity, floor, hk_status, occ_status, type_id, "
                 "hotel_id) VALUES ('r1', 'A12', 1, 1, 1, 'clean', 'available', 't1', 'h1')",
                 "INSERT INTO clients (id, id_number, name, type, phone, email, fidelity_status, "
                 "preferences, group_id) VALUES ('c1', '1', 'Zoé', 'individual', '', '', 'newClient', '', "
                 "'g1')",
                 "INSERT INTO reservations (id, reference, check_in, check_out, stay_status, payment_status, "
                 "is_cancelled, client_id, room_id) VALUES ('s1', 'R1', 1700000000, 1700200000, 'expected', "
                 "'pending', 0, 'c1', 'r1')",
             })
            db.execute(QString::fromUtf8(insert));
    });
    {
        // What the older release's file held: no key, no departure, and a dump keeps no version.
        auto other = Connection::open(file());
        // Every index and trigger that uses the key columns is dropped before the columns
        // themselves, since SQLite refuses to drop a column still in use.
        for (const char *statement : {
                 "DROP INDEX client_group_name", "DROP INDEX client_name_unkept", "DROP TRIGGER client_name_renamed",
                 "DROP INDEX room_hotel_number_key", "DROP INDEX room_number_unkept",
                 "DROP TRIGGER room_number_renamed", "ALTER TABLE clients DROP COLUMN name_key",
                 "ALTER TABLE rooms DROP COLUMN number_key",
             })
            other->executeOnce(QString::fromLatin1(statement));
        // Nor the stays counted per day (made again from the stays when the file opens).
        const std::vector<SchemaEntity> counts = stayDays::entities(); // tables first: dropped last
        // The list is walked in reverse so triggers go before their tables; any entity that is not
        // a table is dropped as a trigger.
        for (auto entity = counts.rbegin(); entity != counts.rend(); ++entity)
            other->executeOnce(QStringLiteral("DROP %1 %2")
                                   .arg(entity->kind == SchemaEntity::Kind::Table ? "TABLE" : "TRIGGER", entity->name));
        other->executeOnce(QStringLiteral("ALTER TABLE reservations DROP COLUMN departed_at"));
        // A restored dump has version 0, so the opening cannot learn from the version which steps
        // the file needs.
        other->executeOnce(QStringLiteral("PRAGMA user_version = 0"));
    }
    auto database = start();
    const auto [nameKey, numberKey, departure] = test::await(database->run([](Connection &db) {
        return std::tuple{db.selectValue(QStringLiteral("SELECT name_key FROM clients WHERE id = 'c1'")).toText(),
                          db.selectValue(QStringLiteral("SELECT number_key FROM rooms WHERE id = 'r1'")).toText(),
                          !db.selectValue(QStringLiteral("SELECT 1 FROM pragma_table_info('reservations') "
                                                         "WHERE name = 'departed_at'"))
                               .isNull()};
    }));
    // The filled keys must equal what the SQL helper functions compute for the stored name and
    // number.
    EXPECT_EQ(nameKey, sql::nameKey(QStringLiteral("Zoé")));
    EXPECT_EQ(numberKey, sql::numberKey(QStringLiteral("A12")));
    EXPECT_TRUE(departure);
    // The stays counted per day, made from the stay the file held.
    EXPECT_EQ(test::await(database->run([](Connection &db) {
                  return db.selectValue(QStringLiteral("SELECT COALESCE(SUM(nights), 0) FROM stays_by_day")).toInt64();
              })),
              LocalZone::localDate(1700000000).daysTo(LocalZone::localDate(1700200000)));
}
