/*
 * Checks a row's column map against its table's columns before a write, collecting null and
 * missing failures in column order into a report whose message lists them for the user. The
 * exceptions keep their what() text as UTF-8 in a member, so the returned pointer lives as long as
 * the exception.
 */
#include "data/database/integrity.h"

namespace quelmo {

QString IntegrityReport::message(const QString &rowText) const
{
    QString text = QStringLiteral("Sorry, ");
    text += rowText;
    text += QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure &failure : m_failures) {
        text += QStringLiteral("\u2022 ");
        text += failure.field;
        text += QStringLiteral(": ");
        text += failure.message;
        text += QLatin1Char('\n');
    }
    return text;
}

IntegrityReport checkIntegrity(const std::vector<ColumnInfo> &columns, const sql::ColumnValues &map,
                               bool forInsert)
{
    IntegrityReport report;
    // Column maps are in column order: look at the next entry first, then at all of them.
    size_t next = 0;
    for (const ColumnInfo &column : columns) {
        const sql::Value *value = nullptr;
        // With the map in column order each column finds its entry at `next`, one pass in all.
        // Otherwise the whole map is scanned and the last match wins. Example: columns a,b,c and
        // map {a,c}: a takes entry 0, b scans and finds none, c takes entry 1.
        if (next < map.size() && map[next].column == column.sqlName) {
            value = &map[next++].value;
        } else {
            for (const sql::ColumnValue &entry : map) {
                if (entry.column == column.sqlName)
                    value = &entry.value;
            }
        }
        // Skipped only after the lookup, so `next` has already moved past an enumeration's entry.
        if (column.isEnumeration())
            continue;
        if (value) {
            if (value->isNull() && !column.nullable)
                report.add(column.fieldName, IntegrityReport::nullMessage());
        } else if (forInsert && column.requiredOnInsert()) {
            report.add(column.fieldName, IntegrityReport::missingMessage());
        }
    }
    return report;
}

InvalidDataException::InvalidDataException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

NullValueError::NullValueError(const QString &table, const QString &key)
    : m_what(QStringLiteral("Null check failed: the column \"%1\" of \"%2\" holds no value")
                 .arg(key, table)
                 .toUtf8())
{}

} // namespace quelmo
