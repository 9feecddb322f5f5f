#include "platform/sql/connection.h"

#include "platform/files/private_files.h"
#include "platform/sql/error.h"
#include "platform/sql/functions.h"

#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>

// The engine declares its pre-update hook only when told it was built with it.
#ifdef QUELMO_SQLITE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif
#include <sqlite3.h>

#include <algorithm>
#include <list>

namespace quelmo::sql {
namespace {

// What the connection keeps of one prepared statement.
struct Prepared
{
    QString sql;
    sqlite3_stmt *stmt = nullptr;
    std::shared_ptr<const ColumnNames> names;
    // Lower-case names of the tables the statement writes (from the authorizer, at prepare).
    std::vector<QString> writes;
    bool changesSchema = false;
    int busy = 0;
    // The pending-set round in which `writes` were last added (saves a set insert per statement).
    quint64 pendingRound = 0;
    // UTF-8 of the bound text values while the statement runs; kept between runs.
    std::vector<char> text;
};

// Text larger than this is not kept between runs of a statement.
constexpr size_t s_keptTextBytes = 16 * 1024;

const char16_t s_empty[] = u"";

bool isWriteAction(int action)
{
    return action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
}

bool isSchemaAction(int action)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    default:
        return false;
    }
}

Value readCell(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        return Value(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return Value();
    }
}

// A tracked table: the columns kept of each row a write touches, and where they are in the table.
struct Tracked
{
    QString table; // lower case
    QByteArray name; // the same in UTF-8, for the hook
    std::shared_ptr<const QStringList> columns;
    std::vector<int> positions; // in the table's columns, -1 for one it does not have
    bool resolved = false;
};

#ifdef QUELMO_SQLITE_PREUPDATE_HOOK
Value toValue(sqlite3_value *value)
{
    if (!value)
        return Value();
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return Value(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                       sqlite3_value_bytes(value)));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
        const int size = sqlite3_value_bytes(value);
        return Value(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return Value();
    }
}
#endif

std::shared_ptr<const ColumnNames> columnNames(sqlite3_stmt *stmt)
{
    const int count = sqlite3_column_count(stmt);
    std::vector<QString> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    return std::make_shared<const ColumnNames>(std::move(names));
}

} // namespace

struct Connection::Impl
{
    sqlite3 *db = nullptr;
    QString filePath;
    std::function<void(const QString &)> onDamaged;

    // The statement cache: most recently used first; the index finds an entry by its text.
    std::list<Prepared> lru;
    QHash<QString, std::list<Prepared>::iterator> index;
    // BEGIN, COMMIT, SAVEPOINT ...: kept apart so they never push a caller's statement out.
    QHash<QString, sqlite3_stmt *> control;
    quint64 prepares = 0;

    // Set while a statement is being prepared: the authorizer records what it writes there.
    Prepared *collecting = nullptr;

    QSet<QString> pending;
    // Moves on each time `pending` is emptied, so that a statement knows whether its tables are in.
    quint64 pendingRound = 1;
    QSet<QString> committed;
    // The rows that writes touched in tracked tables, as `pending` and `committed` hold tables.
    std::vector<Tracked> tracked;
    bool trackedStale = false;
    Changes pendingRows;
    // The rowids each tracked table gained in the pending transaction: a later update of one of
    // them (a trigger completing the row it inserted) still changes a row that did not exist.
    QHash<QString, QSet<sqlite3_int64>> pendingInserted;
    Changes committedRows;
    QStringEncoder utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    quint64 commitSequence = 0;

    int depth = 0;
    bool doomed = false;

    qint64 maxCacheBytes = 0;
    qint64 cacheBytes = 0;
    sqlite3_stmt *fileSize = nullptr;

    std::function<void(const QString &)> trace;

    ~Impl()
    {
        for (Prepared &prepared : lru)
            sqlite3_finalize(prepared.stmt);
        for (sqlite3_stmt *stmt : std::as_const(control))
            sqlite3_finalize(stmt);
        sqlite3_finalize(fileSize);
        sqlite3_close_v2(db);
    }

    Error error(const QString &sql)
    {
        const int code = sqlite3_extended_errcode(db);
        if (onDamaged && ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB))
            std::exchange(onDamaged, {})(filePath);
        return Error(code, QString::fromUtf8(sqlite3_errmsg(db)), sql);
    }

    // Prepares `sql` into `prepared` (stmt, writes, changesSchema).
    void prepare(const QString &sql, Prepared &prepared, bool persistent)
    {
        const char16_t *text = sql.isEmpty() ? s_empty : reinterpret_cast<const char16_t *>(sql.utf16());
        const void *tail = nullptr;
        collecting = &prepared;
        const int rc =
            sqlite3_prepare16_v3(db, text, int((sql.size() + 1) * 2),
                                 persistent ? SQLITE_PREPARE_PERSISTENT : 0, &prepared.stmt, &tail);
        collecting = nullptr;
        ++prepares;
        if (rc != SQLITE_OK) {
            prepared.stmt = nullptr;
            throw error(sql);
        }
        const auto *end = static_cast<const char16_t *>(tail);
        const qsizetype consumed = end ? qsizetype(end - text) : sql.size();
        if (consumed < sql.size() && !QStringView(sql).mid(consumed).trimmed().isEmpty()) {
            sqlite3_finalize(prepared.stmt);
            prepared.stmt = nullptr;
            throw Error(SQLITE_MISUSE, QStringLiteral("only one statement can be run at a time"), sql);
        }
        prepared.sql = sql;
    }

    static int authorize(void *self, int action, const char *first, const char *, const char *, const char *)
    {
        auto *impl = static_cast<Impl *>(self);
        Prepared *target = impl->collecting;
        if (!target)
            return SQLITE_OK;
        if (isWriteAction(action) && first && qstrncmp(first, "sqlite_", 7) != 0) {
            const QString table = QString::fromUtf8(first).toLower();
            if (std::find(target->writes.begin(), target->writes.end(), table) == target->writes.end())
                target->writes.push_back(table);
        } else if (isSchemaAction(action)) {
            target->changesSchema = true;
        }
        return SQLITE_OK;
    }

    static int onCommit(void *self)
    {
        auto *impl = static_cast<Impl *>(self);
        impl->committed.unite(impl->pending);
        merge(impl->committedRows, std::exchange(impl->pendingRows, {}));
        impl->clearPending();
        return 0;
    }

#ifdef QUELMO_SQLITE_PREUPDATE_HOOK
    static void onPreUpdate(void *self, sqlite3 *db, int op, const char *, const char *table, sqlite3_int64 oldKey,
                            sqlite3_int64 newKey)
    {
        auto *impl = static_cast<Impl *>(self);
        const auto found = std::find_if(impl->tracked.begin(), impl->tracked.end(),
                                        [table](const Tracked &t) { return qstricmp(t.name, table) == 0; });
        if (found == impl->tracked.end())
            return; // an untracked table's change counts as one to any row
        TableChanges &changes = impl->pendingRows[found->table];
        if (changes.anyRow)
            return;
        QSet<sqlite3_int64> &insertedKeys = impl->pendingInserted[found->table];
        const bool inserted = op == SQLITE_INSERT || (op == SQLITE_UPDATE && insertedKeys.contains(oldKey));
        if (inserted)
            insertedKeys.insert(newKey);
        const size_t images = op == SQLITE_UPDATE ? 2 : 1;
        if (!found->resolved || changes.rows.size() + images > size_t(keptRowsPerTable)) {
            changes.anyRow = true;
            std::vector<ChangedRow>().swap(changes.rows);
            return;
        }
        const auto image = [&](ChangedRow::Image which) {
            std::vector<Value> values;
            values.reserve(found->positions.size());
            for (const int position : found->positions) {
                sqlite3_value *value = nullptr;
                if (position >= 0) {
                    if (which == ChangedRow::Image::before)
                        sqlite3_preupdate_old(db, position, &value);
                    else
                        sqlite3_preupdate_new(db, position, &value);
                }
                values.push_back(toValue(value));
            }
            changes.rows.emplace_back(found->columns, std::move(values), which, inserted);
        };
        if (op != SQLITE_INSERT)
            image(ChangedRow::Image::before);
        if (op != SQLITE_DELETE)
            image(ChangedRow::Image::after);
    }
#endif

    // Finds where the tracked columns are in their tables, as the schema is now. Not from inside
    // a statement's run: it prepares statements of its own.
    void resolveTracked()
    {
        trackedStale = false;
        for (Tracked &t : tracked) {
            t.resolved = false;
            std::vector<QString> names;
            sqlite3_stmt *info = nullptr;
            const QByteArray sql = "PRAGMA table_info(\"" + QByteArray(t.name).replace('"', "\"\"") + "\")";
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &info, nullptr) != SQLITE_OK) {
                sqlite3_finalize(info);
                continue; // not resolved: its changes count as changes to any row
            }
            while (sqlite3_step(info) == SQLITE_ROW)
                names.push_back(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1))).toLower());
            sqlite3_finalize(info);
            if (names.empty())
                continue;
            t.positions.clear();
            for (const QString &column : *t.columns) {
                const auto at = std::find(names.begin(), names.end(), column);
                t.positions.push_back(at == names.end() ? -1 : int(at - names.begin()));
            }
            t.resolved = true;
        }
    }

    static void onRollback(void *self) { static_cast<Impl *>(self)->clearPending(); }

    void clearPending()
    {
        pending.clear();
        pendingRows.clear();
        pendingInserted.clear();
        ++pendingRound;
    }

    void evictBeyondCapacity()
    {
        // Statements that are running (a forEach callback that runs others) are passed over.
        auto it = lru.end();
        while (lru.size() > size_t(statementCacheCapacity) && it != lru.begin()) {
            --it;
            if (it->busy > 0)
                continue;
            sqlite3_finalize(it->stmt);
            index.remove(it->sql);
            it = lru.erase(it);
        }
    }

    void forgetColumnNames()
    {
        for (Prepared &prepared : lru)
            prepared.names.reset();
        if (!tracked.empty())
            trackedStale = true;
    }

    // Called when a statement has been run (or abandoned): tracks the tables it wrote.
    void finished(Prepared &prepared, sqlite3_int64 changesBefore)
    {
        if (prepared.changesSchema)
            forgetColumnNames();
        if (prepared.writes.empty() || sqlite3_total_changes64(db) == changesBefore)
            return;
        // Outside a transaction the statement has committed by now; inside one, its tables wait
        // for COMMIT (the commit hook) or are forgotten by ROLLBACK (the rollback hook).
        if (sqlite3_get_autocommit(db)) {
            for (const QString &table : prepared.writes)
                committed.insert(table);
        } else if (prepared.pendingRound != pendingRound) {
            prepared.pendingRound = pendingRound;
            for (const QString &table : prepared.writes)
                pending.insert(table);
        }
    }
};

namespace {

// Holds one prepared statement while it runs: a cached one (marked busy), or one made for this
// run only (finalized at the end).
class Lease
{
public:
    Lease(Prepared *cached, std::unique_ptr<Prepared> owned)
        : m_cached(cached)
        , m_owned(std::move(owned))
    {
        if (m_cached)
            ++m_cached->busy;
    }
    ~Lease()
    {
        if (m_cached)
            --m_cached->busy;
        if (m_owned)
            sqlite3_finalize(m_owned->stmt);
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

    Prepared &get() { return m_cached ? *m_cached : *m_owned; }

private:
    Prepared *m_cached;
    std::unique_ptr<Prepared> m_owned;
};

} // namespace

QStringList databaseFiles(const QString &filePath)
{
    return {filePath, filePath + QStringLiteral("-wal"), filePath + QStringLiteral("-shm"),
            filePath + QStringLiteral("-journal")};
}

Connection::Connection(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::open(const QString &filePath, const ConnectionOptions &options)
{
    if (filePath.isEmpty())
        throw Error(SQLITE_CANTOPEN, QStringLiteral("no database file was given"));
    const bool inMemory = filePath == QLatin1String(":memory:");
    if (!options.readOnly && !inMemory) {
        if (const auto problem = files::preparePrivateFolder(QFileInfo(filePath).absolutePath()))
            throw Error(SQLITE_CANTOPEN, problem->cause);
        // Made here so that it is private from the start; the journal files that SQLite makes
        // beside it take its permissions.
        files::createPrivateFile(filePath);
        files::restrictToOwner(filePath);
        if (const auto unwritable = files::firstUnwritableFile(databaseFiles(filePath)))
            throw Error(SQLITE_READONLY, QStringLiteral("%1 can only be read").arg(*unwritable));
    }

    auto impl = std::make_unique<Impl>();
    impl->filePath = filePath;
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            impl->db ? QString::fromUtf8(sqlite3_errmsg(impl->db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw Error(rc, QStringLiteral("cannot open %1: %2").arg(filePath, message));
    }
    sqlite3_extended_result_codes(impl->db, 1);
    sqlite3_busy_timeout(impl->db, int(options.busyTimeout.count()));
    if (detail::registerScalarFunctions(impl->db) != SQLITE_OK)
        throw impl->error(QString());
    sqlite3_set_authorizer(impl->db, &Impl::authorize, impl.get());
    sqlite3_commit_hook(impl->db, &Impl::onCommit, impl.get());
    sqlite3_rollback_hook(impl->db, &Impl::onRollback, impl.get());
#ifdef QUELMO_SQLITE_PREUPDATE_HOOK
    sqlite3_preupdate_hook(impl->db, &Impl::onPreUpdate, impl.get());
#endif
    auto connection = std::unique_ptr<Connection>(new Connection(std::move(impl)));
    // The first read of the file: a file that is no database fails here, before any job.
    if (!options.readOnly && !connection->isReadOnly()) {
        try {
            connection->run(QStringLiteral("PRAGMA journal_mode = WAL"), {}, Mode::Once, nullptr);
        } catch (const Error &error) {
            if (error.code() != SQLITE_READONLY)
                throw;
        }
    } else {
        connection->run(QStringLiteral("PRAGMA schema_version"), {}, Mode::Once, nullptr);
    }
    connection->d->maxCacheBytes = options.maxCacheBytes;
    connection->fitCacheToFile();
    // Reported from now on: damage found while opening is the opener's to handle.
    connection->d->onDamaged = options.onDamaged;
    return connection;
}

qint64 Connection::run(const QString &sql, Params params, Mode mode, const RowSink *sink)
{
    Impl &impl = *d;
    Prepared *cached = nullptr;
    std::unique_ptr<Prepared> owned;
    if (mode == Mode::Cached) {
        const auto found = impl.index.constFind(sql);
        if (found != impl.index.cend() && (*found)->busy == 0) {
            impl.lru.splice(impl.lru.begin(), impl.lru, *found);
            cached = &**found;
        } else if (found == impl.index.cend()) {
            Prepared prepared;
            impl.prepare(sql, prepared, true);
            impl.lru.push_front(std::move(prepared));
            impl.index.insert(sql, impl.lru.begin());
            cached = &impl.lru.front();
            ++cached->busy; // never the one to go
            impl.evictBeyondCapacity();
            --cached->busy;
        }
        // else: the same text is already running further up the stack; use a fresh one.
    } else if (mode == Mode::Control) {
        sqlite3_stmt *&stmt = impl.control[sql];
        if (!stmt) {
            Prepared prepared;
            impl.prepare(sql, prepared, true);
            stmt = prepared.stmt;
        }
        // Control statements write no table; run them directly.
        if (impl.trace)
            impl.trace(sql);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            Error failure = impl.error(sql);
            throw failure;
        }
        return 0;
    }
    if (!cached) {
        owned = std::make_unique<Prepared>();
        impl.prepare(sql, *owned, false);
    }
    Lease lease(cached, std::move(owned));
    Prepared &prepared = lease.get();
    sqlite3_stmt *stmt = prepared.stmt;
    if (!stmt)
        return 0; // only white space or a comment

    const int expected = sqlite3_bind_parameter_count(stmt);
    if (size_t(expected) != params.size()) {
        throw Error(SQLITE_RANGE,
                    QStringLiteral("the statement takes %1 parameters but %2 were given")
                        .arg(expected)
                        .arg(params.size()),
                    sql);
    }
    // Text is bound as UTF-8 from the statement's own buffer, which outlives the run; blobs point
    // into the caller's values, which outlive it too, so SQLite need not copy either.
    size_t textBytes = 0;
    for (const Value &value : params.values()) {
        if (const QString *text = value.text())
            textBytes += size_t(impl.utf8.requiredSpace(text->size()));
    }
    if (prepared.text.size() < textBytes)
        prepared.text.resize(textBytes);
    char *textCursor = prepared.text.data();
    int index = 1;
    for (const Value &value : params.values()) {
        int rc = SQLITE_OK;
        switch (value.type()) {
        case Value::Type::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(stmt, index, *value.integer());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(stmt, index, *value.real());
            break;
        case Value::Type::Text: {
            const QString &text = *value.text();
            if (text.isEmpty()) {
                rc = sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC); // a null pointer would bind NULL
                break;
            }
            char *start = textCursor;
            textCursor = impl.utf8.appendToBuffer(textCursor, text);
            rc = sqlite3_bind_text(stmt, index, start, int(textCursor - start), SQLITE_STATIC);
            break;
        }
        case Value::Type::Blob: {
            const QByteArray &bytes = *value.blob();
            rc = bytes.isEmpty()
                     ? sqlite3_bind_zeroblob(stmt, index, 0)
                     : sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            Error failure = impl.error(sql);
            sqlite3_clear_bindings(stmt);
            throw failure;
        }
        ++index;
    }

    if (impl.trackedStale && !prepared.writes.empty())
        impl.resolveTracked();
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(impl.db);
    struct Finish
    {
        Impl &impl;
        Prepared &prepared;
        sqlite3_int64 changesBefore;
        ~Finish()
        {
            sqlite3_reset(prepared.stmt);
            sqlite3_clear_bindings(prepared.stmt);
            if (prepared.text.size() > s_keptTextBytes)
                std::vector<char>().swap(prepared.text);
            impl.finished(prepared, changesBefore);
        }
    } finish{impl, prepared, changesBefore};

    if (impl.trace)
        impl.trace(sql);
    Row row;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (!sink)
                continue;
            if (sink->cells) {
                sink->cells(sink->context, Cells(stmt));
                continue;
            }
            if (!prepared.names || prepared.names->size() != sqlite3_column_count(stmt))
                prepared.names = columnNames(stmt);
            const int count = prepared.names->size();
            row.m_names = prepared.names;
            row.m_values.clear();
            row.m_values.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                row.m_values.push_back(readCell(stmt, i));
            if (!sink->call(sink->context, row))
                break;
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        throw impl.error(sql);
    }
    return sqlite3_changes64(impl.db);
}

bool Cells::isNull(int column) const
{
    return sqlite3_column_type(static_cast<sqlite3_stmt *>(m_statement), column) == SQLITE_NULL;
}

qint64 Cells::integer(int column) const
{
    return sqlite3_column_int64(static_cast<sqlite3_stmt *>(m_statement), column);
}

QString Cells::text(int column) const
{
    return QString::fromUtf8(utf8(column));
}

QByteArrayView Cells::utf8(int column) const
{
    auto *stmt = static_cast<sqlite3_stmt *>(m_statement);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(stmt, column));
}

qint64 Connection::execute(const QString &sql, Params params)
{
    return run(sql, params, Mode::Cached, nullptr);
}

qint64 Connection::execute(const Statement &statement)
{
    if (statement.isEmpty())
        return 0;
    return run(statement.sql, statement.params, Mode::Cached, nullptr);
}

qint64 Connection::executeOnce(const QString &sql, Params params)
{
    return run(sql, params, Mode::Once, nullptr);
}

std::vector<Row> Connection::select(const QString &sql, Params params)
{
    std::vector<Row> rows;
    const RowSink sink{&rows, [](void *context, Row &row) {
                           static_cast<std::vector<Row> *>(context)->push_back(std::move(row));
                           return true;
                       }};
    run(sql, params, Mode::Cached, &sink);
    return rows;
}

std::vector<Row> Connection::select(const Statement &statement)
{
    return select(statement.sql, statement.params);
}

std::optional<Row> Connection::selectOne(const QString &sql, Params params)
{
    std::optional<Row> first;
    const RowSink sink{&first, [](void *context, Row &row) {
                           *static_cast<std::optional<Row> *>(context) = std::move(row);
                           return false;
                       }};
    run(sql, params, Mode::Cached, &sink);
    return first;
}

std::optional<Row> Connection::selectOne(const Statement &statement)
{
    return selectOne(statement.sql, statement.params);
}

Value Connection::selectValue(const QString &sql, Params params)
{
    std::optional<Row> row = selectOne(sql, params);
    if (!row || row->isEmpty())
        return Value();
    return (*row)[0];
}

qint64 Connection::batch(const std::vector<Statement> &statements)
{
    return transaction([&statements](Connection &connection) {
        qint64 changed = 0;
        for (const Statement &statement : statements)
            changed += connection.execute(statement);
        return changed;
    });
}

bool Connection::inTransaction() const
{
    return d->depth > 0;
}

int Connection::transactionDepth() const
{
    return d->depth;
}

qint64 Connection::changes() const
{
    return sqlite3_changes64(d->db);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(d->db);
}

int Connection::userVersion()
{
    std::optional<Row> row;
    const RowSink sink{&row, [](void *context, Row &r) {
                           *static_cast<std::optional<Row> *>(context) = std::move(r);
                           return false;
                       }};
    run(QStringLiteral("PRAGMA user_version"), {}, Mode::Once, &sink);
    return row && !row->isEmpty() ? int((*row)[0].toInt64()) : 0;
}

bool Connection::isReadOnly() const
{
    return sqlite3_db_readonly(d->db, "main") == 1;
}

const QString &Connection::filePath() const
{
    return d->filePath;
}

void Connection::setUserVersion(int version)
{
    // A whole number from code, not outside text: pragmas take no bound parameters.
    run(QStringLiteral("PRAGMA user_version = %1").arg(version), {}, Mode::Once, nullptr);
}

void Connection::fitCacheToFile()
{
    // Housekeeping of the connection's own, not a caller's statement: run directly, untraced.
    constexpr qint64 sqliteDefault = 2 * 1024 * 1024;
    sqlite3_int64 fileBytes = 0;
    sqlite3_stmt *&size = d->fileSize;
    if (!size)
        sqlite3_prepare_v3(d->db,
                           "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", -1,
                           SQLITE_PREPARE_PERSISTENT, &size, nullptr);
    if (size && sqlite3_step(size) == SQLITE_ROW)
        fileBytes = sqlite3_column_int64(size, 0);
    if (size)
        sqlite3_reset(size);
    const qint64 wanted = std::clamp<qint64>(fileBytes + fileBytes / 4, sqliteDefault,
                                             std::max(d->maxCacheBytes, sqliteDefault));
    if (wanted <= d->cacheBytes)
        return;
    // A negative cache_size is in KiB; a whole number from code, not outside text.
    const QByteArray pragma = "PRAGMA cache_size = -" + QByteArray::number(wanted / 1024);
    if (sqlite3_exec(d->db, pragma.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        d->cacheBytes = wanted;
}

qint64 Connection::cacheBytes()
{
    return d->cacheBytes;
}

bool Connection::isCached(const QString &sql) const
{
    return d->index.contains(sql);
}

int Connection::cachedStatementCount() const
{
    return int(d->lru.size());
}

quint64 Connection::prepareCount() const
{
    return d->prepares;
}

quint64 Connection::commitSequence() const
{
    return d->commitSequence;
}

void Connection::setTrace(std::function<void(const QString &)> trace)
{
    d->trace = std::move(trace);
}

void Connection::trackRows(const QString &table, const QStringList &columns)
{
    const QString name = table.toLower();
    QStringList lower;
    for (const QString &column : columns)
        lower.append(column.toLower());
    auto found = std::find_if(d->tracked.begin(), d->tracked.end(),
                              [&](const Tracked &t) { return t.table == name; });
    if (found == d->tracked.end()) {
        d->tracked.push_back(Tracked{name, name.toUtf8(), nullptr, {}, false});
        found = d->tracked.end() - 1;
    }
    found->columns = std::make_shared<const QStringList>(lower);
    d->resolveTracked();
}

Changes Connection::takeCommittedChanges()
{
    if (d->committed.isEmpty() && d->committedRows.isEmpty())
        return {};
    ++d->commitSequence;
    Changes changes = std::exchange(d->committedRows, {});
    for (const QString &table : std::as_const(d->committed)) {
        if (changes.contains(table))
            continue;
#ifdef QUELMO_SQLITE_PREUPDATE_HOOK
        // A tracked table that the hook saw no row of was not changed: a trigger that could
        // write it did not.
        const auto tracked = std::find_if(d->tracked.begin(), d->tracked.end(),
                                          [&](const Tracked &t) { return t.table == table; });
        if (tracked != d->tracked.end() && tracked->resolved)
            continue;
#endif
        // A table whose rows went unseen: any of them may have changed.
        changes[table].anyRow = true;
    }
    d->committed.clear();
    if (changes.isEmpty())
        --d->commitSequence; // nothing was changed: no commit to number
    return changes;
}

void Connection::abandonOpenTransaction() noexcept
{
    if (d->depth > 0)
        rollback(0);
    if (!sqlite3_get_autocommit(d->db))
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
    d->depth = 0;
    d->doomed = false;
    d->clearPending();
}

void Connection::begin(bool forReading)
{
    if (d->depth == 0) {
        // IMMEDIATE: the write lock is taken (or waited for) now. A deferred transaction that
        // read first could fail at its first write, without waiting, when another connection
        // wrote in between. A read needs no write lock: its deferred BEGIN takes the read lock at
        // its first statement, and keeps it to the end.
        run(isReadOnly() || forReading ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), {},
            Mode::Control, nullptr);
        d->doomed = false;
    } else {
        run(QStringLiteral("SAVEPOINT s%1").arg(d->depth), {}, Mode::Control, nullptr);
    }
    ++d->depth;
}

void Connection::commit(int level)
{
    if (d->depth != level + 1)
        throw Error(SQLITE_MISUSE, QStringLiteral("transactions must end in the order they began"));
    if (level == 0) {
        if (d->doomed) {
            rollback(0);
            throw Error(
                SQLITE_ABORT,
                QStringLiteral("the transaction was rolled back because a nested transaction failed"));
        }
        run(QStringLiteral("COMMIT"), {}, Mode::Control, nullptr);
    } else {
        run(QStringLiteral("RELEASE s%1").arg(level), {}, Mode::Control, nullptr);
    }
    d->depth = level;
}

void Connection::rollback(int level) noexcept
{
    if (d->depth <= level)
        return; // already ended (a doomed commit rolled it back)
    // Inner levels that are still open end with this one.
    d->depth = level + 1;
    try {
        if (level == 0) {
            if (!sqlite3_get_autocommit(d->db))
                run(QStringLiteral("ROLLBACK"), {}, Mode::Control, nullptr);
        } else {
            d->doomed = true;
            run(QStringLiteral("ROLLBACK TO s%1").arg(level), {}, Mode::Control, nullptr);
            run(QStringLiteral("RELEASE s%1").arg(level), {}, Mode::Control, nullptr);
        }
    } catch (...) {
        // SQLite may already have rolled the whole transaction back on a severe error.
    }
    if (level == 0) {
        d->clearPending();
        d->doomed = false;
    }
    d->depth = level;
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
    , m_level(connection.transactionDepth())
{
    m_connection.begin();
}

Transaction::Transaction(Connection &connection, ForReading)
    : m_connection(connection)
    , m_level(connection.transactionDepth())
{
    m_connection.begin(true);
}

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback(m_level);
}

void Transaction::commit()
{
    m_connection.commit(m_level);
    m_done = true;
}

} // namespace quelmo::sql
