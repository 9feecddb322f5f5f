#pragma once

#include "platform/sql/statement.h"
#include "platform/sql/value.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <type_traits>
#include <vector>

namespace quelmo::sql {

// Small statement builders. Every outside value becomes a "?" placeholder with its value bound;
// names of tables and columns are quoted as SQL identifiers. The only SQL text they take
// verbatim is Expr::raw(), meant for fixed text written in code (never for outside input).

// "name" with embedded double quotes doubled. Throws std::invalid_argument for an empty name.
QString quoteIdentifier(const QString &name);

// A piece of SQL with the values bound to its placeholders, in order. Composite expressions are
// parenthesised, so they nest without precedence surprises. A default-made Expr is empty: it
// stands for "no condition" in where() and vanishes from && and ||.
class Expr
{
public:
    Expr() = default;
    // A bound value: 5, QString, QDateTime (as Unix seconds), std::optional<T>, ...
    template<class T>
    requires(std::constructible_from<Value, T &&> && !std::same_as<std::remove_cvref_t<T>, Expr>)
        Expr(T &&value)
        : Expr(bound(Value(std::forward<T>(value))))
    {}

    static Expr bound(Value value);
    // "name", or "table"."name" (use the table's alias when the statement gives it one).
    static Expr column(const QString &name);
    static Expr column(const QString &table, const QString &name);
    // SQL text written in code, such as "CURRENT_TIMESTAMP" or "1", with the values of its "?".
    static Expr raw(QString sql, std::vector<Value> params = {});
    // name(arg, ...); the name must be a plain identifier (letters, digits, underscore).
    static Expr call(const QString &function, const std::vector<Expr> &args);

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString &sql() const { return m_sql; }
    const std::vector<Value> &params() const { return m_params; }

    Expr eq(const Expr &other) const { return binary(QStringLiteral(" = "), other); }
    Expr ne(const Expr &other) const { return binary(QStringLiteral(" <> "), other); }
    Expr lt(const Expr &other) const { return binary(QStringLiteral(" < "), other); }
    Expr le(const Expr &other) const { return binary(QStringLiteral(" <= "), other); }
    Expr gt(const Expr &other) const { return binary(QStringLiteral(" > "), other); }
    Expr ge(const Expr &other) const { return binary(QStringLiteral(" >= "), other); }
    Expr like(const Expr &pattern) const { return binary(QStringLiteral(" LIKE "), pattern); }
    // Holds `text` somewhere, taken literally: a "%", "_" or backslash in it matches only itself. Letter
    // case is ignored for ASCII letters, as LIKE does.
    Expr likeContaining(const QString &text) const;
    Expr isNull() const;
    Expr isNotNull() const;
    Expr between(const Expr &low, const Expr &high) const;
    Expr in(const std::vector<Expr> &items) const;

    friend Expr operator&&(const Expr &a, const Expr &b) { return a.logical(QStringLiteral(" AND "), b); }
    friend Expr operator||(const Expr &a, const Expr &b) { return a.logical(QStringLiteral(" OR "), b); }
    friend Expr operator!(const Expr &a);

private:
    Expr(QString sql, std::vector<Value> params)
        : m_sql(std::move(sql))
        , m_params(std::move(params))
    {}
    Expr binary(const QString &op, const Expr &other) const;
    Expr logical(const QString &op, const Expr &other) const;

    QString m_sql;
    std::vector<Value> m_params;
};

// COUNT(*), and the aggregates of one expression: aggregate(Aggregate::Sum, column) is SUM(column).
// TOTAL is the SUM that gives 0.0 over no rows. Other functions: Expr::call().
enum class Aggregate { Count, Sum, Total, Min, Max, Avg };
Expr countAll();
Expr aggregate(Aggregate function, const Expr &e);

enum class Order { Ascending, Descending };

// SELECT ... FROM table [alias] [JOIN ...] [WHERE] [GROUP BY] [HAVING] [ORDER BY] [LIMIT].
// Without column() or columns() it selects "*". where() and having() given twice are joined by AND.
class Select
{
public:
    explicit Select(QString table, QString alias = {});

    // expr [AS "resultName"]
    Select &column(const Expr &expr, const QString &resultName = {});
    // "table"."c" AS "table.c" for each name: the qualified result names of a joined select.
    // `table` is the name under which the table stands in the statement (its alias, if any).
    Select &columns(const QString &table, const QStringList &names);
    Select &distinct();
    // The inner joins run in the order written, the first table driving the scan (CROSS JOIN):
    // for a paged list whose ORDER BY an index of the first table serves, so that the first
    // rows come without sorting the whole result.
    Select &keepJoinOrder();
    Select &join(QString table, const Expr &on, QString alias = {});
    Select &leftJoin(QString table, const Expr &on, QString alias = {});
    Select &where(const Expr &condition);
    Select &groupBy(const Expr &expr);
    Select &having(const Expr &condition);
    Select &orderBy(const Expr &expr, Order order = Order::Ascending);
    // LIMIT ? [OFFSET ?], both bound. A negative count is SQLite's "no limit", still written: a
    // subquery with a LIMIT is kept whole (evaluated once) rather than merged into its outer query.
    Select &limit(qint64 count, qint64 offset = 0);

    Statement build() const;
    operator Statement() const { return build(); }

    // The SQL names of the tables read (FROM and every join), for Database::watch().
    QStringList tables() const;

private:
    struct Join
    {
        bool left;
        QString table;
        QString alias;
        Expr on;
    };
    struct OrderTerm
    {
        Expr expr;
        Order order;
    };

    QString m_table;
    QString m_alias;
    bool m_distinct = false;
    bool m_keepJoinOrder = false;
    std::vector<Expr> m_columns;
    std::vector<Join> m_joins;
    Expr m_where;
    std::vector<Expr> m_groupBy;
    Expr m_having;
    std::vector<OrderTerm> m_orderBy;
    std::optional<qint64> m_limit;
    qint64 m_offset = 0;
};

// A column and the value to write into it.
struct ColumnValue
{
    QString column;
    Value value;
};
using ColumnValues = std::vector<ColumnValue>;

// INSERT INTO table (columns...) VALUES (?...), optionally as an upsert on a conflict target and
// returning the stored row. With no column it inserts DEFAULT VALUES.
class Insert
{
public:
    explicit Insert(QString table);

    Insert &value(QString column, Value value);
    Insert &values(ColumnValues values);
    // ON CONFLICT (target...) DO UPDATE SET c = excluded.c for every carried column outside the
    // target (DO NOTHING when the row carries only the target): an upsert on the primary key
    // writes the carried columns over the stored row and keeps the others.
    Insert &onConflictUpdate(QStringList target);
    // RETURNING * (or the given columns): run it with Connection::selectOne() to get the row.
    Insert &returning(QStringList columns = {});

    Statement build() const &;
    Statement build() &&;
    operator Statement() const & { return build(); }
    operator Statement() && { return std::move(*this).build(); }

private:
    QString text() const;

    QString m_table;
    ColumnValues m_values;
    bool m_upsert = false;
    QStringList m_conflictTarget;
    bool m_returning = false;
    QStringList m_returningColumns;
};

// UPDATE table SET c = ?... [WHERE]. With no column set, build() gives an empty Statement, which
// runs nothing and reports 0 rows changed.
class Update
{
public:
    explicit Update(QString table);

    Update &set(QString column, Value value);
    Update &set(ColumnValues values);
    // c = <expression>, for writes such as "count = count + 1".
    Update &setExpr(QString column, const Expr &expr);
    Update &where(const Expr &condition);

    Statement build() const;
    operator Statement() const { return build(); }

private:
    QString m_table;
    std::vector<std::pair<QString, Expr>> m_sets;
    Expr m_where;
};

} // namespace quelmo::sql
