/*
 * Builds SQL text together with the values bound to its "?" placeholders. An Expr pairs a text
 * fragment with its values in placeholder order, and every combinator appends texts and value
 * vectors in the same left-to-right order, so the positions always line up. Select, Insert and
 * Update gather their parts through chained setters and write them out in a fixed clause order in
 * build(), adding each expression's values at the moment its text is added. Table and column names
 * go through appendQuoted, which rejects an empty name and doubles embedded quotes.
 */
#include "platform/sql/builders.h"

#include <stdexcept>

namespace quelmo::sql {
namespace {

// Wraps the name in double quotes and doubles each embedded quote, so a"b becomes "a""b". The
// contains() check lets a name without quotes be appended in one step. An empty name throws before
// anything is written, so `out` is left as it was.
void appendQuoted(QString &out, const QString &name)
{
    if (name.isEmpty())
        throw std::invalid_argument("an SQL identifier cannot be empty");
    out += QLatin1Char('"');
    if (name.contains(QLatin1Char('"'))) {
        for (QChar c : name) {
            if (c == QLatin1Char('"'))
                out += QLatin1Char('"');
            out += c;
        }
    } else {
        out += name;
    }
    out += QLatin1Char('"');
}

// Order matters: the values must follow the order of the placeholders in the matching text.
void append(std::vector<Value> &to, const std::vector<Value> &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Appends an expression's text and values to a statement being built.
void append(Statement &statement, const Expr &expr)
{
    statement.sql += expr.sql();
    append(statement.params, expr.params());
}

// Appends "a, b, c" of the items' texts, and their values.
void appendList(QString &text, std::vector<Value> &params, const std::vector<Expr> &items)
{
    // An empty list adds nothing, so call() gives "f()" and in() gives "(x IN ())".
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += items[i].sql();
        append(params, items[i].params());
    }
}

// Accepts only ASCII letters, digits and underscore, and no leading digit. The unicode() < 128
// test rejects non-ASCII letters that isLetterOrNumber() would accept. For example "sum_2" passes,
// while "2x" and "f(" fail.
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

// Writes a comma-separated list of quoted names. An empty list writes nothing, and any empty name
// throws.
void appendIdentifiers(QString &out, const QStringList &names)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        appendQuoted(out, names[i]);
    }
}

void appendTable(QString &out, const QString &table, const QString &alias)
{
    appendQuoted(out, table);
    // The alias is left out when it is empty or equal to the table name, so Select("t", "t")
    // writes only "t".
    if (!alias.isEmpty() && alias != table) {
        out += QLatin1Char(' ');
        appendQuoted(out, alias);
    }
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted;
    // The two extra characters are for the surrounding quotes; doubled quotes make the string grow
    // past this.
    quoted.reserve(name.size() + 2);
    appendQuoted(quoted, name);
    return quoted;
}

// ---- Expr ----

Expr Expr::bound(Value value)
{
    std::vector<Value> params;
    params.push_back(std::move(value));
    // One placeholder carrying exactly one value.
    return Expr(QStringLiteral("?"), std::move(params));
}

Expr Expr::column(const QString &name)
{
    return Expr(quoteIdentifier(name), {});
}

Expr Expr::column(const QString &table, const QString &name)
{
    QString text;
    // The extra 5 are the four quotes and the dot: "h"."id".
    text.reserve(table.size() + name.size() + 5);
    appendQuoted(text, table);
    text += QLatin1Char('.');
    appendQuoted(text, name);
    return Expr(std::move(text), {});
}

Expr Expr::raw(QString sql, std::vector<Value> params)
{
    // The text is taken verbatim. Nothing here checks that the number of "?" in it matches
    // params.size(); the connection checks that count when the statement runs.
    return Expr(std::move(sql), std::move(params));
}

Expr Expr::call(const QString &function, const std::vector<Expr> &args)
{
    // The function name is inserted unquoted, so it must pass the plain-identifier check. The
    // argument values are then concatenated in argument order.
    if (!isPlainIdentifier(function))
        throw std::invalid_argument("not a plain SQL function name");
    QString text = function + QLatin1Char('(');
    std::vector<Value> params;
    appendList(text, params, args);
    text += QLatin1Char(')');
    return Expr(std::move(text), std::move(params));
}

Expr Expr::binary(const QString &op, const Expr &other) const
{
    // This side's values come before the other's, matching the text order. For example,
    // column("a").eq(5) gives ("a" = ?) with [5]. `op` carries its own surrounding spaces.
    std::vector<Value> params = m_params;
    append(params, other.m_params);
    return Expr(QLatin1Char('(') + m_sql + op + other.m_sql + QLatin1Char(')'), std::move(params));
}

Expr Expr::logical(const QString &op, const Expr &other) const
{
    // An empty operand drops out: Expr() && x is x, and two empty operands give an empty Expr.
    // This lets where() and having() build up from a default-constructed member.
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    return binary(op, other);
}

Expr Expr::isNull() const
{
    return Expr(QLatin1Char('(') + m_sql + QStringLiteral(" IS NULL)"), m_params);
}

Expr Expr::isNotNull() const
{
    return Expr(QLatin1Char('(') + m_sql + QStringLiteral(" IS NOT NULL)"), m_params);
}

Expr Expr::likeContaining(const QString &text) const
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += u'%';
    // Each %, _ or backslash is prefixed with a backslash, and the whole is wrapped in %. For
    // example, "50%" becomes the bound pattern "%50\%%". The ESCAPE clause names backslash as the
    // escape character, and the pattern value follows this expression's own values.
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    std::vector<Value> params = m_params;
    params.emplace_back(std::move(pattern));
    return Expr(QLatin1Char('(') + m_sql + QStringLiteral(" LIKE ? ESCAPE '\\')"), std::move(params));
}

Expr Expr::between(const Expr &low, const Expr &high) const
{
    // The values are ordered as this expression, then low, then high, the same order as the text.
    std::vector<Value> params = m_params;
    append(params, low.m_params);
    append(params, high.m_params);
    return Expr(QLatin1Char('(') + m_sql + QStringLiteral(" BETWEEN ") + low.m_sql + QStringLiteral(" AND ") +
                    high.m_sql + QLatin1Char(')'),
                std::move(params));
}

Expr Expr::in(const std::vector<Expr> &items) const
{
    std::vector<Value> params = m_params;
    QString text = QLatin1Char('(') + m_sql + QStringLiteral(" IN (");
    appendList(text, params, items);
    text += QStringLiteral("))");
    return Expr(std::move(text), std::move(params));
}

Expr operator!(const Expr &a)
{
    return Expr::raw(QStringLiteral("(NOT ") + a.sql() + QLatin1Char(')'), a.params());
}

Expr countAll()
{
    return Expr::raw(QStringLiteral("COUNT(*)"));
}

Expr aggregate(Aggregate function, const Expr &e)
{
    // Indexed by the enumerator's value, so this array must list the names in the same order as
    // Aggregate. Going through call() keeps the argument's bound values.
    static const QString s_names[] = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("TOTAL"),
                                      QStringLiteral("MIN"),   QStringLiteral("MAX"), QStringLiteral("AVG")};
    return Expr::call(s_names[int(function)], {e});
}

// ---- Select ----

Select::Select(QString table, QString alias)
    : m_table(std::move(table))
    , m_alias(std::move(alias))
{}

Select &Select::column(const Expr &expr, const QString &resultName)
{
    // With a result name, the expression text is followed by AS and the quoted name; the
    // expression's values carry over unchanged.
    if (resultName.isEmpty())
        m_columns.push_back(expr);
    else
        m_columns.push_back(
            Expr::raw(expr.sql() + QStringLiteral(" AS ") + quoteIdentifier(resultName), expr.params()));
    return *this;
}

Select &Select::columns(const QString &table, const QStringList &names)
{
    for (const QString &name : names)
        column(Expr::column(table, name), table + QLatin1Char('.') + name);
    return *this;
}

Select &Select::distinct()
{
    m_distinct = true;
    return *this;
}

Select &Select::keepJoinOrder()
{
    m_keepJoinOrder = true;
    return *this;
}

Select &Select::join(QString table, const Expr &on, QString alias)
{
    m_joins.push_back(Join{false, std::move(table), std::move(alias), on});
    return *this;
}

Select &Select::leftJoin(QString table, const Expr &on, QString alias)
{
    m_joins.push_back(Join{true, std::move(table), std::move(alias), on});
    return *this;
}

Select &Select::where(const Expr &condition)
{
    // Goes through &&, so an empty condition is ignored and repeated calls nest as ((a AND b) AND
    // c).
    m_where = m_where && condition;
    return *this;
}

Select &Select::groupBy(const Expr &expr)
{
    m_groupBy.push_back(expr);
    return *this;
}

Select &Select::having(const Expr &condition)
{
    m_having = m_having && condition;
    return *this;
}

Select &Select::orderBy(const Expr &expr, Order order)
{
    m_orderBy.push_back(OrderTerm{expr, order});
    return *this;
}

Select &Select::limit(qint64 count, qint64 offset)
{
    // Engaging the optional is what makes build() write LIMIT, even for a negative count.
    m_limit = count;
    m_offset = offset;
    return *this;
}

// Writes the clauses in the order SQL requires. Each fragment's values are appended as its text is
// appended, so the final params match the placeholders from left to right.
Statement Select::build() const
{
    Statement statement;
    statement.sql.reserve(128);
    statement.sql += m_distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    // Without any column() call, the statement selects *.
    if (m_columns.empty()) {
        statement.sql += QLatin1Char('*');
    } else {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i > 0)
                statement.sql += QStringLiteral(", ");
            append(statement, m_columns[i]);
        }
    }
    statement.sql += QStringLiteral(" FROM ");
    appendTable(statement.sql, m_table, m_alias);
    for (const Join &join : m_joins) {
        // A left join stays LEFT under keepJoinOrder(); only inner joins become CROSS JOIN, and
        // they still carry their ON condition.
        statement.sql += join.left         ? QStringLiteral(" LEFT JOIN ")
                         : m_keepJoinOrder ? QStringLiteral(" CROSS JOIN ")
                                           : QStringLiteral(" INNER JOIN ");
        appendTable(statement.sql, join.table, join.alias);
        statement.sql += QStringLiteral(" ON ");
        append(statement, join.on);
    }
    if (!m_where.isEmpty()) {
        statement.sql += QStringLiteral(" WHERE ");
        append(statement, m_where);
    }
    for (size_t i = 0; i < m_groupBy.size(); ++i) {
        statement.sql += i == 0 ? QStringLiteral(" GROUP BY ") : QStringLiteral(", ");
        append(statement, m_groupBy[i]);
    }
    if (!m_having.isEmpty()) {
        statement.sql += QStringLiteral(" HAVING ");
        append(statement, m_having);
    }
    for (size_t i = 0; i < m_orderBy.size(); ++i) {
        statement.sql += i == 0 ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ");
        append(statement, m_orderBy[i].expr);
        statement.sql +=
            m_orderBy[i].order == Order::Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    }
    // LIMIT and OFFSET are bound after all other values because they come last in the text. OFFSET
    // is written only when it is nonzero, and only together with LIMIT.
    if (m_limit) {
        statement.sql += QStringLiteral(" LIMIT ?");
        statement.params.emplace_back(*m_limit);
        if (m_offset != 0) {
            statement.sql += QStringLiteral(" OFFSET ?");
            statement.params.emplace_back(m_offset);
        }
    }
    return statement;
}

QStringList Select::tables() const
{
    // Lists the FROM table first, then each joined table once. Real table names are used, not
    // aliases, compared with exact case.
    QStringList names{m_table};
    for (const Join &join : m_joins) {
        if (!names.contains(join.table))
            names.append(join.table);
    }
    return names;
}

// ---- Insert ----

Insert::Insert(QString table)
    : m_table(std::move(table))
{}

Insert &Insert::value(QString column, Value value)
{
    m_values.push_back(ColumnValue{std::move(column), std::move(value)});
    return *this;
}

Insert &Insert::values(ColumnValues values)
{
    // When the list is empty, the whole vector is taken over instead of being moved element by
    // element. Columns already present are not merged, so a repeated column is written twice.
    if (m_values.empty()) {
        m_values = std::move(values);
    } else {
        for (ColumnValue &value : values)
            m_values.push_back(std::move(value));
    }
    return *this;
}

Insert &Insert::onConflictUpdate(QStringList target)
{
    m_upsert = true;
    m_conflictTarget = std::move(target);
    return *this;
}

Insert &Insert::returning(QStringList columns)
{
    m_returning = true;
    m_returningColumns = std::move(columns);
    return *this;
}

QString Insert::text() const
{
    QString sql;
    // A size estimate only: about 48 characters of fixed text, plus more per column when an upsert
    // repeats each column.
    sql.reserve(48 + qsizetype(m_values.size()) * (m_upsert ? 48 : 16));
    sql += QStringLiteral("INSERT INTO ");
    appendQuoted(sql, m_table);
    // With no values, the statement uses DEFAULT VALUES and build() binds nothing.
    if (m_values.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (");
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            appendQuoted(sql, m_values[i].column);
        }
        sql += QStringLiteral(") VALUES (");
        // One placeholder per value, in column order; build() pushes the values in that same
        // order.
        for (size_t i = 0; i < m_values.size(); ++i)
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        sql += QLatin1Char(')');
    }
    // Every carried column outside the target becomes "c" = "excluded"."c". For example, target
    // {id} with values id and name gives ON CONFLICT ("id") DO UPDATE SET "name" =
    // "excluded"."name". If every carried column is in the target, the clause is DO NOTHING.
    // Membership is tested with exact case.
    if (m_upsert) {
        sql += QStringLiteral(" ON CONFLICT (");
        appendIdentifiers(sql, m_conflictTarget);
        sql += QLatin1Char(')');
        bool first = true;
        for (const ColumnValue &value : m_values) {
            if (m_conflictTarget.contains(value.column))
                continue;
            sql += first ? QStringLiteral(" DO UPDATE SET ") : QStringLiteral(", ");
            first = false;
            appendQuoted(sql, value.column);
            sql += QStringLiteral(" = \"excluded\".");
            appendQuoted(sql, value.column);
        }
        if (first)
            sql += QStringLiteral(" DO NOTHING");
    }
    if (m_returning) {
        sql += QStringLiteral(" RETURNING ");
        // Without named columns, every column is returned.
        if (m_returningColumns.isEmpty())
            sql += QLatin1Char('*');
        else
            appendIdentifiers(sql, m_returningColumns);
    }
    return sql;
}

Statement Insert::build() const &
{
    // Copies the values and leaves the builder reusable.
    Statement statement{text(), {}};
    statement.params.reserve(m_values.size());
    for (const ColumnValue &value : m_values)
        statement.params.push_back(value.value);
    return statement;
}

Statement Insert::build() &&
{
    // text() runs first, in the initializer, so the values are moved out only afterwards; the
    // builder's values are left moved-from.
    Statement statement{text(), {}};
    statement.params.reserve(m_values.size());
    for (ColumnValue &value : m_values)
        statement.params.push_back(std::move(value.value));
    return statement;
}

// ---- Update ----

Update::Update(QString table)
    : m_table(std::move(table))
{}

Update &Update::set(QString column, Value value)
{
    // The value is wrapped as a bound Expr, so set() and setExpr() share one path in build().
    m_sets.emplace_back(std::move(column), Expr::bound(std::move(value)));
    return *this;
}

Update &Update::set(ColumnValues values)
{
    // Applied in order; a column given twice is written twice.
    for (ColumnValue &value : values)
        set(std::move(value.column), std::move(value.value));
    return *this;
}

Update &Update::setExpr(QString column, const Expr &expr)
{
    m_sets.emplace_back(std::move(column), expr);
    return *this;
}

Update &Update::where(const Expr &condition)
{
    m_where = m_where && condition;
    return *this;
}

Statement Update::build() const
{
    Statement statement;
    // With no SET item, the Statement is empty even when a where() was given.
    if (m_sets.empty())
        return statement;
    statement.sql = QStringLiteral("UPDATE ");
    appendQuoted(statement.sql, m_table);
    statement.sql += QStringLiteral(" SET ");
    for (size_t i = 0; i < m_sets.size(); ++i) {
        if (i > 0)
            statement.sql += QStringLiteral(", ");
        appendQuoted(statement.sql, m_sets[i].first);
        statement.sql += QStringLiteral(" = ");
        // The SET values precede the WHERE values, as in the text.
        append(statement, m_sets[i].second);
    }
    if (!m_where.isEmpty()) {
        statement.sql += QStringLiteral(" WHERE ");
        append(statement, m_where);
    }
    return statement;
}

} // namespace quelmo::sql
