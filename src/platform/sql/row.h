#pragma once

#include "platform/sql/value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace quelmo::sql {

// The result-column names of one statement, with a lookup from name to index. Made once per
// prepared statement and shared by every row it returns. A name that stands twice in a result
// (two tables' "id" in a join without AS) is found at its first place.
class ColumnNames
{
public:
    explicit ColumnNames(std::vector<QString> names);

    int size() const { return int(m_names.size()); }
    const QString &name(int index) const { return m_names[size_t(index)]; }
    const std::vector<QString> &names() const { return m_names; }
    // -1 when the result has no column of that name (compared exactly, case included).
    int indexOf(const QString &name) const { return m_index.value(name, -1); }

private:
    std::vector<QString> m_names;
    QHash<QString, int> m_index;
};

// One result row: its values by column index or by result-column name ("id", or "rooms.id" for
// the qualified names of a joined select). Cheap to move; the rows of one result share one
// ColumnNames.
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const ColumnNames> names, std::vector<Value> values);

    int size() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.empty(); }

    // The value in column `index`; throws std::out_of_range outside 0..size()-1.
    const Value &at(int index) const;
    const Value &operator[](int index) const { return m_values[size_t(index)]; }

    // The value under a result-column name; a name that the row does not hold reads as null.
    const Value &value(const QString &name) const;
    const Value &operator[](const QString &name) const { return value(name); }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    int indexOf(const QString &name) const { return m_names ? m_names->indexOf(name) : -1; }

    const QString &name(int index) const { return m_names->name(index); }
    const std::shared_ptr<const ColumnNames> &columns() const { return m_names; }
    const std::vector<Value> &values() const { return m_values; }

private:
    friend class Connection;
    std::shared_ptr<const ColumnNames> m_names;
    std::vector<Value> m_values;
};

} // namespace quelmo::sql
