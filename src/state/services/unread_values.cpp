/*
 * Carries the server's unreadable enumeration texts between pulled records, table rows and pushed
 * records. On a pull, keepUnreadValues swaps each such text in the column map for its marked
 * stored form and returns those entries. writeUnreadValues then sets them on the row by id, after
 * the row's own write. On a push, unreadValuesOf reads back the server texts of marked rows among
 * the given ids, and restoreUnreadValues puts them into the record being sent.
 */
#include "state/services/unread_values.h"

#include "platform/sql/builders.h"
#include "platform/sql/connection.h"
#include "platform/sql/id_slices.h"

#include <QStringList>

namespace quelmo {

std::vector<ColumnInfo> unreadKeepingColumns(const TableInfo &table)
{
    // Pairs of (table SQL name, column SQL name) that never keep an unread value; they are matched
    // by SQL name, not by JSON field name.
    static const QList<std::pair<QString, QString>> excluded{
        {QStringLiteral("users"), QStringLiteral("role")},
        {QStringLiteral("rooms"), QStringLiteral("occ_status")},
        {QStringLiteral("reservations"), QStringLiteral("payment_status")}};
    std::vector<ColumnInfo> columns;
    for (const ColumnInfo &column : table.columns) {
        // A column qualifies only when its isJsonName is set, since keepUnreadValues calls it on
        // every text.
        if (column.isEnumeration() && column.isJsonName &&
            !excluded.contains(std::pair(table.sqlName, column.sqlName)))
            columns.push_back(column);
    }
    return columns;
}

sql::ColumnValues keepUnreadValues(const std::vector<ColumnInfo> &columns, const QJsonObject &record,
                                   sql::ColumnValues &pulled)
{
    sql::ColumnValues kept;
    for (const ColumnInfo &column : columns) {
        const QJsonValue value = record.value(column.fieldName);
        // An absent, null or non-string value, or a text this version names, stays as pulled.
        if (!value.isString() || column.isJsonName(value.toString()))
            continue;
        const sql::Value stored(unreadStoredValue(value.toString()));
        // Every entry of pulled for this column takes the stored form, and each match is also
        // added to kept.
        for (sql::ColumnValue &entry : pulled) {
            if (entry.column == column.sqlName) {
                entry.value = stored;
                kept.push_back({column.sqlName, stored});
            }
        }
    }
    return kept;
}

void writeUnreadValues(sql::Connection &connection, const QString &table, const QString &id,
                       const sql::ColumnValues &values)
{
    // Nothing kept means no statement runs.
    if (values.empty())
        return;
    QStringList sets;
    std::vector<sql::Value> params;
    for (const sql::ColumnValue &entry : values) {
        sets.append(sql::quoteIdentifier(entry.column) + QStringLiteral(" = ?"));
        params.push_back(entry.value);
    }
    // The id binds last, after the SET placeholders; two values give params (v1, v2, id).
    params.push_back(sql::Value(id));
    connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE \"id\" = ?")
                           .arg(sql::quoteIdentifier(table), sets.join(QStringLiteral(", "))),
                       std::move(params));
}

QHash<QString, UnreadFields> unreadValuesOf(sql::Connection &connection, const QString &table,
                                            const std::vector<ColumnInfo> &columns, const QList<QString> &ids)
{
    QHash<QString, UnreadFields> found;
    // With no columns no row can carry a mark, and the OR condition below would be empty.
    if (columns.empty())
        return found;
    QStringList selected{QStringLiteral("\"id\"")};
    QStringList marked;
    for (const ColumnInfo &column : columns) {
        selected.append(sql::quoteIdentifier(column.sqlName));
        // A column counts as unread when its first character is unreadValueMark; OR-joined, so one
        // marked column is enough for a row to be selected.
        marked.append(QStringLiteral("substr(%1, 1, 1) = ?").arg(sql::quoteIdentifier(column.sqlName)));
    }
    // Parameters follow placeholder order: the slice's ids first, then one mark per column.
    sql::forEachIdSlice(ids, [&](const QList<QString> &part) {
        std::vector<sql::Value> params;
        for (const QString &id : part)
            params.push_back(sql::Value(id));
        for (qsizetype i = 0; i < marked.size(); ++i)
            params.push_back(sql::Value(QString(QChar(unreadValueMark))));
        const QString statement =
            QStringLiteral("SELECT %1 FROM %2 WHERE \"id\" IN (%3) AND (%4)")
                .arg(selected.join(QStringLiteral(", ")), sql::quoteIdentifier(table),
                     QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                     marked.join(QStringLiteral(" OR ")));
        connection.forEach(statement, params, [&](const sql::Row &row) {
            UnreadFields fields;
            for (size_t i = 0; i < columns.size(); ++i) {
                // Result column 0 is the id, so columns[i] is at i + 1; a value for which
                // unreadServerText gives nothing adds no pair.
                if (const std::optional<QString> text = unreadServerText(row[int(i) + 1]))
                    fields.append({columns[i].fieldName, *text});
            }
            found.insert(row[0].toText(), fields);
        });
    });
    return found;
}

void restoreUnreadValues(net::OrderedJsonObject &record, const UnreadFields &fields)
{
    for (const auto &[key, text] : fields) {
        // Only keys already in the record are replaced; none is added.
        if (record.contains(key))
            record.insert(key, text);
    }
}

} // namespace quelmo
