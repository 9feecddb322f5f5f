#pragma once

// Typed writes and reads over the SQL access layer, for the data-access objects and the
// synchronisation. They are synchronous functions over an sql::Connection: run them inside a job
// (db().run / db().transaction), so that a write can call another one inside its transaction.
//
//     co_await db().transaction([=](sql::Connection &c) {
//         const QString id = insert(c, ClientsCompanion{.idNumber = Value(number), ...});
//         update(c, RoomsCompanion{.occStatus = Value(OccupancyStatus::occupied)},
//                col(&Room::id).eq(roomId));
//     });
//
// Every write checks its partial row first (inserts and upserts as inserts, updates as updates)
// and throws InvalidDataException before any SQL of that write runs.

#include "data/database/table.h"
#include "platform/async/stream.h"
#include "platform/sql/builders.h"
#include "platform/sql/connection.h"
#include "platform/sql/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <any>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quelmo {

// ---- writes ----

// Inserts one row: present slots as given, absent `id` a new UUID, absent `is_active` /
// `is_cancelled` false, other absent columns left to their SQL defaults. Returns the primary key
// written (the row's id, or the key of "sync_meta").
template<CompanionRow C>
QString insert(sql::Connection &connection, const C &row)
{
    auto prepared = DescriptorOfCompanion<C>().insertStatement(row);
    connection.execute(prepared.statement);
    return prepared.key;
}

// The same, and the stored row read back (defaults applied) as a record.
template<CompanionRow C>
typename C::Record insertReturning(sql::Connection &connection, const C &row)
{
    const DescriptorOfCompanion<C> table;
    auto prepared = table.insertStatement(row, true);
    const std::optional<sql::Row> stored = connection.selectOne(prepared.statement);
    return table.readRow(*stored);
}

// Inserts the row, or, when a row with its primary key exists, writes its present slots over the
// stored row (the absent ones keep their stored values). Checked as an insert.
template<CompanionRow C>
qint64 upsert(sql::Connection &connection, const C &row)
{
    return connection.execute(DescriptorOfCompanion<C>().upsertStatement(row));
}

// Writes the present slots into the rows `where` selects (an empty condition selects every row).
// With no slot present it runs nothing and returns 0. Returns the rows changed.
template<CompanionRow C>
qint64 update(sql::Connection &connection, const C &row, const sql::Expr &where)
{
    return connection.execute(DescriptorOfCompanion<C>().updateStatement(row, where));
}

// Statements gathered for one batch, each checked as it is added, so that a faulty row abandons
// the batch before anything runs. run() executes them in one transaction (a savepoint inside an
// open one); statements() hands them to sql::Database::batch from the UI thread.
class WriteBatch
{
public:
    template<CompanionRow C>
    WriteBatch &insert(const C &row)
    {
        m_statements.push_back(DescriptorOfCompanion<C>().insertStatement(row).statement);
        return *this;
    }
    template<CompanionRow C>
    WriteBatch &upsert(const C &row)
    {
        m_statements.push_back(DescriptorOfCompanion<C>().upsertStatement(row));
        return *this;
    }
    template<CompanionRow C>
    WriteBatch &update(const C &row, const sql::Expr &where)
    {
        m_statements.push_back(DescriptorOfCompanion<C>().updateStatement(row, where));
        return *this;
    }

    bool isEmpty() const { return m_statements.empty(); }
    const std::vector<sql::Statement> &statements() const & { return m_statements; }
    std::vector<sql::Statement> statements() && { return std::move(m_statements); }
    // Rows changed in all.
    qint64 run(sql::Connection &connection) const { return connection.batch(m_statements); }

private:
    std::vector<sql::Statement> m_statements;
};

// ---- single-table reads ----

// Every row of a single-table select (table.select() with conditions, order, limit) as records.
template<class R, class C>
QList<R> readRecords(sql::Connection &connection, const TableDescriptor<R, C> &table,
                     const sql::Statement &select)
{
    QList<R> records;
    auto read = table.rowReader();
    connection.forEach(select.sql, select.params, [&](const sql::Row &row) { records.append(read(row)); });
    return records;
}

// The rows of the table that `where` selects (all when it is empty), in stored order.
template<class R, class C>
QList<R> readRecords(sql::Connection &connection, const TableDescriptor<R, C> &table, const sql::Expr &where)
{
    return readRecords(connection, table, table.select().where(where).build());
}

// The first row of a single-table select, or nothing.
template<class R, class C>
std::optional<R> readRecord(sql::Connection &connection, const TableDescriptor<R, C> &table,
                            const sql::Statement &select)
{
    const std::optional<sql::Row> row = connection.selectOne(select);
    return row ? std::optional<R>(table.readRow(*row)) : std::nullopt;
}

// A single-table select as a stream of record lists, run again after every committed write to the
// table. Keep the returned Stream alive while listening.
template<class R, class C>
Stream<QList<R>> watchRecords(sql::Database &database, const TableDescriptor<R, C> &table,
                              const sql::Select &select)
{
    return database.watch(select.tables(), [table, statement = select.build()](sql::Connection &connection) {
        return readRecords(connection, table, statement);
    });
}

// ---- joined reads ----

// One row of a joined select: the record of each table that holds a value in the row, kept by
// descriptor, and the raw row for extra result columns (aggregates).
class JoinedRow
{
public:
    JoinedRow() = default;

    // The record of a table of the select; std::invalid_argument when the row holds none (a table
    // not in the select, or an outer join without a match).
    template<class R, class C>
    const R &read(const TableDescriptor<R, C> &table) const
    {
        const std::any *record = find(table);
        if (!record)
            throwMissing(table);
        return *std::any_cast<R>(record);
    }
    // The same for outer joins: nothing when the row holds no record of the table.
    template<class R, class C>
    std::optional<R> readOptional(const TableDescriptor<R, C> &table) const
    {
        const std::any *record = find(table);
        return record ? std::optional<R>(*std::any_cast<R>(record)) : std::nullopt;
    }

    const sql::Row &raw() const { return m_raw; }

private:
    friend class JoinedSelect;
    const std::any *find(const Table &table) const;
    [[noreturn]] static void throwMissing(const Table &table);

    std::vector<std::pair<std::shared_ptr<const Table>, std::any>> m_records;
    sql::Row m_raw;
};

// A select over several tables: every column of every table, table after table in join order,
// each as "<statement name>.<column>", read back per table with that prefix. A table whose columns
// are all null in a row (a left join without a match) gives no record; one partly null is read
// and fails on a null in a NOT NULL column.
//
//     JoinedSelect q(db().reservations());
//     q.join(db().clients(), col(&Client::id).eq(col(&Reservation::clientId)))
//      .leftJoin(db().rooms(), col(&Room::id).eq(col(&Reservation::roomId)))
//      .where(col(&Reservation::deletedAt).isNull())
//      .orderBy(col(&Reservation::checkIn), sql::Order::Descending);
//     for (const JoinedRow &row : q.read(c)) {
//         const Reservation &r = row.read(db().reservations());
//         std::optional<Room> room = row.readOptional(db().rooms());
//     }
class JoinedSelect
{
public:
    template<class R, class C>
    explicit JoinedSelect(const TableDescriptor<R, C> &from)
        : m_select(from.sqlName(), from.alias().value_or(QString()))
    {
        addColumns(from.clone());
    }

    template<class R, class C>
    JoinedSelect &join(const TableDescriptor<R, C> &table, const sql::Expr &on)
    {
        m_select.join(table.sqlName(), on, table.alias().value_or(QString()));
        addColumns(table.clone());
        return *this;
    }
    template<class R, class C>
    JoinedSelect &leftJoin(const TableDescriptor<R, C> &table, const sql::Expr &on)
    {
        m_select.leftJoin(table.sqlName(), on, table.alias().value_or(QString()));
        addColumns(table.clone());
        return *this;
    }

    // A further result column (an aggregate, say), read through JoinedRow::raw().
    JoinedSelect &column(const sql::Expr &expr, const QString &resultName);
    JoinedSelect &where(const sql::Expr &condition);
    JoinedSelect &groupBy(const sql::Expr &expr);
    JoinedSelect &having(const sql::Expr &condition);
    JoinedSelect &orderBy(const sql::Expr &expr, sql::Order order = sql::Order::Ascending);
    JoinedSelect &limit(qint64 count, qint64 offset = 0);
    // See sql::Select::keepJoinOrder.
    JoinedSelect &keepJoinOrder();

    sql::Statement build() const { return m_select.build(); }
    // The SQL names of the tables read, for watching.
    QStringList tables() const { return m_select.tables(); }

    QList<JoinedRow> read(sql::Connection &connection) const;
    // The same for rows already fetched with build()'s statement (or any with its result names).
    QList<JoinedRow> readRows(std::vector<sql::Row> rows) const;

private:
    void addColumns(std::shared_ptr<const Table> table);

    sql::Select m_select;
    std::vector<std::shared_ptr<const Table>> m_tables;
};

} // namespace quelmo
