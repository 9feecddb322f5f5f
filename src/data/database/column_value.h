#pragma once

#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quelmo {

template<class T>
class ColumnValue;

// Present null, for the slots of nullable columns: Value(std::nullopt).
struct PresentNull
{};

template<class T>
struct IsOptional : std::false_type
{};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type
{};

// The content of one slot of a partial row: absent, or present with a value of the column's type.
// The slot of a nullable column is a ColumnValue<std::optional<T>>, whose present value may be
// null. Two slots are equal when both are absent or both are present with equal values.
//
//     RoomsCompanion{.number = Value(QStringLiteral("101")), .price = Value(15000.0)}
//     ClientsCompanion{.email = absentIfNull(model.email)}   // present when the field is set
//     GroupsCompanion{.logo = Value(std::nullopt)}           // present null: writes NULL
template<class T>
class ColumnValue
{
public:
    using ValueType = T;

    // Absent.
    ColumnValue() = default;
    // A present value of a convertible type (Value(2) for an integer slot, Value(text) for the slot
    // of a nullable text column).
    template<class U>
    requires(!std::same_as<U, T> && std::constructible_from<T, const U &>)
        ColumnValue(const ColumnValue<U> &other)
    {
        if (other.present())
            m_value.emplace(other.value());
    }
    ColumnValue(PresentNull) requires IsOptional<T>::value { m_value.emplace(std::nullopt); }

    static ColumnValue absent() { return {}; }
    static ColumnValue of(T value)
    {
        ColumnValue slot;
        slot.m_value.emplace(std::move(value));
        return slot;
    }

    bool present() const { return m_value.has_value(); }
    // The present value; std::logic_error when absent.
    const T &value() const
    {
        if (!m_value)
            throw std::logic_error("the slot is absent");
        return *m_value;
    }

    friend bool operator==(const ColumnValue &a, const ColumnValue &b) { return a.m_value == b.m_value; }

private:
    std::optional<T> m_value;
};

// A present slot.
template<class T>
ColumnValue<std::decay_t<T>> Value(T &&value)
{
    return ColumnValue<std::decay_t<T>>::of(std::forward<T>(value));
}
inline PresentNull Value(std::nullopt_t)
{
    return {};
}

// Present with the value when it is set, absent when it is not: how a model's field fills a slot,
// so that a null never clears a stored column and lets an inserted one take its default.
template<class T>
ColumnValue<T> absentIfNull(const std::optional<T> &value)
{
    return value ? ColumnValue<T>::of(*value) : ColumnValue<T>();
}

} // namespace quelmo
