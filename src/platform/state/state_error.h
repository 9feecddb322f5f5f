#pragma once

#include <stdexcept>

namespace quelmo::state {

// A misuse of the state container: reading a value that does not exist yet, a provider that
// watches itself through its dependencies, a call after the container was destroyed.
class StateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

} // namespace quelmo::state
