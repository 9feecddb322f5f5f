/*
 * Checks that sql::Error reports each way a database file can fail as a FileFault: a lock held
 * briefly or too long, a full file, a damaged file, loose permissions and a file that can only be
 * read. Most tests start from the fixture's database on its temporary file. Tests that need other
 * options first drop that database with database.reset(), then open their own Database, or raw
 * Connections that stand in for another user of the same file. faultOf turns any action into the
 * one fault it failed with, or nullopt, so each expectation compares a single value.
 */
#include "platform/sql/error.h"
#include "sql_fixture.h"
#include "support/unwritable.h"

#include <QFile>
#include <QSemaphore>

#include <chrono>
#include <thread>

using namespace quelmo;
using namespace std::chrono_literals;
using sql::Connection;
using sql::FileFault;

namespace {

class SqlFileFaults : public test::SqlTest
{
protected:
    // The same file makeDatabase uses by default, so raw connections opened here reach the
    // fixture's database.
    QString path() const { return m_dir.filePath(QStringLiteral("test.sqlite")); }

    // No open callback is passed, so the notes table must already be on disk; callers run settle()
    // before dropping the fixture's database.
    std::unique_ptr<sql::Database> withOptions(sql::ConnectionOptions options)
    {
        const QString file = path();
        return std::make_unique<sql::Database>(sql::LazyConnection{
            .filePath = [file] { return file; }, .trace = {}, .options = std::move(options)});
    }

    // The job is awaited, so an error thrown on the worker is rethrown here, where faultOf can
    // read it.
    static void insertNote(sql::Database &database, const QString &body)
    {
        test::await(database.run([body](Connection &c) {
            c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (?)"), {body});
        }));
    }

    // The fault of the failure `action` ends with, or nothing when it succeeds.
    template<class F>
    static std::optional<FileFault> faultOf(F action)
    {
        try {
            action();
        } catch (const sql::Error &error) {
            // Only sql::Error is caught; any other exception escapes and fails the test instead of
            // reading as success.
            return error.fileFault();
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(SqlFileFaults, aWriteWaitsForALockThatAnotherConnectionHoldsForAMoment)
{
    settle(); // the file and its schema exist
    QSemaphore locked;
    // The thread opens its own connection, so the write lock belongs to a connection other than
    // the Database's worker.
    std::thread other([this, &locked] {
        auto outside = Connection::open(path());
        outside->execute(QStringLiteral("BEGIN IMMEDIATE"));
        outside->execute(QStringLiteral("INSERT INTO notes (body) VALUES ('outside')"));
        // Released only after the INSERT, so the main thread writes while the lock is surely held.
        locked.release();
        std::this_thread::sleep_for(300ms); // well within the busy timeout
        outside->execute(QStringLiteral("COMMIT"));
    });
    // Waits at most 30000 ms for the other thread to take the lock.
    ASSERT_TRUE(locked.tryAcquire(1, 30000));
    // The insert waits in the busy timeout until the other thread commits after 300 ms, then
    // succeeds.
    EXPECT_EQ(faultOf([this] { insertNote(*database, QStringLiteral("here")); }), std::nullopt);
    other.join();
    // Two rows: 'outside' from the other thread and 'here'.
    EXPECT_EQ(count(QStringLiteral("notes")), 2);
}

TEST_F(SqlFileFaults, aReaderElsewhereNeverBlocksAWriteAndKeepsItsOwnView)
{
    settle();
    auto reader = Connection::open(path());
    reader->execute(QStringLiteral("BEGIN"));
    // This SELECT starts the reader's read transaction; a deferred BEGIN alone reads nothing.
    EXPECT_EQ(reader->selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt64(), 0);

    // The reader stays in its transaction throughout: the write neither waits for it nor fails.
    EXPECT_EQ(faultOf([this] { insertNote(*database, QStringLiteral("saved")); }), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("notes")), 1);
    // Still 0: the reader keeps the view it started with, although the write above is committed.
    EXPECT_EQ(reader->selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt64(), 0);
    reader->execute(QStringLiteral("COMMIT"));
    // After COMMIT, a new read sees the committed row.
    EXPECT_EQ(reader->selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt64(), 1);
}

TEST_F(SqlFileFaults, aLockHeldBeyondTheTimeoutFailsAsBusyAndTheNextWriteSucceeds)
{
    settle();
    // Dropped so that impatient, with its 100 ms timeout, is the only Database writing to the
    // file.
    database.reset();
    auto impatient = withOptions({.busyTimeout = 100ms, .readOnly = false, .onDamaged = {}});
    auto holder = Connection::open(path());
    holder->execute(QStringLiteral("BEGIN IMMEDIATE"));
    // The holder keeps its lock far beyond 100 ms, so the wait ends as busy.
    EXPECT_EQ(faultOf([&] { insertNote(*impatient, QStringLiteral("refused")); }), FileFault::busy);
    holder->execute(QStringLiteral("COMMIT"));
    // The same Database writes once the lock is gone, so a busy failure leaves it usable.
    EXPECT_EQ(faultOf([&] { insertNote(*impatient, QStringLiteral("saved")); }), std::nullopt);
}

TEST_F(SqlFileFaults, aFullDiskIsToldApart)
{
    const auto fault = faultOf([this] {
        job([](Connection &c) {
            const qint64 pages = c.selectValue(QStringLiteral("PRAGMA page_count")).toInt64();
            // Caps the file at two pages more than it has. The loop below writes 100 blobs of 8192
            // bytes, 819200 bytes in all. That is more than two pages can hold at any SQLite page
            // size (2 × 65536 = 131072), so an insert fails as full.
            c.executeOnce(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
            for (int i = 0; i < 100; ++i)
                c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (?)"), {QByteArray(8192, 'x')});
        });
    });
    EXPECT_EQ(fault, FileFault::full);
}

TEST_F(SqlFileFaults, aDamagedFileIsHandedToSetAsideAndTheOpeningStartsAgainOnANewFile)
{
    // Dropped before the file is overwritten, so no open connection holds the file.
    database.reset();
    // 8192 bytes of a single repeated byte, which is not a valid SQLite file.
    const QByteArray garbage(8192, '\x5a');
    const auto writeGarbage = [&] {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    };
    writeGarbage();

    // Without a way to set it aside, the opening fails and the file stays as it was.
    auto plain = makeDatabase();
    // plain has no setAside, so the opening fails as damaged and the file is left untouched.
    EXPECT_EQ(faultOf([&] { insertNote(*plain, QStringLiteral("x")); }), FileFault::damaged);
    plain.reset();

    QStringList calls;
    const QString file = path();
    // Its setAside records the file name and the fault, then renames the damaged file to .kept.
    // The opening then starts again on a new file at the same path, where createSchema makes the
    // tables.
    sql::Database recovering(
        sql::LazyConnection{.filePath = [file] { return file; },
                            .trace = {},
                            .options = {},
                            .setAside =
                                [&calls](const QString &damaged, const sql::Error &cause) {
                                    calls.append(QStringLiteral("%1 %2")
                                                     .arg(QFileInfo(damaged).fileName())
                                                     .arg(int(cause.fileFault())));
                                    QFile::rename(damaged, damaged + QStringLiteral(".kept"));
                                }},
        createSchema);
    EXPECT_EQ(faultOf([&] { insertNote(recovering, QStringLiteral("new")); }), std::nullopt);
    // Exactly one call, naming the file and the damaged fault.
    EXPECT_EQ(calls, QStringList{QStringLiteral("test.sqlite %1").arg(int(FileFault::damaged))});
    QFile kept(path() + QStringLiteral(".kept"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The kept file holds exactly the garbage bytes, so nothing was written to it before it was
    // set aside.
    EXPECT_EQ(kept.readAll(), garbage);
}

TEST_F(SqlFileFaults, theFileAndItsFolderAreTheOwnersOnlyWhenMadeAndWhenFoundOtherwise)
{
    // unixMode is negative where the file system has no permission bits.
    if (test::unixMode(m_dir.path()) < 0)
        GTEST_SKIP() << "no permission bits on this platform";
    database.reset();
    // The folder does not exist yet; the first opening creates it along with the file.
    const QString folder = m_dir.filePath(QStringLiteral("made"));
    const QString file = folder + QStringLiteral("/db.sqlite");
    auto made = std::make_unique<sql::Database>(
        sql::LazyConnection{.filePath = [file] { return file; }, .trace = {}}, createSchema);
    // The first write opens the database, creating the folder, the file and its -wal log.
    insertNote(*made, QStringLiteral("x"));
    EXPECT_EQ(test::unixMode(folder), 0700);
    EXPECT_EQ(test::unixMode(file), 0600);
    EXPECT_EQ(test::unixMode(file + QStringLiteral("-wal")), 0600); // the journal takes the file's rights
    made.reset();

    // Loosened to 0644 (owner read and write, read for group and others).
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    // Loosened to 0705, so the folder can be read and entered by others.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    auto again = std::make_unique<sql::Database>(
        sql::LazyConnection{.filePath = [file] { return file; }, .trace = {}});
    // A read is enough to open the file, and the opening narrows the rights back to 0600 and 0700.
    test::await(again->run(
        [](Connection &c) { return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")); }));
    EXPECT_EQ(test::unixMode(folder), 0700);
    EXPECT_EQ(test::unixMode(file), 0600);
}

// Made private, a file or folder its owner marked read-only stays so: the rights of the group and
// of others go, the owner gains none, and the file is opened for reading only (the start-up then
// says so) rather than quietly made writable.
TEST_F(SqlFileFaults, aFileOrFolderItsOwnerMadeReadOnlyStaysSoWhileOthersLoseTheirRights)
{
    if (test::unixMode(m_dir.path()) < 0)
        GTEST_SKIP() << "no permission bits on this platform";
    settle();
    database.reset();
    const QString folder = m_dir.path();
    // The file becomes 0444, read-only for everyone including its owner.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Refused when it cannot be written; not so for root, whom no permission stops.
    const bool refused = test::cannotWrite(path());
    // A read-write opening of the read-only file fails as readOnly.
    EXPECT_EQ(faultOf([this] { Connection::open(path()); }),
              refused ? std::optional(FileFault::readOnly) : std::nullopt);
    // 0400: the group and others lose read, and the owner does not gain write.
    EXPECT_EQ(test::unixMode(path()), 0400);
    EXPECT_EQ(test::unixMode(folder), 0700);
    // Gives the owner back write, so the file is left writable at the end of the test.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A read-write opening of a file that can only be read fails before SQLite opens it, and so makes
// no log or index beside it; so does one whose log index cannot be written. Opened for reading,
// the file serves.
TEST_F(SqlFileFaults, aFileThatCanOnlyBeReadIsRefusedForWritingAndAReadOnlyOpeningCreatesNothing)
{
    settle();
    database.reset();
    // A read-only opening of a file that does not exist throws, and it does not create the file.
    EXPECT_THROW(Connection::open(m_dir.filePath(QStringLiteral("missing.sqlite")),
                                  {.busyTimeout = 0ms, .readOnly = true, .onDamaged = {}}),
                 sql::Error);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("missing.sqlite"))));

    // The -shm file is the log index that sits beside the database.
    const QString index = path() + QStringLiteral("-shm");
    {
        test::ScopedUnwritable locked(path());
        // ok() is false where the process cannot make the file unwritable to itself, and then the
        // test is skipped.
        if (!locked.ok())
            GTEST_SKIP() << "this machine cannot make a file read-only for this process";
        try {
            Connection::open(path());
            ADD_FAILURE() << "a file that can only be read was opened for writing";
        } catch (const sql::Error &error) {
            EXPECT_EQ(error.fileFault(), FileFault::readOnly);
            // The message names the file that could not be written.
            EXPECT_TRUE(error.message().contains(path())) << qPrintable(error.message());
        }
        EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("-wal")));
        // The refused opening left neither a log nor an index beside the file.
        EXPECT_FALSE(QFileInfo::exists(index));

        // Opened for reading, the same file serves its empty notes table.
        auto reader = Connection::open(path(), {.busyTimeout = 0ms, .readOnly = true, .onDamaged = {}});
        EXPECT_TRUE(reader->isReadOnly());
        EXPECT_EQ(reader->selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt64(), 0);
    }
    // Clears both files, so the next part starts with only the index it makes itself.
    QFile::remove(index);
    QFile::remove(path() + QStringLiteral("-wal"));

    // An empty index file is made and then made unwritable. A read-write opening of the writable
    // database must still fail, naming the index.
    QFile made(index);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    test::ScopedUnwritable lockedIndex(index);
    ASSERT_TRUE(lockedIndex.ok());
    try {
        Connection::open(path());
        ADD_FAILURE() << "a database whose log index cannot be written was opened for writing";
    } catch (const sql::Error &error) {
        EXPECT_EQ(error.fileFault(), FileFault::readOnly);
        EXPECT_TRUE(error.message().contains(index)) << qPrintable(error.message());
    }
}
