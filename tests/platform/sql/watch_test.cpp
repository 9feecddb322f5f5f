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
    Subscription subscription;

    void listen(const Stream<qint64> &stream)
    {
        subscription = stream.listen([this](const qint64 &v) { values.push_back(v); },
                                     [this](std::exception_ptr e) {
                                         try {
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

    std::atomic<int> runs{0};
    std::atomic<bool> failing{false};
};

TEST_F(SqlWatch, runsAgainAfterCommittedWritesToItsTableOnly)
{
    Stream<qint64> stream = watchRooms();
    Recorder recorder;
    recorder.listen(stream);
    settle();
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0}));

    insertRoom(QStringLiteral("r1"));
    settle();
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 1}));

    // Another table, a rolled-back write and an update that changes no row run nothing.
    job([](Connection &c) { c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (1)")); });
    EXPECT_THROW(job([](Connection &c) {
                     c.transaction([](Connection &t) {
                         t.execute(QStringLiteral("INSERT INTO rooms (id, number) VALUES ('r2', '2')"));
                         throw std::runtime_error("abandon");
                     });
                 }),
                 std::runtime_error);
    job([](Connection &c) { c.execute(QStringLiteral("UPDATE rooms SET floor = 1 WHERE id = 'none'")); });
    settle();
    EXPECT_EQ(recorder.values, (std::vector<qint64>{0, 1}));
    EXPECT_EQ(runs.load(), 2);

    // An upsert outside any transaction, and a committed transaction, both count.
    job([](Connection &c) {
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
        writes.push_back(database->run([i](Connection &c) {
            return c.execute(QStringLiteral("INSERT INTO rooms (id, number) VALUES (?, ?)"), {i, i});
        }));
    }
    for (auto &write : writes)
        test::await(std::move(write));
    settle();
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
    EXPECT_EQ(recorder.errors, (QStringList{QStringLiteral("query failed")}));

    failing = false;
    insertRoom(QStringLiteral("r1"));
    settle();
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
    EXPECT_EQ(runs.load(), 1);

    Recorder second;
    second.listen(stream);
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
        c.execute(QStringLiteral("INSERT INTO ROOMS (id, number) VALUES ('r1', '1')"));
    });
    test::await(std::move(a));
    test::await(std::move(b));
    settle();
    QSet<QString> all;
    for (const QList<QVariant> &signal : spy)
        all.unite(signal.at(0).value<QSet<QString>>());
    EXPECT_EQ(all, (QSet<QString>{QStringLiteral("notes"), QStringLiteral("rooms")}));
    EXPECT_LE(spy.count(), 2);
}

// What a trigger writes counts as written by the statement that fires it: a watch of the
// trigger's table runs again after a write to the table it is on, and the signal names both.
TEST_F(SqlWatch, aTriggersWritesCountAsWrittenByTheStatementThatFiresIt)
{
    job([](Connection &c) {
        c.executeOnce(QStringLiteral("CREATE TRIGGER note_room AFTER INSERT ON notes BEGIN "
                                     "INSERT INTO rooms (id, number) VALUES (NEW.id, NEW.body); END"));
    });
    Recorder recorder;
    const Stream<qint64> stream = watchRooms();
    recorder.listen(stream);
    settle();
    QSignalSpy spy(database.get(), &sql::Database::tablesChanged);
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
    ASSERT_TRUE(test::spinUntil([&] { return !recorder.values.empty(); }));
    std::lock_guard lock(*mutex);
    const qsizetype at = trace->indexOf(QStringLiteral("SELECT COUNT(*) FROM rooms"));
    ASSERT_GE(at, 1);
    EXPECT_EQ(trace->mid(at - 1, 4),
              (QStringList{QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM rooms"),
                           QStringLiteral("SELECT COUNT(*) FROM hotels"), QStringLiteral("COMMIT")}));
}
