#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <stdexcept>
#include <utility>

namespace quelmo {

// Thrown by guardedBy() when the owner of a coroutine died while it waited. It unwinds the
// coroutine (and whoever awaits it) to the top-level guard, which discards it.
class OwnerGone : public std::runtime_error
{
public:
    OwnerGone()
        : std::runtime_error("the object that started this work was destroyed while it waited")
    {}
};

// Awaits `task` on behalf of `owner`: when `owner` is destroyed before the task ends, the
// result is dropped and OwnerGone is thrown instead, so the code after the co_await (which
// would touch the dead owner) never runs:
//     const auto result = co_await guardedBy(this, router.push(u"/reservation_form"_s));
// Start such coroutines through fireAndForget(), which swallows OwnerGone with every other error.
template<class T>
QCoro::Task<T> guardedBy(QObject *owner, QCoro::Task<T> task)
{
    const QPointer<QObject> alive(owner);
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (!alive)
            throw OwnerGone();
    } else {
        T result = co_await std::move(task);
        if (!alive)
            throw OwnerGone();
        co_return result;
    }
}

} // namespace quelmo
