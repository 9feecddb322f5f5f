#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace quelmo {

// The keep-marker of the models' copyWith: an argument left at `undefined` keeps the current value,
// any other argument replaces it. For a field that may be absent the argument type is
// Arg<std::optional<T>>, so that passing std::nullopt clears the field while leaving the argument
// out keeps it:
//
//     struct RoomCopy { Arg<QString> number{}; Arg<std::optional<QString>> note{}; };
//     RoomModel copyWith(const RoomCopy &args = {}) const
//     {
//         return {.number = resolve(args.number, number), .note = resolve(args.note, note)};
//     }
//     room.copyWith({.note = std::nullopt});          // note cleared, number kept
//
// (Give every member of such an argument struct a "{}" initialiser: g++ 12 warns about members a
// designated initialiser leaves out unless they have one, and the build treats warnings as errors.)
struct Undefined
{
    friend constexpr bool operator==(Undefined, Undefined) { return true; }
};
inline constexpr Undefined undefined{};

// A copyWith argument: either "keep" (the default, or `undefined`) or a new value of the field's
// type. The value is checked against the field's type when the call is compiled.
template<class T>
class Arg
{
public:
    constexpr Arg() = default;
    constexpr Arg(Undefined) {}
    template<class U>
    requires(std::constructible_from<T, U &&> && !std::same_as<std::remove_cvref_t<U>, Undefined> &&
             !std::same_as<std::remove_cvref_t<U>, Arg>) constexpr Arg(U &&value)
        : m_value(std::in_place, std::forward<U>(value))
    {}

    constexpr bool isUndefined() const { return !m_value.has_value(); }
    // Only when !isUndefined().
    constexpr const T &value() const { return *m_value; }

private:
    // In place, so that for T = std::optional<X> a std::nullopt argument is a value (clear the
    // field), not the keep-marker.
    std::optional<T> m_value;
};

// The current value for the keep-marker, else the argument's value.
template<class T>
T resolve(const Arg<T> &argument, const T &current)
{
    return argument.isUndefined() ? current : argument.value();
}

} // namespace quelmo
