#pragma once

#include "platform/async/stream.h"
#include "platform/sql/connection.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace quelmo::sql {

class Error;

// How the database reaches its file. Nothing happens until the first job: then, on the worker,
// filePath() gives the path (an exception or an empty path fails the opening), the folders are
// made and the file is opened read-write, created when missing.
struct LazyConnection
{
    std::function<QString()> filePath;
    // Optional, for tests: told each statement's SQL text as it starts running, the opening's too.
    std::function<void(const QString &)> trace;
    ConnectionOptions options = {};
    // Optional: called on the worker when the opening (the engine or the OpenCallback) found the
    // file damaged (Error::fileFault() is FileFault::damaged), after the connection to it was
    // closed. It must move the file and its companions out of the way, or throw; the opening then
    // starts again, once, on a new file. Without it a damaged file fails the opening.
    std::function<void(const QString &filePath, const Error &cause)> setAside = {};
};

// Runs once on the worker right after the file opened, before any job (schema creation by
// version). When it throws, the opening has failed: that job, every job waiting for it and every
// later job fail with this same exception, and the opening is not tried again.
using OpenCallback = std::function<void(Connection &)>;

class Database;

namespace detail {

// A unit of work for the worker. execute() or fail() runs on the worker thread; complete() then
// runs on the UI thread, where the job is destroyed.
class Job
{
public:
    virtual ~Job() = default;
    virtual void execute(Connection &connection) noexcept = 0;
    virtual void fail(std::exception_ptr error) noexcept = 0;
    virtual void complete() = 0;
};

class Worker;

template<class T>
struct JobResult
{
    std::optional<T> value;
    std::exception_ptr error;

    template<class F>
    void produce(F &fn, Connection &connection)
    {
        value.emplace(fn(connection));
    }
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template<>
struct JobResult<void>
{
    std::exception_ptr error;

    template<class F>
    void produce(F &fn, Connection &connection)
    {
        fn(connection);
    }
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// The job behind Database::run(): its result lives in the awaiting coroutine's frame, which
// stays alive until complete() resumes it.
template<class R, class F>
class RunJob final : public Job
{
public:
    RunJob(F fn, JobResult<R> *result, std::coroutine_handle<> waiter)
        : m_fn(std::move(fn))
        , m_result(result)
        , m_waiter(waiter)
    {}
    void execute(Connection &connection) noexcept override
    {
        try {
            m_result->produce(m_fn, connection);
        } catch (...) {
            m_result->error = std::current_exception();
        }
    }
    void fail(std::exception_ptr error) noexcept override { m_result->error = std::move(error); }
    void complete() override { m_waiter.resume(); }

private:
    F m_fn;
    JobResult<R> *m_result;
    std::coroutine_handle<> m_waiter;
};

template<class R, class F>
struct RunAwaiter
{
    Database *database;
    F fn;
    JobResult<R> *result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept {}
};

// The UI-side state of one watched query (see Database::watch). Lives on the UI thread.
class WatchBase : public std::enable_shared_from_this<WatchBase>
{
public:
    WatchBase(Database *database, WatchScope scope);
    virtual ~WatchBase();
    WatchBase(const WatchBase &) = delete;
    WatchBase &operator=(const WatchBase &) = delete;

    void start();
    void stop();
    // Listened to, with no run under way or due: its latest value stands for every commit so far.
    bool upToDate() const { return m_active && !m_inFlight && m_pending <= m_seen; }
    // A job committed `changes` (commit number `sequence`); true when they may change what this
    // watch reads.
    bool notify(const Changes &changes, quint64 sequence);
    // Runs the query again if a commit it has not seen touched its tables and no run is under way.
    void flush();
    void forgetDatabase() { m_database = nullptr; }

protected:
    virtual std::unique_ptr<Job> makeJob(quint64 generation) = 0;
    virtual void deliverError(std::exception_ptr error) = 0;
    virtual void resetLatest() = 0;
    // Called by the job's completion; returns false when the result is stale and must be dropped.
    bool accept(quint64 generation, quint64 sequenceSeen);
    // After delivering an accepted result: runs again if commits arrived meanwhile.
    void afterDelivery();

private:
    void launch();

    QPointer<Database> m_database;
    WatchScope m_scope;
    quint64 m_generation = 0;
    bool m_active = false;
    bool m_inFlight = false;
    quint64 m_seen = 0;
    quint64 m_pending = 0;
};

template<class T, class F>
class Watch final : public WatchBase
{
public:
    Watch(Database *database, WatchScope scope, F query)
        : WatchBase(database, std::move(scope))
        , m_query(std::move(query))
    {}
    void setController(const std::shared_ptr<StreamController<T>> &controller) { m_controller = controller; }

    std::unique_ptr<Job> makeJob(quint64 generation) override;
    void deliverError(std::exception_ptr error) override
    {
        if (auto controller = m_controller.lock())
            controller->addError(std::move(error));
    }
    void resetLatest() override
    {
        if (auto controller = m_controller.lock())
            controller->resetLatest();
    }

    void deliver(quint64 generation, quint64 sequence, std::optional<T> &value, std::exception_ptr error)
    {
        if (!accept(generation, sequence))
            return;
        auto keepAlive = shared_from_this();
        if (auto controller = m_controller.lock()) {
            if (error)
                controller->addError(std::move(error));
            else
                controller->add(std::move(*value));
        }
        afterDelivery();
    }

    F m_query;

private:
    std::weak_ptr<StreamController<T>> m_controller;
};

template<class T, class F>
class WatchJob final : public Job
{
public:
    WatchJob(std::shared_ptr<Watch<T, F>> watch, quint64 generation)
        : m_watch(std::move(watch))
        , m_generation(generation)
    {}
    void execute(Connection &connection) noexcept override
    {
        m_sequence = connection.commitSequence();
        try {
            // The statements of one run see one state of the file.
            m_value.emplace(connection.read(m_watch->m_query));
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    void fail(std::exception_ptr error) noexcept override { m_error = std::move(error); }
    void complete() override { m_watch->deliver(m_generation, m_sequence, m_value, m_error); }

private:
    std::shared_ptr<Watch<T, F>> m_watch;
    quint64 m_generation;
    quint64 m_sequence = 0;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template<class T, class F>
std::unique_ptr<Job> Watch<T, F>::makeJob(quint64 generation)
{
    auto self = std::static_pointer_cast<Watch>(shared_from_this());
    return std::make_unique<WatchJob<T, F>>(std::move(self), generation);
}

} // namespace detail

// What the caller of Database::watch may ask of the watch afterwards, without keeping it alive.
class WatchHandle
{
public:
    WatchHandle() = default;
    explicit WatchHandle(std::weak_ptr<const detail::WatchBase> watch)
        : m_watch(std::move(watch))
    {}
    // The watch is listened to and its latest value stands for every commit so far (no run of it
    // is under way or due), so a new listener, who receives that value at once, misses nothing.
    bool upToDate() const
    {
        const std::shared_ptr<const detail::WatchBase> watch = m_watch.lock();
        return watch && watch->upToDate();
    }

private:
    std::weak_ptr<const detail::WatchBase> m_watch;
};

// The database as the UI thread sees it: one worker thread owns the only connection and runs the
// jobs it is sent, one at a time, in the order they were sent.
//
//     QList<QString> names = co_await database.run([](sql::Connection &c) {
//         QList<QString> out;
//         c.forEach(QStringLiteral("SELECT name FROM rooms"), {}, [&](const sql::Row &r) {
//             out.append(r[0].toText());
//         });
//         return out;
//     });
//
// Threads and lifetimes, which callers must respect:
//   - Call run(), transaction() and watch() on the UI thread (the thread of QCoreApplication);
//     results, exceptions and stream events arrive there, each from its own queued event.
//   - A job runs later, on the worker: capture by value what it uses. Never capture a UI object
//     or touch one from a job.
//   - The coroutine that awaits run() resumes even if the object that started it is gone: guard
//     members after co_await with a QPointer (or a weak handle) to the owner. Dropping the
//     returned task does not cancel the job; it still runs and its result is discarded.
//   - Destroying the Database waits for the job that is running; queued jobs then fail with
//     sql::Error (SQLITE_ABORT) and their awaiters resume with it.
class Database : public QObject
{
    Q_OBJECT

public:
    explicit Database(LazyConnection connection, OpenCallback onOpen = {}, QObject *parent = nullptr);
    ~Database() override;
    Q_DISABLE_COPY_MOVE(Database)

    // Sends job(Connection &) to the worker and resumes with its result or its exception.
    template<class F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F &, Connection &>>;

    // run() with body(Connection &) inside Connection::transaction(): no statement of another
    // caller can run while it is open, and any failure rolls the whole of it back.
    template<class F>
    auto transaction(F body) -> QCoro::Task<std::invoke_result_t<F &, Connection &>>
    {
        return run([body = std::move(body)](Connection &connection) mutable {
            return connection.transaction(body);
        });
    }

    // run() with body(Connection &), whose statements only read, inside Connection::read(): they
    // see one state of the file.
    template<class F>
    auto read(F body) -> QCoro::Task<std::invoke_result_t<F &, Connection &>>
    {
        return run(
            [body = std::move(body)](Connection &connection) mutable { return connection.read(body); });
    }

    // The statements in one transaction; the rows changed in all.
    QCoro::Task<qint64> batch(std::vector<Statement> statements);

    // The file that the opening decided on; empty before the first job reached the opening, or
    // when no path could be found. Any thread.
    QString filePath() const;

    // A stream of query(Connection &) results: it runs when the stream gets its first listener,
    // and again after each job that committed writes to one of `tables` (SQL names), at most once
    // per event-loop turn however many commits arrived. A failing run is delivered as the
    // stream's error, and later commits run it again. A rolled-back write runs nothing. When the
    // last listener goes it stops, and a later listener waits for a fresh run. Keep the Stream
    // object alive while listening to it.
    template<class F>
    auto watch(const QStringList &tables, F query) -> Stream<std::invoke_result_t<F &, Connection &>>
    {
        return watch(WatchScope(tables), std::move(query));
    }
    // The same, run again only after the commits that `scope` says may change what it reads;
    // `handle`, when given, is set to tell later whether the watch is up to date.
    template<class F>
    auto watch(WatchScope scope, F query, WatchHandle *handle = nullptr)
        -> Stream<std::invoke_result_t<F &, Connection &>>;

Q_SIGNALS:
    // The tables that committed jobs wrote, gathered over one event-loop turn (lower-case names).
    void tablesChanged(const QSet<QString> &tables);

private:
    template<class R, class F>
    friend struct detail::RunAwaiter;
    friend class detail::WatchBase;
    friend class detail::Worker;

    void post(std::unique_ptr<detail::Job> job);
    // UI thread: a completed job committed these changes.
    void committed(const Changes &changes, quint64 sequence);
    void flushWatches();

    std::unique_ptr<detail::Worker> m_worker;
    std::vector<detail::WatchBase *> m_watches;
    QSet<QString> m_changedTables;
    bool m_flushScheduled = false;
};

template<class R, class F>
void detail::RunAwaiter<R, F>::await_suspend(std::coroutine_handle<> waiter)
{
    database->post(std::make_unique<RunJob<R, F>>(std::move(fn), result, waiter));
}

template<class F>
auto Database::run(F job) -> QCoro::Task<std::invoke_result_t<F &, Connection &>>
{
    using R = std::invoke_result_t<F &, Connection &>;
    static_assert(!std::is_reference_v<R>, "a job must return a value, not a reference");
    detail::JobResult<R> result;
    // A named awaiter: g++ 12 destroys a braced temporary inside co_await twice.
    detail::RunAwaiter<R, F> awaiter{this, std::move(job), &result};
    co_await awaiter;
    // From here on only the frame's own state is touched: `this` may be gone.
    if constexpr (std::is_void_v<R>)
        result.take();
    else
        co_return result.take();
}

template<class F>
auto Database::watch(WatchScope scope, F query, WatchHandle *handle)
    -> Stream<std::invoke_result_t<F &, Connection &>>
{
    using T = std::invoke_result_t<F &, Connection &>;
    auto state = std::make_shared<detail::Watch<T, F>>(this, std::move(scope), std::move(query));
    if (handle)
        *handle = WatchHandle(std::weak_ptr<const detail::WatchBase>(state));
    auto controller = StreamController<T>::create({
        .onStart = [state] { state->start(); },
        .onStop = [state] { state->stop(); },
    });
    state->setController(controller);
    return controller->stream();
}

} // namespace quelmo::sql
