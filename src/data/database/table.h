#pragma once

#include "data/database/column.h"
#include "data/database/column_value.h"
#include "data/database/integrity.h"
#include "platform/sql/builders.h"
#include "platform/sql/row.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <any>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quelmo {

// What a table declaration fixes: its SQL name, the names of its record and partial-row types
// (for their text forms) and its columns in order. The first column is the primary key (`id`, or
// `key` for "sync_meta").
struct TableInfo
{
    QString sqlName;
    QString recordName;
    QString companionName;
    std::vector<ColumnInfo> columns;
    // Stored after the columns, and no field of the record nor slot of the partial row: what the
    // application's connection derives from the row's own columns and keeps up to date itself
    // (the clients' sort key of their names). Nothing reads them into records or sends them.
    std::vector<ColumnInfo> keptColumns;

    // CREATE TABLE IF NOT EXISTS "name" (<definitions>, <kept definitions>, PRIMARY KEY ("id"));
    QString createStatement() const;
    QStringList sqlNames() const;
    // Where each column stands in a result: under its SQL name, or "<prefix>.<SQL name>"; -1 when
    // the result has no such column (it reads as null).
    std::vector<int> resultIndexes(const sql::ColumnNames &names, const QString *prefix) const;
};

// A table descriptor, as every table has one: its SQL name, the name under which it stands in
// statements (its alias, or the SQL name), its column objects and primary key. Two descriptors are
// equal when they describe the same table under the same statement name; the hash follows.
// Descriptors are small immutable values: copy them into jobs freely.
class Table
{
public:
    virtual ~Table() = default;

    const TableInfo &info() const { return *m_info; }
    const QString &sqlName() const { return m_info->sqlName; }
    const QString &statementName() const { return m_statementName; }
    const std::optional<QString> &alias() const { return m_alias; }

    // A new list at every call: the columns in order, each bearing statementName() as its table.
    std::vector<TableColumn> columns() const;
    std::vector<TableColumn> primaryKey() const;
    // A column object by SQL name, a kept column's too; std::invalid_argument when the table has
    // none of that name.
    TableColumn column(const QString &sqlName) const;
    QString createStatement() const { return m_info->createStatement(); }

    friend bool operator==(const Table &a, const Table &b)
    {
        return a.m_info == b.m_info && a.m_statementName == b.m_statementName;
    }
    size_t hash(size_t seed = 0) const;

    // For joined reads, which keep descriptors of several tables together.
    virtual std::unique_ptr<Table> clone() const = 0;
    virtual std::any readAny(const sql::Row &row, const std::vector<int> &indexes,
                             const QString &prefix) const = 0;

protected:
    Table(const TableInfo &info, std::optional<QString> alias);
    Table(const Table &) = default;
    Table &operator=(const Table &) = default;

private:
    const TableInfo *m_info;
    std::optional<QString> m_alias;
    QString m_statementName;
};

inline size_t qHash(const Table &table, size_t seed = 0)
{
    return table.hash(seed);
}

// The operations that a table declaration derives for its record R and partial row C (see
// table_definition.h; each table's declaration file makes the one instance).
template<class R, class C>
class TableDefinition
{
public:
    virtual ~TableDefinition() = default;

    virtual const TableInfo &info() const = 0;
    // The record from a result row, each column taken from its place in `indexes`
    // (TableInfo::resultIndexes); the prefix only names the column in a NullValueError.
    virtual R read(const sql::Row &row, const std::vector<int> &indexes, const QString *prefix) const = 0;
    // The present slots, in column order.
    virtual sql::ColumnValues columnMap(const C &row) const = 0;
    // Every field; with nullToAbsent, the nullable fields that hold null are left out.
    virtual sql::ColumnValues columnMap(const R &row, bool nullToAbsent) const = 0;
    // The present slots, and the client-side defaults of the absent ones (a new UUID for `id`).
    virtual sql::ColumnValues insertValues(const C &row) const = 0;
    virtual QString text(const C &row) const = 0;
    virtual QString text(const R &row) const = 0;
    virtual bool equal(const R &a, const R &b) const = 0;
    virtual size_t hash(const R &row, size_t seed) const = 0;
    virtual QJsonObject jsonMap(const R &row) const = 0;
    // A record kept for finding columns by member: indexOfField(&(probe().*member)) is the index of
    // the column whose field that member is, or -1.
    virtual const R &probe() const = 0;
    virtual int indexOfField(const void *fieldOfProbe) const = 0;
};

// Statement texts shared by every table (table.cpp).
namespace detail {
sql::Statement insertStatement(const Table &table, sql::ColumnValues values, bool returning);
// INSERT ... ON CONFLICT (<primary key>) DO UPDATE SET c = "excluded"."c" for each carried column
// but the key (DO NOTHING when it carries only the key); `excluded` is the table under that alias.
sql::Statement upsertStatement(const Table &table, const Table &excluded, sql::ColumnValues values,
                               const sql::ColumnValues &carried);
sql::Statement updateStatement(const Table &table, const sql::ColumnValues &values, const sql::Expr &where);
bool sameColumnMaps(const sql::ColumnValues &a, const sql::ColumnValues &b);
[[noreturn]] void throwNoSuchField(const TableInfo &info);
} // namespace detail

// The descriptor of one table, with record type R and partial-row type C (RoomsTable is
// TableDescriptor<Room, RoomsCompanion>). Its writes check the row first and throw
// InvalidDataException before any SQL is built.
template<class R, class C>
class TableDescriptor final : public Table
{
public:
    using Record = R;
    using Companion = C;
    using Definition = TableDefinition<R, C>;

    TableDescriptor()
        : Table(definition().info(), std::nullopt)
    {}
    // The same table under another name in statements ("excluded", or "assignee" for a second join
    // of "users"); its column objects bear that name.
    TableDescriptor withAlias(QString alias) const { return TableDescriptor(std::move(alias)); }

    static const Definition &definition() { return tableDefinition(static_cast<const R *>(nullptr)); }

    // Reading a result row: bare column names, or "<prefix>.<column>" (an empty prefix gives
    // ".<column>"). Throws NullValueError, InvalidEnumNameError or sql::ValueError.
    R readRow(const sql::Row &row) const { return read(row, nullptr); }
    R readRow(const sql::Row &row, const QString &prefix) const { return read(row, &prefix); }

    // readRow as a function value for the many rows of one select: it finds the columns in the
    // result once and reads every later row of the same result by position.
    class RowReader
    {
    public:
        explicit RowReader(std::optional<QString> prefix = std::nullopt)
            : m_prefix(std::move(prefix))
        {}
        R operator()(const sql::Row &row)
        {
            const QString *prefix = m_prefix ? &*m_prefix : nullptr;
            if (row.columns() != m_names) {
                // Holding the names keeps them alive, so another result cannot reuse their address.
                m_names = row.columns();
                m_indexes = m_names ? definition().info().resultIndexes(*m_names, prefix)
                                    : std::vector<int>(definition().info().columns.size(), -1);
            }
            return definition().read(row, m_indexes, prefix);
        }

    private:
        std::optional<QString> m_prefix;
        std::shared_ptr<const sql::ColumnNames> m_names;
        std::vector<int> m_indexes;
    };
    RowReader rowReader() const { return RowReader(); }

    IntegrityReport checkIntegrity(const C &row, bool forInsert = false) const
    {
        return quelmo::checkIntegrity(info().columns, definition().columnMap(row), forInsert);
    }
    IntegrityReport checkIntegrity(const R &row, bool forInsert = false) const
    {
        return quelmo::checkIntegrity(info().columns, definition().columnMap(row, true), forInsert);
    }

    // The typed column of a record field: rooms.col(&Room::hotelId) is "rooms"."hotel_id".
    template<class T>
    ColumnRef<T> col(T R::*field) const
    {
        const Definition &d = definition();
        const int index = d.indexOfField(&(d.probe().*field));
        if (index < 0)
            detail::throwNoSuchField(info());
        return ColumnRef<T>(statementName(), info().columns[size_t(index)].sqlName);
    }

    // SELECT * FROM "table" [alias]: a single-table select, read without prefix.
    sql::Select select() const { return sql::Select(sqlName(), alias().value_or(QString())); }

    // The statements of the typed writes (data/database/table_access.h runs them).
    struct PreparedInsert
    {
        sql::Statement statement;
        QString key; // the primary key written (a new UUID when the row carried no id)
    };
    // Checked as an insert; absent slots take their client-side defaults or are left out.
    PreparedInsert insertStatement(const C &row, bool returning = false) const
    {
        ensureValid(row, true);
        sql::ColumnValues values = definition().insertValues(row);
        QString key;
        if (!values.empty() && values.front().column == info().columns.front().sqlName)
            key = values.front().value.toText();
        return {detail::insertStatement(*this, std::move(values), returning), std::move(key)};
    }
    // Checked once, as an insert; on a conflict of the primary key the carried slots are written
    // over the stored row and the others keep their stored values.
    sql::Statement upsertStatement(const C &row) const
    {
        ensureValid(row, true);
        return detail::upsertStatement(*this, withAlias(QStringLiteral("excluded")),
                                       definition().insertValues(row), definition().columnMap(row));
    }
    // Checked as an update; only the present slots are written. With none, an empty statement
    // (runs nothing, changes 0 rows).
    sql::Statement updateStatement(const C &row, const sql::Expr &where) const
    {
        ensureValid(row, false);
        return detail::updateStatement(*this, definition().columnMap(row), where);
    }

    std::unique_ptr<Table> clone() const override { return std::make_unique<TableDescriptor>(*this); }
    std::any readAny(const sql::Row &row, const std::vector<int> &indexes,
                     const QString &prefix) const override
    {
        return definition().read(row, indexes, &prefix);
    }

private:
    explicit TableDescriptor(QString alias)
        : Table(definition().info(), std::move(alias))
    {}

    static R read(const sql::Row &row, const QString *prefix)
    {
        const TableInfo &info = definition().info();
        const std::vector<int> indexes = row.columns() ? info.resultIndexes(*row.columns(), prefix)
                                                       : std::vector<int>(info.columns.size(), -1);
        return definition().read(row, indexes, prefix);
    }

    void ensureValid(const C &row, bool forInsert) const
    {
        const IntegrityReport report = checkIntegrity(row, forInsert);
        if (!report.isValid())
            throw InvalidDataException(report.message(definition().text(row)));
    }
};

// A row record: a table's record type, which names its partial row as R::Companion and whose table
// declaration file declares tableDefinition(const R *).
template<class R>
concept RowRecord = requires
{
    typename R::Companion;
}
&&requires(const R *record)
{
    tableDefinition(record);
};

// A partial row: names its record as C::Record.
template<class C>
concept CompanionRow = requires
{
    typename C::Record;
}
&&RowRecord<typename C::Record> &&std::same_as<typename C::Record::Companion, C>;

template<RowRecord R>
using DescriptorOfRecord = TableDescriptor<R, typename R::Companion>;
template<CompanionRow C>
using DescriptorOfCompanion = TableDescriptor<typename C::Record, C>;

// The typed column of a record field under its table's own name: col(&Room::hotelId).
template<RowRecord R, class T>
ColumnRef<T> col(T R::*field)
{
    return DescriptorOfRecord<R>().col(field);
}

// Records: equal when of the same type with equal fields (a record always equals itself, even with
// a NaN field); hash over all fields; text form "Group(id: ..., name: ..., logo: null)".
template<RowRecord R>
bool operator==(const R &a, const R &b)
{
    return &a == &b || DescriptorOfRecord<R>::definition().equal(a, b);
}
template<RowRecord R>
size_t qHash(const R &record, size_t seed = 0)
{
    return DescriptorOfRecord<R>::definition().hash(record, seed);
}
template<RowRecord R>
QString toString(const R &record)
{
    return DescriptorOfRecord<R>::definition().text(record);
}
template<RowRecord R>
sql::ColumnValues columnMap(const R &record, bool nullToAbsent = true)
{
    return DescriptorOfRecord<R>::definition().columnMap(record, nullToAbsent);
}
// Field name -> JSON value: date-times as epoch milliseconds, enumerations by constant name, bytes
// as lists of numbers, null fields as null. (A QJsonObject keeps its keys sorted; the field order
// is that of the table's columns.)
template<RowRecord R>
QJsonObject jsonMap(const R &record)
{
    return DescriptorOfRecord<R>::definition().jsonMap(record);
}

// Partial rows: equal when their column maps are; text form
// "AmenitiesCompanion(id: Value.absent(), synced: Value(true), ..., rowid: Value.absent())".
template<CompanionRow C>
bool operator==(const C &a, const C &b)
{
    const auto &d = DescriptorOfCompanion<C>::definition();
    return detail::sameColumnMaps(d.columnMap(a), d.columnMap(b));
}
template<CompanionRow C>
QString toString(const C &row)
{
    return DescriptorOfCompanion<C>::definition().text(row);
}
// The present slots, SQL name -> bound value, in column order (the flag is ignored: it concerns
// records only).
template<CompanionRow C>
sql::ColumnValues columnMap(const C &row, bool nullToAbsent = true)
{
    (void)nullToAbsent;
    return DescriptorOfCompanion<C>::definition().columnMap(row);
}

} // namespace quelmo

template<quelmo::RowRecord R>
struct std::hash<R>
{
    size_t operator()(const R &record) const { return quelmo::qHash(record); }
};
