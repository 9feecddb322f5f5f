#pragma once

#include "platform/sql/changes.h"
#include "platform/sql/row.h"
#include "platform/sql/statement.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace quelmo::sql {

namespace detail {
class Worker;
}
class Transaction;

// One result row read where it stands, for reads of many rows: each value is taken from the
// engine only when asked for, and a text can be compared by its stored UTF-8 before it is decoded
// (a room's id repeated down its stays). Valid during the call it is given to only.
class Cells final
{
public:
    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    // The text's stored UTF-8, valid until the call returns.
    QByteArrayView utf8(int column) const;

private:
    friend class Connection;
    explicit Cells(void *statement)
        : m_statement(statement)
    {}
    void *m_statement;
};

// How a connection treats its file. The defaults are those of the application's database.
struct ConnectionOptions
{
    // How long a statement waits for a lock that another connection or process holds (a backup,
    // an indexer, an outside reader) before it fails with SQLITE_BUSY.
    std::chrono::milliseconds busyTimeout{5000};
    // Opens an existing file for reading only: nothing is created and nothing is ever written,
    // not even the journal mode.
    bool readOnly = false;
    // Called on the connection's thread, once per connection, the first time a statement finds
    // the file damaged (SQLITE_CORRUPT or SQLITE_NOTADB), with the file's path. Must not use the
    // connection.
    std::function<void(const QString &filePath)> onDamaged;
    // The page cache holds up to the whole file (and a quarter more, for its growth) within this
    // bound, and never less than SQLite's own 2 MiB: pages are allocated as they are read, so a
    // small file costs little. A hotel's file of years is larger than the bound: the indexes and
    // the recent rows that the screens read stay in it, and a page beyond it comes back from the
    // system's own cache of the file at the cost of a read, where holding the whole file kept
    // another copy of it in the application's memory.
    qint64 maxCacheBytes = 16 * 1024 * 1024;
};

// The files that SQLite uses for the database at `filePath`: the file itself, its write-ahead log,
// the log's index and its rollback journal, in that order.
QStringList databaseFiles(const QString &filePath);

// The one connection to the database file, used only on the database worker thread, inside
// jobs (see Database::run). Everything here is synchronous and throws sql::Error on failure.
//
// Statements are prepared once and kept in a cache of `statementCacheCapacity` entries keyed by
// their SQL text; using one makes it the most recently used, and preparing one more than the
// capacity finalizes the least recently used. Parameters are bound in order to the "?"
// placeholders; their count must match the statement's.
//
// Writes are tracked per table: the tables a statement writes are known when it is prepared, and
// when it changed rows they are kept as pending until the transaction commits (at once for a
// statement outside a transaction). A rollback forgets them. The database publishes the committed
// set after each job, which is what re-runs watched queries. For the tables given to trackRows()
// the rows themselves are kept too (their tracked columns before and after each change), so that
// a watch can tell whether a write touched what it shows.
class Connection final
{
public:
    static constexpr int statementCacheCapacity = 64;

    // Opens the file read-write, creating it (readable by its owner only) and its missing parent
    // folders, and registers the application's scalar functions. Locks held elsewhere are waited
    // for up to options.busyTimeout; the file is switched to write-ahead logging, so that readers
    // elsewhere never block a write here and a write elsewhere never blocks a read (a file system
    // that cannot do it keeps its journal mode). Each transaction takes the write lock when it
    // begins (BEGIN IMMEDIATE): waiting happens there, never half-way through. Throws Error.
    //
    // When one of databaseFiles() exists but cannot be written, the opening fails at once with
    // SQLITE_READONLY naming that file, before SQLite touches any of them: opened, a read-only
    // file would have SQLite create the log's index with the file's own read-only mode, and that
    // index would refuse every write after the file itself was put right.
    static std::unique_ptr<Connection> open(const QString &filePath, const ConnectionOptions &options = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs one statement to its end and returns the number of rows it changed.
    qint64 execute(const QString &sql, Params params = {});
    qint64 execute(const Statement &statement);
    // The same without keeping the prepared statement: for DDL, pragmas and one-off text.
    qint64 executeOnce(const QString &sql, Params params = {});

    std::vector<Row> select(const QString &sql, Params params = {});
    std::vector<Row> select(const Statement &statement);
    // The first row, or nothing; the statement is not stepped further (INSERT ... RETURNING
    // still completes its write).
    std::optional<Row> selectOne(const QString &sql, Params params = {});
    std::optional<Row> selectOne(const Statement &statement);
    // The first column of the first row; null when there is no row.
    Value selectValue(const QString &sql, Params params = {});
    // Calls onRow(const Row &) for each result row without keeping the rows. The row object is
    // reused from one call to the next: copy what must outlive the call.
    template<class F>
    void forEach(const QString &sql, Params params, F &&onRow);
    // The same, calling onRow(const Cells &) with each row as it stands: no Row is made, and no
    // value is read that onRow does not ask for.
    template<class F>
    void forEachCells(const QString &sql, Params params, F &&onRow);

    // Runs the statements in one transaction (nested as a savepoint when one is open) and returns
    // the rows changed in all; the first failure rolls back the whole batch.
    qint64 batch(const std::vector<Statement> &statements);

    // Runs body(connection) in a transaction and returns its result. A transaction opened inside
    // another one is a savepoint. Any failure rolls back everything: an exception leaving the
    // body rolls back this level and travels on; a nested transaction that failed also dooms the
    // transactions around it, which roll back when they end even if the exception was caught
    // (their commit then throws Error with SQLITE_ABORT).
    template<class F>
    auto transaction(F &&body) -> std::invoke_result_t<F &, Connection &>;
    // Runs body(connection), whose statements only read, in one read transaction: they all see the
    // same state of the file, and the file's lock is taken once for them rather than per statement.
    // Inside an open transaction the body simply runs in it. A failure ends the read and travels on.
    template<class F>
    auto read(F &&body) -> std::invoke_result_t<F &, Connection &>;
    bool inTransaction() const;
    int transactionDepth() const;

    // Of the most recently completed INSERT, UPDATE or DELETE (sqlite3_changes64).
    qint64 changes() const;
    qint64 lastInsertRowId() const;

    int userVersion();
    void setUserVersion(int version);

    // True when the engine could open the file for reading only (a read-only file or medium).
    bool isReadOnly() const;
    const QString &filePath() const;

    // Sizes the page cache for the file as it is now (see ConnectionOptions::maxCacheBytes); it
    // grows with the file and does not shrink. Done at the opening and after each job that wrote.
    void fitCacheToFile();
    // The page cache's size now, in bytes.
    qint64 cacheBytes();

    // Keeps, for each committed write to `table`, the values of `columns` (SQL names) in every
    // row it touched, before and after the change, up to a bound per table and job (beyond it,
    // or for a table not tracked, the change counts as one to any row). Writes made by triggers
    // and by the engine's own conflict handling are seen too. Without the engine's hook for it,
    // every change counts as one to any row.
    void trackRows(const QString &table, const QStringList &columns);
    // How many row images one job keeps per table before it counts as a change to any row.
    static constexpr int keptRowsPerTable = 64;

    // Observation, for tests and diagnostics.
    bool isCached(const QString &sql) const;
    int cachedStatementCount() const;
    // How many statements were prepared on this connection (cached or not).
    quint64 prepareCount() const;
    // How many jobs so far committed writes to at least one table.
    quint64 commitSequence() const;
    // Called with each statement's SQL text as it starts running (off by default).
    void setTrace(std::function<void(const QString &)> trace);

private:
    friend class Transaction;
    friend class detail::Worker;
    struct Impl;
    enum class Mode { Cached, Once, Control };
    // Receives each result row; returns false to stop stepping.
    struct RowSink
    {
        void *context;
        bool (*call)(void *context, Row &row);
        // In place of call, when given: the row as it stands.
        void (*cells)(void *context, const Cells &row) = nullptr;
    };

    explicit Connection(std::unique_ptr<Impl> impl);
    // body(*this), then the transaction committed; its result.
    template<class F>
    auto committing(Transaction &transaction, F &body) -> std::invoke_result_t<F &, Connection &>;
    qint64 run(const QString &sql, Params params, Mode mode, const RowSink *sink);
    // A read opens with a deferred BEGIN: it takes no write lock.
    void begin(bool forReading = false);
    void commit(int level);
    void rollback(int level) noexcept;
    // Used by the worker between jobs: the committed changes since the last call, and rolling
    // back a transaction that a job left open.
    Changes takeCommittedChanges();
    void abandonOpenTransaction() noexcept;

    std::unique_ptr<Impl> d;
};

// RAII transaction: begins (or opens a savepoint) when made, rolls back when destroyed without
// commit(). Connection::transaction() is the usual way; use this where a body does not fit.
class Transaction final
{
public:
    explicit Transaction(Connection &connection);
    // A transaction whose statements only read (Connection::read()).
    enum class ForReading { yes };
    Transaction(Connection &connection, ForReading);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    int m_level;
    bool m_done = false;
};

template<class F>
void Connection::forEach(const QString &sql, Params params, F &&onRow)
{
    const RowSink sink{&onRow, [](void *context, Row &row) {
                           (*static_cast<std::remove_reference_t<F> *>(context))(std::as_const(row));
                           return true;
                       }};
    run(sql, params, Mode::Cached, &sink);
}

template<class F>
void Connection::forEachCells(const QString &sql, Params params, F &&onRow)
{
    const RowSink sink{&onRow, nullptr, [](void *context, const Cells &row) {
                           (*static_cast<std::remove_reference_t<F> *>(context))(row);
                       }};
    run(sql, params, Mode::Cached, &sink);
}

template<class F>
auto Connection::read(F &&body) -> std::invoke_result_t<F &, Connection &>
{
    if (inTransaction())
        return body(*this);
    Transaction transaction(*this, Transaction::ForReading::yes);
    return committing(transaction, body);
}

template<class F>
auto Connection::transaction(F &&body) -> std::invoke_result_t<F &, Connection &>
{
    Transaction transaction(*this);
    return committing(transaction, body);
}

template<class F>
auto Connection::committing(Transaction &transaction, F &body) -> std::invoke_result_t<F &, Connection &>
{
    using Result = std::invoke_result_t<F &, Connection &>;
    if constexpr (std::is_void_v<Result>) {
        body(*this);
        transaction.commit();
    } else {
        Result result = body(*this);
        transaction.commit();
        return result;
    }
}

} // namespace quelmo::sql
