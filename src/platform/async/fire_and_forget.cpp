#include "platform/async/fire_and_forget.h"

namespace quelmo {
namespace {

DiscardedErrorSink &sink()
{
    static DiscardedErrorSink s_sink;
    return s_sink;
}

void discard(std::exception_ptr error) noexcept
{
    if (auto &report = sink()) {
        try {
            report(error);
        } catch (...) {
        }
    }
}

QCoro::Task<void> guard(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        discard(std::current_exception());
    }
}

} // namespace

void fireAndForget(QCoro::Task<void> task)
{
    // QCoro tasks start eagerly and free themselves when they finish after their Task object is
    // gone, so the guard may be dropped here.
    guard(std::move(task));
}

void guarded(const std::function<void()> &callback) noexcept
{
    try {
        callback();
    } catch (...) {
        discard(std::current_exception());
    }
}

void discardError(std::exception_ptr error) noexcept
{
    discard(std::move(error));
}

void setDiscardedErrorSink(DiscardedErrorSink sink_)
{
    sink() = std::move(sink_);
}

} // namespace quelmo
