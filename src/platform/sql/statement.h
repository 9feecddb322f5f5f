#pragma once

#include "platform/sql/value.h"

#include <QString>

#include <initializer_list>
#include <span>
#include <vector>

namespace quelmo::sql {

// One SQL statement with its bound values, in the order of its "?" placeholders. What the
// builders produce and what Connection runs. An empty `sql` is a statement with nothing to do
// (an update that sets no column): running it changes nothing and reports 0 rows.
struct Statement
{
    QString sql;
    std::vector<Value> params;

    bool isEmpty() const { return sql.isEmpty(); }
};

// A non-owning view of bound values, made from a braced list, a vector or a span. Only for
// passing parameters into a call: it must not outlive the call's full expression.
class Params
{
public:
    Params() = default;
    Params(std::initializer_list<Value> values)
        : m_values(values.begin(), values.size())
    {}
    Params(std::span<const Value> values)
        : m_values(values)
    {}
    Params(const std::vector<Value> &values)
        : m_values(values)
    {}

    std::span<const Value> values() const { return m_values; }
    size_t size() const { return m_values.size(); }

private:
    std::span<const Value> m_values;
};

} // namespace quelmo::sql
