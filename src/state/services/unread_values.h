#pragma once

// The server's values this desk cannot read: an enumeration text that names none of this
// version's constants (a status of a newer version) is stored in its column marked as unread
// (unreadStoredValue, data/database/column.h), read as the first constant, and sent back to the
// server as it came, until a write here sets a constant of its own. Used by the pull's store and
// by the push.

#include "data/database/table.h"
#include "platform/net/ordered_json.h"
#include "platform/sql/value.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace quelmo {

namespace sql {
class Connection;
}

// The enumeration columns of a table that keep such a value: all but a user's role (an unknown
// role is no role: nothing may read as one) and the values every desk settles from other records
// (a room's occupancy, a stay's payment status), which this desk can always tell.
std::vector<ColumnInfo> unreadKeepingColumns(const TableInfo &table);

// In the column map of a pulled record, each such column whose text in the record is no JSON name
// takes the stored form of that text. Returns those entries, which the row's own write (made with
// the first constant) leaves to writeUnreadValues.
sql::ColumnValues keepUnreadValues(const std::vector<ColumnInfo> &columns, const QJsonObject &record,
                                   sql::ColumnValues &pulled);
void writeUnreadValues(sql::Connection &connection, const QString &table, const QString &id,
                       const sql::ColumnValues &values);

// The server's texts that the rows with these ids keep, by id, as (JSON key, text) pairs.
using UnreadFields = QList<std::pair<QString, QString>>;
QHash<QString, UnreadFields> unreadValuesOf(sql::Connection &connection, const QString &table,
                                            const std::vector<ColumnInfo> &columns,
                                            const QList<QString> &ids);
// Puts them back into the record a push sends, in place of the constant they read as.
void restoreUnreadValues(net::OrderedJsonObject &record, const UnreadFields &fields);

} // namespace quelmo
