/*
 * Implements ListQuery's paging. The constructor adds each order key to the select as an extra
 * column under its own alias. read() trims the limit to the cap, then starts either after a given
 * key, with a row-value comparison, or at an offset. It orders by every key and returns the rows
 * with the last row's key values. The two helpers convert key values between sql::Value and
 * QVariant so that the next page can pass that key back in.
 */
#include "data/dao/paged_reads.h"

#include <algorithm>

namespace quelmo::dao {
namespace {

// The alias under which read() finds key i in a row, e.g. page_key_0.
QString keyColumn(size_t index)
{
    return QStringLiteral("page_key_%1").arg(index);
}

// Key values leave as QVariant in the page's lastKey; a Null key gives an invalid QVariant.
QVariant toVariant(const sql::Value &value)
{
    switch (value.type()) {
    case sql::Value::Type::Integer:
        return QVariant::fromValue(value.toInt64());
    case sql::Value::Type::Real:
        return value.toDouble();
    case sql::Value::Type::Text:
        return value.toText();
    case sql::Value::Type::Blob:
        return value.toBlob();
    case sql::Value::Type::Null:
        break;
    }
    return {};
}

// Converts a key back for the seek's parameters; any type not listed binds as NULL.
sql::Value toValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return sql::Value(value.toLongLong());
    case QMetaType::Double:
        return sql::Value(value.toDouble());
    case QMetaType::QString:
        return sql::Value(value.toString());
    case QMetaType::QByteArray:
        return sql::Value(value.toByteArray());
    default:
        return sql::Value();
    }
}

} // namespace

ListQuery::ListQuery(JoinedSelect select, std::vector<sql::Expr> keys, sql::Order order,
                     std::optional<qint64> cap)
    : m_select(std::move(select))
    , m_keys(std::move(keys))
    , m_order(order)
    , m_cap(cap)
{
    // Selecting the keys under their aliases lets read() take the last row's key straight from
    // that row.
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_select.column(m_keys[i], keyColumn(i));
}

std::pair<QList<JoinedRow>, QVariantList> ListQuery::read(sql::Connection &connection, const PageStart &start,
                                                          qint64 limit) const
{
    if (m_cap) {
        // With cap 10 and offset 8, a limit of 50 becomes 2; at an offset of 10 or more the limit
        // is not positive and the page is empty.
        limit = std::min(limit, *m_cap - start.offset);
        if (limit <= 0)
            return {};
    }
    JoinedSelect select = m_select;
    // An empty key, or one whose length differs from the order's, falls back to the offset.
    const bool fromKey = !start.after.isEmpty() && start.after.size() == qsizetype(m_keys.size());
    if (fromKey) {
        // (k0, k1, ...) < (?, ?, ...) for a descending order, > for an ascending one: the rows after
        // the given one, which the index of the order seeks to.
        QString left, right;
        std::vector<sql::Value> params;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            left += (i ? QStringLiteral(", ") : QString()) + m_keys[i].sql();
            // The keys' own parameters go first, in the order of their placeholders in the left
            // tuple, before the right tuple's.
            params.insert(params.end(), m_keys[i].params().begin(), m_keys[i].params().end());
        }
        for (size_t i = 0; i < m_keys.size(); ++i) {
            right += i ? QStringLiteral(", ?") : QStringLiteral("?");
            params.push_back(toValue(start.after.at(qsizetype(i))));
        }
        const QString op = m_order == sql::Order::Descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
        select.where(sql::Expr::raw(QLatin1Char('(') + left + QStringLiteral(")") + op + QLatin1Char('(') +
                                        right + QLatin1Char(')'),
                                    std::move(params)));
    }
    for (const sql::Expr &key : m_keys)
        select.orderBy(key, m_order);
    // The seek already skips the earlier rows, so an offset applies only without a key.
    select.limit(limit, fromKey ? 0 : start.offset);
    QList<JoinedRow> rows = select.read(connection);
    QVariantList lastKey;
    // An empty page gives an empty lastKey.
    if (!rows.isEmpty())
        for (size_t i = 0; i < m_keys.size(); ++i)
            lastKey.append(toVariant(rows.back().raw().value(keyColumn(i))));
    return {std::move(rows), std::move(lastKey)};
}

} // namespace quelmo::dao
