/*
 * Checks Database::watch: a query that runs once for its first listener, then again after
 * committed writes that touch its tables or scoped rows. Commits made within one turn lead to a
 * single run. A failing run is delivered as an error. The stream stops with its last listener. It
 * also checks the tablesChanged signal. Recorder keeps what a stream delivers, and
 * SqlWatch::watchRooms counts its runs and can be set to fail. Each write is awaited and followed
 * by settle(), so any rerun has finished before values are checked.
 */
#include "platform/sql/builders.h"
#include "platform/sql/error.h"
#include "sql_fixture.h"

#include <QSignalSpy>

#include <atomic>
#include <stdexcept>

using namespace quelmo;
using sql::Connection;

namespace {

// Collects what a watched query delivers.
struct Recorder
{
    std::vector<qint64> values;
    QStringList errors;
    // Keeps the listener attached; cancel() on it detaches it.
    Subscription subscription;

    void listen(const Stream<qint64> &stream)
    {
        subscription = stream.listen([this](const qint64 &v) { values.push_back(v); },
                                     [this](std::exception_ptr e) {
                                         try {
                                             // Rethrown only to read its message; only
                                             // std::exception subclasses are recorded.
                                             std::rethrow_exception(e);
                                         } catch (const std::exception &ex) {
                                             errors.append(QString::fromUtf8(ex.what()));
                                         }
                                     });
    }
};

} // namespace

class SqlWatch : public test::SqlTest
{
protected:
    // Counts the rooms, and how often it ran; fails while `failing` is set.
    Stream<qint64> watchRooms()
    {
        return database->watch({QStringLiteral("rooms")}, [this](Connection &c) -> qint64 {
            // Counted before the failure check, so failing runs are counted too.
            ++runs;
            if (failing)
                throw std::runtime_error("query failed");
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM rooms")).toInt64();
        });
    }

    void insertRoom(const QString &id)
    {
        job([id](Connection &c) {
            c.execute(QStringLiteral("INSERT INTO rooms (id, number) VALUES (?, ?)"), {id, id});
        });
    }

    // Atomic because the query runs as a database job while the test thread reads and sets these.
    std::atomic<int> runs{0};
    std::atomic<bool> failing{false};
};

TEST_F(SqlWatch, runsAgainAfterCommittedWritesToItsTableOnly)
{
    Stream<qint64> stream = watchRooms();
    Recorder recorder;
    recorder.listen(stream);
    settle();
    // The first listener triggers a first run, which sees 0 rooms.
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0}));

    insertRoom(QStringLiteral("r1"));
    settle();
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 1}));

    // Another table, a rolled-back write and an update that changes no row run nothing.
    job([](Connection &c) { c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (1)")); });
    // The exception rolls the transaction back, so the r2 row is never committed.
    EXPECT_THROW(job([](Connection &c) {
                     c.transaction([](Connection &t) {
                         t.execute(QStringLiteral("INSERT INTO rooms (id, number) VALUES ('r2', '2')"));
                         throw std::runtime_error("abandon");
                     });
                 }),
                 std::runtime_error);
    job([](Connection &c) { c.execute(QStringLiteral("UPDATE rooms SET floor = 1 WHERE id = 'none'")); });
    settle();
    // None of the three writes led to a run: values and runs are unchanged.
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 1}));
    EXPECT_EQ(runs.load(), 2);

    // An upsert outside any transaction, and a committed transaction, both count.
    job([](Connection &c) {
        // r1 already exists, so the upsert only updates its floor. The count stays 1, yet a run
        // happens and delivers 1 again, which is why 1 appears twice in the values below.
        c.execute(sql::Insert(QStringLiteral("rooms"))
                      .values({{QStringLiteral("id"), "r1"},
                               {QStringLiteral("number"), "r1"},
                               {QStringLiteral("floor"), 5}})
                      .onConflictUpdate({QStringLiteral("id")}));
    });
    settle();
    test::await(database->transaction([](Connection &c) {
        c.execute(QStringLiteral("INSERT INTO rooms (id, number) VALUES ('r3', '3')"));
    }));
    settle();
    // 0 at first, 1 after r1, 1 after the upsert, 2 after r3.
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 1, 1, 2}));
}

TEST_F(SqlWatch, commitsWithinOneTurnCauseOneRun)
{
    Stream<qint64> stream = watchRooms();
    Recorder recorder;
    recorder.listen(stream);
    settle();
    const int before = runs.load();

    std::vector<QCoro::Task<qint64>> writes;
    for (int i = 0; i < 3; ++i) {
        // All three jobs are sent before any is awaited, so their commits land within one turn.
        writes.push_back(database->run([i](Connection &c) {
            return c.execute(QStringLiteral("INSERT INTO rooms (id, number) VALUES (?, ?)"), {i, i});
        }));
    }
    for (auto &write : writes)
        test::await(std::move(write));
    settle();
    // Three commits, one run, which sees all 3 rooms.
    EXPECT_EQ(runs.load(), before + 1);
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 3}));
}

TEST_F(SqlWatch, failingRunIsDeliveredAsAnErrorAndLaterCommitsRunAgain)
{
    failing = true;
    Stream<qint64> stream = watchRooms();
    Recorder recorder;
    recorder.listen(stream);
    settle();
    // The error reaches the listener, and the stream stays open.
    EXPECT_EQ(recorder.errors, (QStringList{QStringLiteral("query failed")}));

    failing = false;
    insertRoom(QStringLiteral("r1"));
    settle();
    // No 0 is delivered before the 1: the failed first run produced only the error.
    EXPECT_EQ(recorder.values, (std::vector<qint64>{1}));
}

TEST_F(SqlWatch, stopsWithItsLastListenerAndStartsFreshWithTheNext)
{
    Stream<qint64> stream = watchRooms();
    Recorder first;
    first.listen(stream);
    settle();
    first.subscription.cancel();

    insertRoom(QStringLiteral("r1"));
    settle();
    // With no listener left, the insert runs nothing.
    EXPECT_EQ(runs.load(), 1);

    Recorder second;
    second.listen(stream);
    // The old result of 0 is not replayed; the new listener receives only the run it starts.
    EXPECT_TRUE(second.values.empty()); // no stale replay: it waits for the fresh run
    settle();
    EXPECT_EQ(second.values, (std::vector<qint64>{1}));
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(SqlWatch, committedTablesAreSignalledOncePerTurn)
{
    QSignalSpy spy(database.get(), &sql::Database::tablesChanged);
    auto a = database->run(
        [](Connection &c) { c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (1)")); });
    auto b = database->run([](Connection &c) {
        // Written as ROOMS, the table is still reported as rooms.
        c.execute(QStringLiteral("INSERT INTO ROOMS (id, number) VALUES ('r1', '1')"));
    });
    test::await(std::move(a));
    test::await(std::move(b));
    settle();
    QSet<QString> all;
    for (const QList<QVariant> &signal : spy)
        all.unite(signal.at(0).value<QSet<QString>>());
    EXPECT_EQ(all, (QSet<QString>{QStringLiteral("notes"), QStringLiteral("rooms")}));
    // The two commits may be signalled in one emission or in two, but no more.
    EXPECT_LE(spy.count(), 2);
}

// What a trigger writes counts as written by the statement that fires it: a watch of the
// trigger's table runs again after a write to the table it is on, and the signal names both.
TEST_F(SqlWatch, aTriggersWritesCountAsWrittenByTheStatementThatFiresIt)
{
    job([](Connection &c) {
        // The trigger copies each new note into rooms, with the note's id and body as the room's
        // id and number.
        c.executeOnce(QStringLiteral("CREATE TRIGGER note_room AFTER INSERT ON notes BEGIN "
                                     "INSERT INTO rooms (id, number) VALUES (NEW.id, NEW.body); END"));
    });
    Recorder recorder;
    const Stream<qint64> stream = watchRooms();
    recorder.listen(stream);
    settle();
    QSignalSpy spy(database.get(), &sql::Database::tablesChanged);
    // One insert into notes; the trigger adds room 7, so the watch of rooms runs again and sees 1.
    job([](Connection &c) { c.execute(QStringLiteral("INSERT INTO notes (id, body) VALUES (7, '7')")); });
    settle();
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 1}));
    QSet<QString> all;
    for (const QList<QVariant> &signal : spy)
        all.unite(signal.at(0).value<QSet<QString>>());
    EXPECT_EQ(all, (QSet<QString>{QStringLiteral("notes"), QStringLiteral("rooms")}));
}

// A run's statements see one state of the file: they run inside one read transaction.
TEST_F(SqlWatch, eachRunReadsInOneReadTransaction)
{
    // Shared with a mutex because the trace callback runs on the worker while the test reads the
    // list.
    auto trace = std::make_shared<QStringList>();
    auto mutex = std::make_shared<std::mutex>();
    const QString path = m_dir.filePath(QStringLiteral("traced.sqlite"));
    sql::Database traced(sql::LazyConnection{.filePath = [path] { return path; },
                                             .trace =
                                                 [trace, mutex](const QString &sql) {
                                                     std::lock_guard lock(*mutex);
                                                     trace->append(sql);
                                                 }},
                         createSchema);
    Recorder recorder;
    const Stream<qint64> stream = traced.watch({QStringLiteral("rooms")}, [](Connection &c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM rooms")).toInt64() +
               c.selectValue(QStringLiteral("SELECT COUNT(*) FROM hotels")).toInt64();
    });
    recorder.listen(stream);
    // Waits for the first delivery instead of settling, since this Database is not the fixture's.
    ASSERT_TRUE(test::spinUntil([&] { return !recorder.values.empty(); }));
    std::lock_guard lock(*mutex);
    const qsizetype at = trace->indexOf(QStringLiteral("SELECT COUNT(*) FROM rooms"));
    ASSERT_GE(at, 1);
    // Both selects sit between one BEGIN and its COMMIT, with no statement in between.
    EXPECT_EQ(trace->mid(at - 1, 4),
              (QStringList{QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM rooms"),
                           QStringLiteral("SELECT COUNT(*) FROM hotels"), QStringLiteral("COMMIT")}));
}

// A watch scoped to the rows of one hotel runs again only for a write that touched one of them,
// in its state before or after the write; a write whose rows went unseen (too many of them, a
// table whose rows are not tracked) runs it as any write to its tables would.
TEST_F(SqlWatch, aScopedWatchRunsOnlyForWritesThatTouchedTheRowsItReads)
{
    struct Case
    {
        const char *name;
        QStringList writes;
        bool runs;
    };
    const std::vector<Case> cases{
        {"a room of another hotel", {"INSERT INTO rooms (id, number, hotel_id) VALUES ('x', 'x', 'h2')"}, false},
        {"a room of another hotel changed", {"UPDATE rooms SET floor = 3 WHERE id = 'b'"}, false},
        {"a room of the hotel", {"INSERT INTO rooms (id, number, hotel_id) VALUES ('x', 'x', 'h1')"}, true},
        {"a room moved into the hotel", {"UPDATE rooms SET hotel_id = 'h1' WHERE id = 'b'"}, true},
        {"a room moved out of the hotel", {"UPDATE rooms SET hotel_id = 'h2' WHERE id = 'a'"}, true},
        {"a room of the hotel deleted", {"DELETE FROM rooms WHERE id = 'a'"}, true},
        {"a room replaced by one of another hotel",
         {"INSERT OR REPLACE INTO rooms (id, number, hotel_id) VALUES ('z', 'A', 'h2')"},
         true},
        {"a room of the hotel written by a trigger", {"INSERT INTO notes (id, body) VALUES (1, 'h1')"}, true},
        {"a note alone", {"INSERT INTO notes (id, body) VALUES (2, 'none')"}, false},
        {"more rows of other hotels than are kept",
         {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
          "INSERT INTO rooms (id, number, hotel_id) SELECT 'n' || i, 'n' || i, 'h2' FROM n"},
         true},
        {"a hotel renamed (its rows not tracked)", {"UPDATE hotels SET name = 'B' WHERE id = 'h2'"}, true},
    };
    // Gives each case its own file and database, so writes from one case do not carry into the
    // next.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto owned = makeDatabase(
            [](Connection &connection) {
                createSchema(connection);
                // Rows written to rooms carry their id and hotel_id, which the scope's filter
                // reads.
                connection.trackRows(QStringLiteral("rooms"), {QStringLiteral("id"), QStringLiteral("hotel_id")});
            },
            QStringLiteral("scoped%1.sqlite").arg(++n));
        sql::Database &database = *owned;
        test::await(database.run([](Connection &connection) {
            // The trigger adds a room of h1 only for a note whose body is 'h1'.
            connection.executeOnce(QStringLiteral(
                "CREATE TRIGGER note_room AFTER INSERT ON notes WHEN NEW.body = 'h1' BEGIN "
                "INSERT INTO rooms (id, number, hotel_id) VALUES ('t', 't', 'h1'); END"));
            connection.executeOnce(QStringLiteral("INSERT INTO hotels VALUES ('h1', 'A'), ('h2', 'B')"));
            connection.executeOnce(QStringLiteral(
                "INSERT INTO rooms (id, number, hotel_id) VALUES ('a', 'A', 'h1'), ('b', 'B', 'h2')"));
        }));
        int runs = 0;
        const auto inHotel = [](const sql::ChangedRow &row) {
            const sql::Value *hotel = row.value(u"hotel_id");
            // A row that carries no hotel_id is taken as one of the hotel's rows.
            return !hotel || *hotel == sql::Value(QStringLiteral("h1"));
        };
        Stream<qint64> stream = database.watch(
            sql::WatchScope().rows(QStringLiteral("rooms"), inHotel).table(QStringLiteral("hotels")),
            [&runs](Connection &connection) {
                ++runs;
                return connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM rooms WHERE hotel_id = 'h1'"))
                    .toInt64();
            });
        Recorder recorder;
        recorder.listen(stream);
        test::drainEvents();
        test::await(database.run([](Connection &) {}));
        test::drainEvents();
        // Only the first run has happened so far.
        ASSERT_EQ(runs, 1);
        // The case's writes run in one transaction, so they commit together.
        test::await(database.run([writes = c.writes](Connection &connection) {
            connection.transaction([&](Connection &t) {
                for (const QString &write : writes)
                    t.execute(write);
            });
        }));
        test::drainEvents();
        test::await(database.run([](Connection &) {}));
        test::drainEvents();
        // Example: in "a room replaced", the new row's number 'A' clashes with room a's UNIQUE
        // number. The replace therefore deletes room a of h1, and the watch runs again.
        EXPECT_EQ(runs, c.runs ? 2 : 1);
    }
}
