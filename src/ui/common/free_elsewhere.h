#pragma once

// Letting go of many plain values (a page of records, a month of stays) away from the GUI thread:
// thousands of strings, dates and lists that no other thread holds, whose freeing the GUI thread
// need not wait for between two paints.

#include <functional>
#include <memory>
#include <utility>

namespace quelmo {

// Runs `job` on a thread of the process's pool; lets it go here when there is none.
void startElsewhere(std::function<void()> job);

// Frees `values` on a thread of the process's pool, or here when it has none.
template<class V>
void freeElsewhere(V values)
{
    if (values.empty())
        return;
    // The job alone holds them: a copy kept here would be the last one when the pool's thread ran
    // the job before this returns, and would free them here.
    auto held = std::make_shared<V>(std::move(values));
    startElsewhere([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace quelmo
