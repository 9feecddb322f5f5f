#pragma once

#include <functional>
#include <memory>

namespace quelmo {

// Runs `job` on a thread of the process's pool; lets it go here, unrun, when there is none.
void startElsewhere(std::function<void()> job);

// Lets `value` go on a thread of the process's pool (here when it has none): plain values no other
// thread changes, such as a page of records or what a paint of rows held, whose freeing the GUI
// thread need not wait for between two paints.
template<class V>
void freeElsewhere(V value)
{
    // The job alone holds it: a copy kept here would be the last one when the pool's thread ran
    // the job before this returns, and would free it here.
    auto held = std::make_shared<V>(std::move(value));
    startElsewhere([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace quelmo
