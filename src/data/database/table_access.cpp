/*
 * Builds and reads selects over several tables and finds records in a joined row by descriptor.
 * Each addColumns call appends a table's columns under its statement name and stores its
 * descriptor, keeping m_tables in the same order as those columns in the select. readRows then
 * splits every result row into one record per table that holds a value, and keeps the raw row for
 * extra result columns.
 */
#include "data/database/table_access.h"

#include <stdexcept>

namespace quelmo {

const std::any *JoinedRow::find(const Table &table) const
{
    for (const auto &[descriptor, record] : m_records) {
        // Equality compares table info and statement name, so the same table under another alias
        // is a separate entry.
        if (*descriptor == table)
            return &record;
    }
    return nullptr;
}

void JoinedRow::throwMissing(const Table &table)
{
    throw std::invalid_argument(
        QStringLiteral("Invalid argument: the row holds no record of the table \"%1\"")
            .arg(table.statementName())
            .toStdString());
}

JoinedSelect &JoinedSelect::column(const sql::Expr &expr, const QString &resultName)
{
    m_select.column(expr, resultName);
    return *this;
}

JoinedSelect &JoinedSelect::where(const sql::Expr &condition)
{
    m_select.where(condition);
    return *this;
}

JoinedSelect &JoinedSelect::groupBy(const sql::Expr &expr)
{
    m_select.groupBy(expr);
    return *this;
}

JoinedSelect &JoinedSelect::having(const sql::Expr &condition)
{
    m_select.having(condition);
    return *this;
}

JoinedSelect &JoinedSelect::orderBy(const sql::Expr &expr, sql::Order order)
{
    m_select.orderBy(expr, order);
    return *this;
}

JoinedSelect &JoinedSelect::limit(qint64 count, qint64 offset)
{
    m_select.limit(count, offset);
    return *this;
}

JoinedSelect &JoinedSelect::keepJoinOrder()
{
    m_select.keepJoinOrder();
    return *this;
}

void JoinedSelect::addColumns(std::shared_ptr<const Table> table)
{
    m_select.columns(table->statementName(), table->info().sqlNames());
    m_tables.push_back(std::move(table));
}

QList<JoinedRow> JoinedSelect::read(sql::Connection &connection) const
{
    return readRows(connection.select(build()));
}

QList<JoinedRow> JoinedSelect::readRows(std::vector<sql::Row> rows) const
{
    QList<JoinedRow> result;
    result.reserve(qsizetype(rows.size()));
    // The result columns of each table, found once for all rows of the result.
    std::vector<std::vector<int>> indexes;
    // Column positions come from the first row's result names only and are reused for every later
    // row of the same result.
    if (!rows.empty() && rows.front().columns()) {
        for (const auto &table : m_tables)
            indexes.push_back(table->info().resultIndexes(*rows.front().columns(), &table->statementName()));
    }
    for (sql::Row &row : rows) {
        JoinedRow joined;
        for (size_t t = 0; t < m_tables.size(); ++t) {
            bool holdsValue = false;
            // A table gives a record when any of its found columns is non-null; a column at -1
            // (absent from the result) counts as null, so an unmatched left join gives no record.
            for (int index : indexes[t])
                holdsValue = holdsValue || (index >= 0 && !row[index].isNull());
            if (holdsValue) {
                const Table &table = *m_tables[t];
                joined.m_records.emplace_back(m_tables[t],
                                              table.readAny(row, indexes[t], table.statementName()));
            }
        }
        // The row is moved only after every table has read its record from it.
        joined.m_raw = std::move(row);
        result.append(std::move(joined));
    }
    return result;
}

} // namespace quelmo
