/*
 * ColumnNames maps each name to its index once per statement. Rows share that map: an index lookup
 * throws, and a missing name reads as one shared null.
 */
#include "platform/sql/row.h"

#include <stdexcept>

namespace quelmo::sql {
namespace {

const Value s_null;

} // namespace

ColumnNames::ColumnNames(std::vector<QString> names)
    : m_names(std::move(names))
{
    m_index.reserve(qsizetype(m_names.size()));
    for (int i = 0; i < int(m_names.size()); ++i) {
        // Without this check a later duplicate would overwrite the index, so a repeated name keeps
        // its first column.
        if (!m_index.contains(m_names[size_t(i)]))
            m_index.insert(m_names[size_t(i)], i);
    }
}

Row::Row(std::shared_ptr<const ColumnNames> names, std::vector<Value> values)
    : m_names(std::move(names))
    , m_values(std::move(values))
{}

const Value &Row::at(int index) const
{
    if (index < 0 || index >= size())
        throw std::out_of_range("result column index out of range");
    return m_values[size_t(index)];
}

const Value &Row::value(const QString &name) const
{
    const int index = indexOf(name);
    // The static null lets a missing name still return a valid reference.
    return index >= 0 ? m_values[size_t(index)] : s_null;
}

} // namespace quelmo::sql
