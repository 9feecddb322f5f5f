#pragma once

#include <cstddef>

namespace quelmo {

// std::hash for the models and filters that define qHash (found by argument-dependent lookup), so
// they key std::unordered_map as well as QHash and the state container's families:
//     template<> struct std::hash<quelmo::RoomFilter> : quelmo::HashByQHash<quelmo::RoomFilter> {};
template<class T>
struct HashByQHash
{
    size_t operator()(const T &value) const noexcept { return qHash(value); }
};

} // namespace quelmo
