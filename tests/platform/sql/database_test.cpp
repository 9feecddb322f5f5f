/*
 * Tests sql::Database, which runs each job lambda on a worker thread with a Connection and
 * delivers the result or exception back on the UI thread through a QCoro task. Opening is lazy:
 * the file and its folders appear at the first job, and jobs sent before then share that one
 * opening. A failed opening fails every job with the same error, later jobs included, and is not
 * tried again. A transaction job holds the connection until it commits, so another caller's job
 * runs after it. A job whose task is dropped still runs.
 */
#include "platform/async/fire_and_forget.h"
#include "platform/sql/error.h"
#include "sql_fixture.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <mutex>
#include <stdexcept>

using namespace quelmo;
using sql::Connection;

using SqlDatabase = test::SqlTest;

TEST_F(SqlDatabase, jobRunsOnTheWorkerAndItsResultAndExceptionArriveOnTheUiThread)
{
    QThread *const ui = QThread::currentThread();
    QThread *worker = nullptr;
    QThread *resumedOn = nullptr;
    QThread *caughtOn = nullptr;
    std::string caught;

    // Both the value and the exception thrown on the worker resume this coroutine on the UI
    // thread.
    auto task = [&]() -> QCoro::Task<int> {
        auto first = [&worker](Connection &) {
            worker = QThread::currentThread();
            return 41;
        };
        const int value = co_await database->run(std::move(first));
        resumedOn = QThread::currentThread();
        try {
            auto failing = [](Connection &) -> int { throw std::runtime_error("boom in job"); };
            co_await database->run(std::move(failing));
        } catch (const std::runtime_error &e) {
            caught = e.what();
            caughtOn = QThread::currentThread();
        }
        co_return value + 1;
    };
    EXPECT_EQ(test::await(task()), 42);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, ui);
    EXPECT_EQ(resumedOn, ui);
    EXPECT_EQ(caughtOn, ui);
    EXPECT_EQ(caught, "boom in job");
}

TEST_F(SqlDatabase, firstJobCreatesMissingFoldersAndTheFile)
{
    const QString path = m_dir.filePath(QStringLiteral("a/b/c/db.sqlite"));
    // The path is given as a function, read only when the first job opens the file.
    sql::Database nested(sql::LazyConnection{.filePath = [path] { return path; }, .trace = {}});
    EXPECT_FALSE(QFileInfo::exists(path)); // nothing happens before the first job
    test::await(nested.run([](Connection &c) { c.execute(QStringLiteral("CREATE TABLE t (x)")); }));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SqlDatabase, jobsSentBeforeTheFileOpensShareOneOpening)
{
    std::atomic<int> openings{0};
    // makeDatabase runs the given setup when the file opens; counting its calls shows that two
    // queued jobs trigger it once.
    auto db = makeDatabase(
        [&openings](Connection &c) {
            ++openings;
            createSchema(c);
        },
        QStringLiteral("shared.sqlite"));
    auto first = db->run(
        [](Connection &c) { return c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (1)")); });
    auto second = db->run(
        [](Connection &c) { return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt64(); });
    // The second job sees the first job's row, so the jobs ran in the order they were sent.
    EXPECT_EQ(test::await(std::move(first)), 1);
    EXPECT_EQ(test::await(std::move(second)), 1);
    EXPECT_EQ(openings.load(), 1);
}

TEST_F(SqlDatabase, failedOpeningFailsEveryJobWithTheSameErrorAndIsNotRetried)
{
    std::atomic<int> openings{0};
    auto db = makeDatabase(
        [&openings](Connection &c) {
            ++openings;
            // The unterminated CREATE TABLE makes the setup throw, which fails the opening.
            c.executeOnce(QStringLiteral("CREATE TABLE broken ("));
        },
        QStringLiteral("broken.sqlite"));
    auto message = [](QCoro::Task<int> task) {
        try {
            test::await(std::move(task));
        } catch (const sql::Error &e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("no error");
    };
    auto waiting1 = db->run([](Connection &) { return 1; });
    auto waiting2 = db->run([](Connection &) { return 2; });
    const QString first = message(std::move(waiting1));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(message(std::move(waiting2)), first);
    // A job sent after the failure gets the same message, and no second opening is attempted.
    EXPECT_EQ(message(db->run([](Connection &) { return 3; })), first);
    EXPECT_EQ(openings.load(), 1);
}

TEST_F(SqlDatabase, noStatementOfAnotherCallerRunsInsideAnOpenTransaction)
{
    QSemaphore insideTransaction;
    QSemaphore otherCallerSent;
    std::mutex mutex;
    QStringList log;
    auto note = [&](const QString &what) {
        std::lock_guard lock(mutex);
        log.append(what);
    };

    auto writer = database->transaction([&](Connection &c) {
        note(QStringLiteral("begin"));
        c.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('first')"));
        // Lets the test thread send the reader only while this transaction is open.
        insideTransaction.release();
        // Hold the transaction open until the other caller has sent its statement.
        otherCallerSent.tryAcquire(1, 30000);
        c.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('second')"));
        note(QStringLiteral("commit"));
    });
    ASSERT_TRUE(insideTransaction.tryAcquire(1, 30000));
    auto reader = database->run([&](Connection &c) {
        note(QStringLiteral("reader"));
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM notes")).toInt64();
    });
    otherCallerSent.release();
    test::await(std::move(writer));
    EXPECT_EQ(test::await(std::move(reader)), 2); // never sees the transaction half-done
    // The reader ran only after the commit, although it was sent in between.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("begin"), QStringLiteral("commit"), QStringLiteral("reader")}));
}

TEST_F(SqlDatabase, droppedTaskStillRunsItsJobAndResumesNobody)
{
    {
        // Destroyed at once; the job still runs, as the count of 1 shows.
        auto dropped = database->run(
            [](Connection &c) { return c.execute(QStringLiteral("INSERT INTO notes (body) VALUES (1)")); });
    }
    // A throwing job with nobody awaiting it must not take the test down.
    fireAndForget(database->run([](Connection &) -> int { throw std::runtime_error("nobody listens"); }));
    EXPECT_EQ(count(QStringLiteral("notes")), 1);
    // Processes pending events, so the deliveries for the dropped tasks run within this test.
    test::drainEvents();
}
