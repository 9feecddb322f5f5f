#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace quelmo {

// A result that arrives later, handed out as tasks. Every task() completes with the outcome of
// the first complete() or fail() (at once when that already happened); later outcomes are
// ignored. Waiting coroutines resume on a later turn of the event loop, never inside complete(),
// so whoever completes is not re-entered by the code that waited. Copies share one outcome.
// UI thread only. A waiter whose outcome never comes stays suspended: complete or fail every
// completer that was handed out.
template<class T>
class Completer
{
public:
    Completer()
        : m_state(std::make_shared<State>())
    {}

    bool isCompleted() const { return m_state->outcome.has_value(); }
    // The outcome is built in its place, not moved in from a temporary variant: g++ 12 warns
    // (maybe-uninitialized, a false positive) on that move for some T, which -Werror refuses.
    void complete(T value) { settle(std::in_place_index<0>, std::move(value)); }
    void fail(std::exception_ptr error) { settle(std::in_place_index<1>, std::move(error)); }
    QCoro::Task<T> task() const { return wait(m_state); }

private:
    using Outcome = std::variant<T, std::exception_ptr>;
    struct State
    {
        std::optional<Outcome> outcome;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const
        {
            if (state->outcome->index() == 1)
                std::rethrow_exception(std::get<1>(*state->outcome));
            return std::get<0>(*state->outcome);
        }
    };

    static QCoro::Task<T> wait(std::shared_ptr<State> state)
    {
        // A named awaiter: QCoro's await_transform hands a temporary one on by reference, and
        // g++ 12 then destroys it before resuming, which corrupts the shared state.
        Awaiter awaiter{std::move(state)};
        co_return co_await awaiter;
    }

    template<std::size_t Index, class V>
    void settle(std::in_place_index_t<Index> index, V &&value)
    {
        if (m_state->outcome)
            return;
        m_state->outcome.emplace(index, std::forward<V>(value));
        for (std::coroutine_handle<> waiter : std::exchange(m_state->waiters, {})) {
            // A suspended QCoro coroutine is only freed once it has finished, so the handle is
            // still valid when the queued call runs.
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            else
                waiter.resume();
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace quelmo
