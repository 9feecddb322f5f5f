#pragma once

#include "platform/state/state_error.h"

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace quelmo::state {

// The value of an asynchronous provider: loading, data or error. A reload keeps the data (and
// the error) of the previous outcome, so a screen can keep showing old rows while a new query
// runs; an error keeps the previous data too. New data clears the error.
template<class T>
class AsyncValue
{
public:
    using ValueType = T;

    // Loading, with nothing before it.
    AsyncValue() = default;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value)
    {
        AsyncValue result;
        result.m_value.emplace(std::move(value));
        result.m_loading = false;
        return result;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue result;
        result.m_error = std::move(error);
        result.m_loading = false;
        return result;
    }

    // This value, loading again: data and error stay for whoever wants to show them meanwhile.
    AsyncValue reloading() const
    {
        AsyncValue result = *this;
        result.m_loading = true;
        return result;
    }
    // This value, failed: the previous data stays available through valueOrNull().
    AsyncValue failed(std::exception_ptr error) const
    {
        AsyncValue result = *this;
        result.m_error = std::move(error);
        result.m_loading = false;
        return result;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return bool(m_error); }
    std::exception_ptr error() const { return m_error; }

    // The data, also while reloading. Throws the error when the last outcome failed (and no
    // reload runs), and StateError while the first load runs.
    const T &value() const
    {
        if (m_error && !m_loading)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw StateError("the asynchronous value has no data yet");
        return *m_value;
    }
    // The data, or the previous data after an error or during a reload; nullptr when none.
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    // The data as value() gives it, without throwing: nullptr after a failure (the data before
    // it does not count) and while the first load runs.
    const T *dataOrNull() const { return m_error && !m_loading ? nullptr : valueOrNull(); }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    // Calls one of the three with the same choice as value(): error(std::exception_ptr) after a
    // failure, data(const T &) when there is data (also while reloading), loading() otherwise.
    template<class OnData, class OnError, class OnLoading>
    decltype(auto) when(OnData &&onData, OnError &&onError, OnLoading &&onLoading) const
    {
        if (m_error && !m_loading)
            return std::forward<OnError>(onError)(m_error);
        if (m_value)
            return std::forward<OnData>(onData)(*m_value);
        return std::forward<OnLoading>(onLoading)();
    }

    bool operator==(const AsyncValue &other) const requires std::equality_comparable<T>
    {
        return m_loading == other.m_loading && m_error == other.m_error && m_value == other.m_value;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading = true;
};

} // namespace quelmo::state
