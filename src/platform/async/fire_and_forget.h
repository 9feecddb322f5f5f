#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace quelmo {

// Starts a task that nobody awaits (timer ticks, listeners, triggers). This is the top-level
// guard: whatever the task throws ends here and is discarded, so no exception ever reaches Qt's
// event loop. The task runs on as long as it needs; dropping the returned nothing does not stop it.
void fireAndForget(QCoro::Task<void> task);

template<class T>
void fireAndForget(QCoro::Task<T> task)
{
    fireAndForget([](QCoro::Task<T> inner) -> QCoro::Task<void> { co_await std::move(inner); }(std::move(task)));
}

// Runs a plain callback under the same guard: an exception it throws is discarded.
void guarded(const std::function<void()> &callback) noexcept;

// Hands an error to the guard from code that catches by itself (for example a loop calling many
// callbacks that must not stop at the first failure): it is discarded like the others.
void discardError(std::exception_ptr error) noexcept;

// Receives every error the guard discards (tests and diagnostics); nullptr restores the default,
// which ignores them.
using DiscardedErrorSink = std::function<void(std::exception_ptr)>;
void setDiscardedErrorSink(DiscardedErrorSink sink);

} // namespace quelmo
