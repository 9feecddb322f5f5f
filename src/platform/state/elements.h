#pragma once

#include "platform/async/completer.h"
#include "platform/async/stream.h"
#include "platform/state/async_value.h"
#include "platform/state/element.h"
#include "platform/state/ref.h"
#include "platform/state/state_error.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The typed elements behind each kind of provider. Internal to the state container.

namespace quelmo::state::detail {

// Equal values are not a change; a type without operator== always changes.
template<class V>
bool sameValue(const V &a, const V &b)
{
    if constexpr (std::equality_comparable<V>)
        return a == b;
    else
        return false;
}

// An element holding a value of type V (T for synchronous kinds, AsyncValue<T> for asynchronous
// ones) with its listeners. Listeners hear (previous, next) once per change, from the container's
// flush, never from inside a build. A synchronous build that throws keeps the last good value for
// listeners and makes reads rethrow; listeners hear nothing of the error itself.
template<class V>
class ValueElement : public Element
{
public:
    using Listener = std::function<void(const V &, const V &)>;
    using Element::Element;

    // The value, brought up to date first (unless disposed, which keeps the last one).
    V read()
    {
        if (!isDisposed()) {
            Batch batch(core());
            ensureFresh();
        }
        return current();
    }

    // The stored outcome as it stands; rethrows a synchronous build's error.
    V current() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw StateError("the provider has no value");
        return *m_value;
    }

    std::uint64_t addListener(Listener listener)
    {
        const std::uint64_t id = ++m_nextListenerId;
        (m_isDelivering ? m_addedListeners : m_listeners).push_back(Entry{id, std::move(listener)});
        addObserver();
        return id;
    }

    void removeListener(std::uint64_t id)
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->id == id) {
                // A listener may cancel itself while it runs: leave a tombstone until delivery ends.
                if (m_isDelivering)
                    it->id = 0;
                else
                    m_listeners.erase(it);
                removeObserver();
                return;
            }
        }
        for (auto it = m_addedListeners.begin(); it != m_addedListeners.end(); ++it) {
            if (it->id == id) {
                m_addedListeners.erase(it);
                removeObserver();
                return;
            }
        }
    }

protected:
    bool hasStoredValue() const { return m_value.has_value(); }
    const V &storedValue() const { return *m_value; }

    void setValue(V next)
    {
        if (isBuilding()) {
            // Told once, when the build ends.
            m_value = std::move(next);
            m_error = nullptr;
            return;
        }
        if (!m_value && !m_error) {
            m_value = std::move(next);
            return;
        }
        if (m_value && !m_error && sameValue(*m_value, next))
            return;
        std::optional<V> previous = std::exchange(m_value, std::optional<V>(std::move(next)));
        m_error = nullptr;
        markDependentsDirty();
        if (previous)
            tell(std::move(*previous));
    }

    void setError(std::exception_ptr error)
    {
        const bool changed = error != m_error;
        m_error = std::move(error);
        if (changed && !isBuilding())
            markDependentsDirty();
    }

    void beginValueBuild() override
    {
        m_hadOutcomeBefore = m_value || m_error;
        m_valueBefore = m_value;
        m_errorBefore = m_error;
    }

    void endValueBuild() override
    {
        if (m_hadOutcomeBefore) {
            bool changed;
            if (m_error || m_errorBefore)
                changed = m_error != m_errorBefore;
            else
                changed = !(m_valueBefore && m_value && sameValue(*m_valueBefore, *m_value));
            if (changed) {
                markDependentsDirty();
                if (!m_error && m_valueBefore && m_value)
                    tell(std::move(*m_valueBefore));
            }
        }
        m_valueBefore.reset();
        m_errorBefore = nullptr;
        m_hadOutcomeBefore = false;
    }

    void deliverNotifications() override
    {
        m_delivering.swap(m_pending);
        m_isDelivering = true;
        for (const auto &[previous, next] : m_delivering) {
            // Listeners added meanwhile wait in m_addedListeners; removed ones become tombstones,
            // so this vector does not change shape while it is walked.
            for (const Entry &entry : m_listeners) {
                if (entry.id != 0)
                    callGuarded([&] { entry.listener(previous, next); });
            }
        }
        m_isDelivering = false;
        m_delivering.clear();
        std::erase_if(m_listeners, [](const Entry &entry) { return entry.id == 0; });
        for (Entry &entry : m_addedListeners)
            m_listeners.push_back(std::move(entry));
        m_addedListeners.clear();
    }

    void discardNotifications() override { m_pending.clear(); }

private:
    struct Entry
    {
        std::uint64_t id;
        Listener listener;
    };

    void tell(V previous)
    {
        if (m_listeners.empty() && m_addedListeners.empty())
            return;
        m_pending.emplace_back(std::move(previous), *m_value);
        queueNotification();
    }

    std::optional<V> m_value;
    std::exception_ptr m_error;
    std::optional<V> m_valueBefore;
    std::exception_ptr m_errorBefore;
    std::vector<Entry> m_listeners;
    std::vector<Entry> m_addedListeners;
    std::vector<std::pair<V, V>> m_pending;
    std::vector<std::pair<V, V>> m_delivering;
    std::uint64_t m_nextListenerId = 0;
    bool m_hadOutcomeBefore = false;
    bool m_isDelivering = false;
};

// A computed value, a settable value or a synchronous notifier: the build gives T.
template<class T>
class SyncElement final : public ValueElement<T>
{
public:
    using Build = std::function<T(Ref &)>;

    SyncElement(ContainerCore &core, Lifetime lifetime, Build build)
        : ValueElement<T>(core, lifetime)
        , m_build(std::move(build))
    {}

    // Sets the value from outside a build. A rebuild that was due (its initial value depends on
    // something that changed) happens first, so it cannot overwrite this value later.
    void set(T value)
    {
        if (this->isDisposed())
            return;
        Batch batch(this->core());
        if (!this->isBuilding())
            this->ensureFresh();
        this->setValue(std::move(value));
    }

private:
    void runBuild(Ref ref) override
    {
        try {
            this->setValue(m_build(ref));
        } catch (...) {
            this->setError(std::current_exception());
        }
    }

    void releaseResources() override { m_build = nullptr; }

    Build m_build;
};

// What the future and stream kinds share: an AsyncValue<T> and the callers waiting for data.
template<class T>
class AsyncElement : public ValueElement<AsyncValue<T>>
{
public:
    using ValueElement<AsyncValue<T>>::ValueElement;

    // Sets the value from a notifier operation.
    void set(AsyncValue<T> value)
    {
        if (this->isDisposed())
            return;
        Batch batch(this->core());
        if (!this->isBuilding())
            this->ensureFresh();
        store(std::move(value));
    }

    // The data once the value settles (at once when it has); the waiter keeps the provider alive.
    QCoro::Task<T> nextData()
    {
        if (this->isDisposed() || !this->hasStoredValue() || !this->storedValue().isLoading())
            return settled();
        if (!m_waiters)
            m_waiters.emplace();
        ++m_waiterCount;
        this->addObserver();
        return m_waiters->task();
    }

protected:
    void store(AsyncValue<T> value)
    {
        this->setValue(std::move(value));
        resolveWaiters();
    }
    void startLoading() { store(this->hasStoredValue() ? this->storedValue().reloading() : AsyncValue<T>()); }
    void settleData(T value) { store(AsyncValue<T>::data(std::move(value))); }
    void settleError(std::exception_ptr error)
    {
        store(this->hasStoredValue() ? this->storedValue().failed(error) : AsyncValue<T>::error(error));
    }

    void releaseResources() override
    {
        if (auto waiters = std::exchange(m_waiters, std::nullopt)) {
            m_waiterCount = 0;
            waiters->fail(
                std::make_exception_ptr(StateError("the provider was disposed before its data came")));
        }
    }

private:
    void resolveWaiters()
    {
        if (!m_waiters || this->storedValue().isLoading())
            return;
        Completer<T> waiters = std::move(*m_waiters);
        m_waiters.reset();
        settle(waiters);
        for (std::size_t count = std::exchange(m_waiterCount, 0); count > 0; --count)
            this->removeObserver();
    }

    QCoro::Task<T> settled() const
    {
        Completer<T> outcome;
        settle(outcome);
        return outcome.task();
    }

    void settle(Completer<T> &outcome) const
    {
        if (!this->hasStoredValue())
            outcome.fail(std::make_exception_ptr(StateError("the provider has no value")));
        else if (const AsyncValue<T> &value = this->storedValue(); value.hasError() && !value.isLoading())
            outcome.fail(value.error());
        else if (const T *data = value.valueOrNull())
            outcome.complete(*data);
        else
            outcome.fail(
                std::make_exception_ptr(StateError("the provider was disposed before its data came")));
    }

    std::optional<Completer<T>> m_waiters;
    std::size_t m_waiterCount = 0;
};

// A future value or an asynchronous notifier: the build is a coroutine giving T.
template<class T>
class FutureElement final : public AsyncElement<T>
{
public:
    using Build = std::function<QCoro::Task<T>(Ref &)>;

    FutureElement(ContainerCore &core, Lifetime lifetime, Build build)
        : AsyncElement<T>(core, lifetime)
        , m_build(std::make_shared<const Build>(std::move(build)))
    {}

private:
    void runBuild(Ref ref) override
    {
        this->startLoading();
        drive(this->weak_from_this(), this->generation(), std::move(ref), m_build);
    }

    void releaseResources() override
    {
        AsyncElement<T>::releaseResources();
        m_build.reset();
    }

    // Runs one build to its end. The frame holds the build's handle and the build function (with
    // what it captured: a family's parameter, a notifier), so the coroutine may keep references to
    // them across its suspensions. A result that comes after a newer build started, or after
    // disposal, is dropped.
    static QCoro::Task<void> drive(std::weak_ptr<Element> weak, std::uint64_t generation, Ref ref,
                                   std::shared_ptr<const Build> build)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await (*build)(ref));
        } catch (...) {
            error = std::current_exception();
        }
        const std::shared_ptr<Element> locked = weak.lock();
        if (!locked || !locked->isCurrentBuild(generation))
            co_return;
        auto &self = static_cast<FutureElement &>(*locked);
        Batch batch(self.core());
        if (result)
            self.settleData(std::move(*result));
        else
            self.settleError(error);
    }

    std::shared_ptr<const Build> m_build;
};

// A stream value or a stream notifier: the build gives a Stream<T>, listened to until the next
// rebuild or disposal.
template<class T>
class StreamElement final : public AsyncElement<T>
{
public:
    using Build = std::function<Stream<T>(Ref &)>;

    StreamElement(ContainerCore &core, Lifetime lifetime, Build build)
        : AsyncElement<T>(core, lifetime)
        , m_build(std::move(build))
    {}

private:
    void runBuild(Ref ref) override
    {
        Subscription previous = std::move(m_subscription);
        // A stream's source lives only as long as some Stream object holds it (a watched query
        // stops when its last Stream goes, whatever subscriptions remain): hold it until the next
        // build or disposal.
        const Stream<T> previousStream = std::exchange(m_stream, Stream<T>());
        this->startLoading();
        try {
            m_stream = m_build(ref);
            const std::weak_ptr<Element> weak = this->weak_from_this();
            const std::uint64_t generation = this->generation();
            m_subscription = m_stream.listen(
                [weak, generation](const T &value) {
                    if (const auto self = inForce(weak, generation)) {
                        Batch batch(self->core());
                        self->settleData(value);
                    }
                },
                [weak, generation](std::exception_ptr error) {
                    if (const auto self = inForce(weak, generation)) {
                        Batch batch(self->core());
                        self->settleError(std::move(error));
                    }
                });
        } catch (...) {
            this->settleError(std::current_exception());
        }
        // Ended after the new listen, so a source shared by both (the same watched query) keeps
        // running instead of stopping and starting again.
        previous.cancel();
    }

    static std::shared_ptr<StreamElement> inForce(const std::weak_ptr<Element> &weak,
                                                  std::uint64_t generation)
    {
        std::shared_ptr<Element> locked = weak.lock();
        if (!locked || !locked->isCurrentBuild(generation))
            return nullptr;
        return std::static_pointer_cast<StreamElement>(std::move(locked));
    }

    void releaseResources() override
    {
        m_subscription.cancel();
        m_stream = Stream<T>();
        m_build = nullptr;
        AsyncElement<T>::releaseResources();
    }

    Build m_build;
    Stream<T> m_stream;
    Subscription m_subscription;
};

// Adds a listener to an element and returns the subscription that removes it.
template<class E, class F>
Subscription subscribe(const std::shared_ptr<E> &element, F &&listener)
{
    const std::uint64_t id = element->addListener(std::forward<F>(listener));
    return Subscription([weak = std::weak_ptr<E>(element), id] {
        if (const auto locked = weak.lock())
            locked->removeListener(id);
    });
}

} // namespace quelmo::state::detail
