#include "data/database/table.h"

#include "platform/clock.h"

#include <QHashFunctions>

#include <algorithm>

namespace quelmo {

QString TableInfo::createStatement() const
{
    QString text = QStringLiteral("CREATE TABLE IF NOT EXISTS ");
    text += sql::quoteIdentifier(sqlName);
    text += QStringLiteral(" (");
    for (const std::vector<ColumnInfo> *list : {&columns, &keptColumns}) {
        for (const ColumnInfo &column : *list) {
            text += column.definition();
            text += QStringLiteral(", ");
        }
    }
    text += QStringLiteral("PRIMARY KEY (");
    text += sql::quoteIdentifier(columns.front().sqlName);
    text += QStringLiteral("));");
    return text;
}

QStringList TableInfo::sqlNames() const
{
    QStringList names;
    names.reserve(qsizetype(columns.size()));
    for (const ColumnInfo &column : columns)
        names.append(column.sqlName);
    return names;
}

std::vector<int> TableInfo::resultIndexes(const sql::ColumnNames &names, const QString *prefix) const
{
    std::vector<int> indexes;
    indexes.reserve(columns.size());
    for (const ColumnInfo &column : columns)
        indexes.push_back(
            names.indexOf(prefix ? *prefix + QLatin1Char('.') + column.sqlName : column.sqlName));
    return indexes;
}

Table::Table(const TableInfo &info, std::optional<QString> alias)
    : m_info(&info)
    , m_alias(std::move(alias))
    , m_statementName(m_alias.value_or(info.sqlName))
{}

std::vector<TableColumn> Table::columns() const
{
    std::vector<TableColumn> list;
    list.reserve(m_info->columns.size());
    for (const ColumnInfo &column : m_info->columns)
        list.emplace_back(column, m_statementName);
    return list;
}

std::vector<TableColumn> Table::primaryKey() const
{
    return {TableColumn(m_info->columns.front(), m_statementName)};
}

TableColumn Table::column(const QString &sqlName) const
{
    for (const std::vector<ColumnInfo> *list : {&m_info->columns, &m_info->keptColumns}) {
        for (const ColumnInfo &column : *list) {
            if (column.sqlName == sqlName)
                return TableColumn(column, m_statementName);
        }
    }
    throw std::invalid_argument(
        QStringLiteral("the table \"%1\" has no column \"%2\"").arg(m_info->sqlName, sqlName).toStdString());
}

size_t Table::hash(size_t seed) const
{
    return qHashMulti(seed, m_statementName, m_info->sqlName);
}

namespace detail {

namespace {

// A new row's columns that default to the current time and are not given get it from the
// application's clock (currentDateTime(): the clock every desk shares), not from SQLite's, which
// reads this machine's own clock: a row made at a desk whose clock is wrong must not carry its
// error as the moment of its creation.
void stampTimesByDefault(const Table &table, sql::ColumnValues &values)
{
    static const QString currentTime = SqlDefault::currentTime().text;
    std::optional<qint64> now;
    for (const ColumnInfo &column : table.info().columns) {
        if (!column.sqlDefault || column.sqlDefault->constant || column.sqlDefault->text != currentTime)
            continue;
        if (std::any_of(values.begin(), values.end(),
                        [&](const sql::ColumnValue &given) { return given.column == column.sqlName; }))
            continue;
        if (!now)
            now = currentDateTime().toSecsSinceEpoch();
        values.push_back({column.sqlName, sql::Value(*now)});
    }
}

} // namespace

sql::Statement insertStatement(const Table &table, sql::ColumnValues values, bool returning)
{
    stampTimesByDefault(table, values);
    sql::Insert insert(table.sqlName());
    insert.values(std::move(values));
    if (returning)
        insert.returning();
    return std::move(insert).build();
}

sql::Statement upsertStatement(const Table &table, const Table &excluded, sql::ColumnValues values,
                               const sql::ColumnValues &carried)
{
    stampTimesByDefault(table, values); // for a new row only: `carried` says what an update sets
    sql::Statement statement = sql::Insert(table.sqlName()).values(std::move(values)).build();
    const TableColumn key = table.primaryKey().front();
    statement.sql +=
        QStringLiteral(" ON CONFLICT (") + sql::quoteIdentifier(key.sqlName()) + QLatin1Char(')');
    bool first = true;
    for (const sql::ColumnValue &entry : carried) {
        if (entry.column == key.sqlName())
            continue;
        statement.sql += first ? QStringLiteral(" DO UPDATE SET ") : QStringLiteral(", ");
        first = false;
        statement.sql += sql::quoteIdentifier(entry.column) + QStringLiteral(" = ") +
                         excluded.column(entry.column).expr().sql();
    }
    if (first)
        statement.sql += QStringLiteral(" DO NOTHING");
    return statement;
}

sql::Statement updateStatement(const Table &table, const sql::ColumnValues &values, const sql::Expr &where)
{
    if (values.empty())
        return {};
    // A change made here (the row becomes unsynchronised and takes a new stamp) is never stamped
    // before the version it changes: it takes the stored stamp when that is later. A row may carry a stamp
    // ahead of this desk's clock: written before the desk learned that its clock was fast, or by a
    // desk that had not learned it yet. A change stamped earlier than that version would be taken
    // by the other desks and the server for an older copy, and lost. A pulled record keeps the
    // server's stamp as it is (it is stored synchronised).
    const auto synced = std::find_if(values.begin(), values.end(),
                                     [](const sql::ColumnValue &value) { return value.column == u"synced"; });
    const bool localChange = synced != values.end() && synced->value == sql::Value(false);
    sql::Update update(table.sqlName());
    for (const sql::ColumnValue &value : values) {
        if (localChange && value.column == u"updated_at" && !value.value.isNull())
            update.setExpr(value.column, sql::Expr::raw(QStringLiteral("MAX(?, COALESCE(\"updated_at\", ?))"),
                                                        {value.value, value.value}));
        else
            update.set(value.column, value.value);
    }
    update.where(where);
    return update.build();
}

bool sameColumnMaps(const sql::ColumnValues &a, const sql::ColumnValues &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].column != b[i].column || !(a[i].value == b[i].value))
            return false;
    }
    return true;
}

void throwNoSuchField(const TableInfo &info)
{
    throw std::invalid_argument(
        QStringLiteral("the member is no column of the table \"%1\"").arg(info.sqlName).toStdString());
}

} // namespace detail
} // namespace quelmo
