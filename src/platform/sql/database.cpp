#include "platform/sql/database.h"

#include "platform/async/fire_and_forget.h"
#include "platform/sql/error.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quelmo::sql {
namespace detail {

// Owns the worker thread, its queue and, on that thread, the connection.
class Worker
{
public:
    Worker(LazyConnection connection, OpenCallback onOpen, Database *owner)
        : m_spec(std::move(connection))
        , m_onOpen(std::move(onOpen))
        , m_owner(owner)
    {}

    ~Worker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void post(std::unique_ptr<Job> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { loop(); });
        }
        m_wake.notify_one();
    }

    // The path the opening decided on (empty before it). Any thread.
    QString filePath()
    {
        std::lock_guard lock(m_mutex);
        return m_filePath;
    }

private:
    void loop()
    {
        for (;;) {
            std::unique_ptr<Job> job;
            bool closing = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty())
                    break;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                closing = m_stopping;
            }
            Changes changes;
            quint64 sequence = 0;
            if (closing) {
                job->fail(std::make_exception_ptr(
                    Error(SQLITE_ABORT, QStringLiteral("the database was closed before the job ran"))));
            } else if (ensureOpen()) {
                job->execute(*m_connection);
                // A transaction is a job: one left open (a bare BEGIN) must not reach the next.
                m_connection->abandonOpenTransaction();
                changes = m_connection->takeCommittedChanges();
                sequence = m_connection->commitSequence();
                if (!changes.isEmpty())
                    m_connection->fitCacheToFile(); // the file may have grown
            } else {
                job->fail(m_openError);
            }
            complete(std::move(job), std::move(changes), sequence);
        }
        m_connection.reset();
    }

    // Opens the file once; the outcome, success or failure, is kept for every later job.
    bool ensureOpen()
    {
        if (!m_openAttempted) {
            m_openAttempted = true;
            try {
                const QString path = m_spec.filePath ? m_spec.filePath() : QString();
                {
                    std::lock_guard lock(m_mutex);
                    m_filePath = path;
                }
                try {
                    openFile(path);
                } catch (const Error &error) {
                    if (!m_spec.setAside || error.fileFault() != FileFault::damaged)
                        throw;
                    m_connection.reset(); // closed before its file is moved
                    m_spec.setAside(path, error);
                    openFile(path);
                }
            } catch (...) {
                m_openError = std::current_exception();
                m_connection.reset();
            }
        }
        return m_connection != nullptr;
    }

    void openFile(const QString &path)
    {
        m_connection = Connection::open(path, m_spec.options);
        if (m_spec.trace)
            m_connection->setTrace(m_spec.trace);
        if (m_onOpen)
            m_onOpen(*m_connection);
        m_connection->abandonOpenTransaction();
    }

    // Hands the finished job to the UI thread, with the changes it committed.
    void complete(std::unique_ptr<Job> job, Changes changes, quint64 sequence)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return; // the application is gone: nobody is left to resume
        Job *raw = job.release();
        QMetaObject::invokeMethod(
            app,
            [raw, owner = m_owner, changes = std::move(changes), sequence] {
                std::unique_ptr<Job> finished(raw);
                if (owner && !changes.isEmpty())
                    owner->committed(changes, sequence);
                guarded([&finished] { finished->complete(); });
            },
            Qt::QueuedConnection);
    }

    const LazyConnection m_spec;
    const OpenCallback m_onOpen;
    // Made on the UI thread; only copied here, and read on the UI thread.
    const QPointer<Database> m_owner;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_queue;
    bool m_stopping = false;
    QString m_filePath; // under m_mutex
    std::thread m_thread;

    // Worker thread only.
    bool m_openAttempted = false;
    std::unique_ptr<Connection> m_connection;
    std::exception_ptr m_openError;
};

WatchBase::WatchBase(Database *database, WatchScope scope)
    : m_database(database)
    , m_scope(std::move(scope))
{}

WatchBase::~WatchBase()
{
    if (m_database && m_active) {
        auto &watches = m_database->m_watches;
        watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
    }
}

void WatchBase::start()
{
    m_active = true;
    ++m_generation;
    m_inFlight = false;
    if (!m_database) {
        deliverError(std::make_exception_ptr(Error(SQLITE_ABORT, QStringLiteral("the database is closed"))));
        return;
    }
    m_database->m_watches.push_back(this);
    launch();
}

void WatchBase::stop()
{
    m_active = false;
    ++m_generation; // a run still under way is dropped when it comes back
    m_inFlight = false;
    if (m_database) {
        auto &watches = m_database->m_watches;
        watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
    }
    resetLatest();
}

bool WatchBase::notify(const Changes &changes, quint64 sequence)
{
    if (!m_active)
        return false;
    m_scope.observed(changes, sequence);
    if (!m_scope.touchedBy(changes))
        return false;
    m_pending = std::max(m_pending, sequence);
    return true;
}

void WatchBase::flush()
{
    if (m_active && !m_inFlight && m_pending > m_seen)
        launch();
}

void WatchBase::launch()
{
    if (!m_database)
        return;
    m_inFlight = true;
    m_database->post(makeJob(m_generation));
}

bool WatchBase::accept(quint64 generation, quint64 sequenceSeen)
{
    if (!m_active || generation != m_generation)
        return false;
    m_inFlight = false;
    m_seen = std::max(m_seen, sequenceSeen);
    return true;
}

void WatchBase::afterDelivery()
{
    // Commits that arrived while this run was under way, and that it did not see, run it again.
    flush();
}

} // namespace detail

Database::Database(LazyConnection connection, OpenCallback onOpen, QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<detail::Worker>(std::move(connection), std::move(onOpen), this))
{}

Database::~Database()
{
    m_worker.reset();
    for (detail::WatchBase *watch : m_watches)
        watch->forgetDatabase();
    m_watches.clear();
}

void Database::post(std::unique_ptr<detail::Job> job)
{
    Q_ASSERT(QCoreApplication::instance() &&
             QThread::currentThread() == QCoreApplication::instance()->thread());
    m_worker->post(std::move(job));
}

QString Database::filePath() const
{
    return m_worker->filePath();
}

QCoro::Task<qint64> Database::batch(std::vector<Statement> statements)
{
    return run([statements = std::move(statements)](Connection &connection) {
        return connection.batch(statements);
    });
}

void Database::committed(const Changes &changes, quint64 sequence)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        m_changedTables.insert(it.key());
    for (detail::WatchBase *watch : m_watches)
        watch->notify(changes, sequence);
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { flushWatches(); }, Qt::QueuedConnection);
    }
}

void Database::flushWatches()
{
    m_flushScheduled = false;
    const QSet<QString> tables = std::exchange(m_changedTables, {});
    // A watch only posts a job here, so the list does not change while it is walked.
    for (detail::WatchBase *watch : m_watches)
        watch->flush();
    Q_EMIT tablesChanged(tables);
}

} // namespace quelmo::sql
