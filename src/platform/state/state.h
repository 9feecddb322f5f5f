#pragma once

// The reactive state container: include this header to declare providers and notifiers, to use
// them from builds, and to read, set and watch them from outside.
//
// Rebuilds and notifications are synchronous and glitch-free. A change (a set, an invalidation,
// data from a future or a stream) marks what depends on it, directly or not; when the call that
// made the change returns, every provider that something watches from outside (a listener, a
// watch handle, a waiter) has been brought up to date, each once per change and only after
// what it depends on, and then the listeners have heard (previous, next), in the order of the
// changes. Providers nobody watches from outside build again only when they are next read.
// Builds never run a listener: what changes during a build is told after it. A change that keeps triggering
// itself is cut off after a bounded number of steps (logged), not looped on. A value set or built equal to
// the previous one (when the type has operator==; AsyncValue compares its state and data) is no change.
//
// Everything is used from the thread that made the container (the UI thread); a debug build
// asserts it. Errors thrown by builds become the provider's state: the error of an AsyncValue, or
// for a synchronous provider an error that reading it rethrows. Errors thrown by listeners,
// watch callbacks and on-dispose callbacks go to the top-level guard (fire_and_forget.h).

#include "platform/async/stream.h"
#include "platform/state/async_value.h"
#include "platform/state/element.h"
#include "platform/state/elements.h"
#include "platform/state/notifier.h"
#include "platform/state/providers.h"
#include "platform/state/ref.h"
#include "platform/state/state_error.h"

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace quelmo::state {

template<class V>
class WatchHandle;

// The root that owns the state of every provider. The application has one for its whole run;
// tests make their own. Destroying it disposes every provider (their on-dispose callbacks run).
class Container
{
public:
    Container();
    ~Container();
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // The provider's current value, built first when needed.
    template<class P>
    typename P::Value read(const P &provider) const
    {
        return m_root.read(provider);
    }

    // Calls onChange(previous, next) after every change until the subscription ends; keeps an
    // auto-disposing provider alive meanwhile.
    template<class P, class F>
    [[nodiscard]] Subscription listen(const P &provider, F &&onChange) const
    {
        return m_root.withFresh(provider, [&](const auto &element) {
            return detail::subscribe(element, typename P::ElementType::Listener(std::forward<F>(onChange)));
        });
    }

    // A provider, a family member or a whole family builds again (see Ref::invalidate).
    template<class P>
    void invalidate(const P &target) const
    {
        m_root.invalidate(target);
    }

    template<class P>
    void set(const P &provider, typename P::Value value) const
    {
        m_root.set(provider, std::move(value));
    }

    template<class P, class F>
    void update(const P &provider, F &&change) const
    {
        m_root.update(provider, std::forward<F>(change));
    }

    // The notifier of a notifier provider, as a shared_ptr: hold it while its operation runs.
    // Getting that of an auto-disposing provider builds nothing (see Ref::notifier).
    template<class P>
    auto notifier(const P &provider) const
    {
        return m_root.notifier(provider);
    }

    // The data of an asynchronous provider, when it settles (see Ref::future).
    template<class P>
    auto future(const P &provider) const
    {
        return m_root.future(provider);
    }

    // "Watch this provider and refresh me": calls onChange(value) (or onChange()) after every
    // change, until the handle is destroyed, which happens with its owner (a widget). The handle
    // keeps an auto-disposing provider alive. Do not delete the owner from inside the callback
    // (use deleteLater()).
    template<class P, class F>
    WatchHandle<typename P::Value> *watch(const P &provider, QObject *owner, F &&onChange) const;

    // A handle not tied to any provider, for helpers shared by builds and outside callers.
    const Ref &ref() const { return m_root; }

private:
    std::shared_ptr<detail::ContainerCore> m_core;
    Ref m_root;
};

class WatchHandleBase : public QObject
{
public:
    ~WatchHandleBase() override;

protected:
    explicit WatchHandleBase(QObject *owner);

    Subscription m_subscription;

private:
    Q_DISABLE_COPY_MOVE(WatchHandleBase)
};

// Made by Container::watch(); a child of its owner.
template<class V>
class WatchHandle final : public WatchHandleBase
{
public:
    // The provider's current value (brought up to date first).
    V value() const
    {
        if (const auto element = m_element.lock())
            return element->read();
        throw StateError("the state container is gone");
    }

private:
    friend class Container;

    WatchHandle(QObject *owner, std::weak_ptr<detail::ValueElement<V>> element,
                std::function<void(const V &)> onChange)
        : WatchHandleBase(owner)
        , m_element(std::move(element))
        , m_onChange(std::move(onChange))
    {}

    std::weak_ptr<detail::ValueElement<V>> m_element;
    std::function<void(const V &)> m_onChange;
};

template<class P, class F>
WatchHandle<typename P::Value> *Container::watch(const P &provider, QObject *owner, F &&onChange) const
{
    using V = typename P::Value;
    std::function<void(const V &)> callback;
    if constexpr (std::is_invocable_v<F &, const V &>)
        callback = std::forward<F>(onChange);
    else
        callback = [change = std::forward<F>(onChange)](const V &) mutable { change(); };
    return m_root.withFresh(provider, [&](const auto &element) {
        auto *handle = new WatchHandle<V>(owner, element, std::move(callback));
        handle->m_subscription =
            detail::subscribe(element, [handle](const V &, const V &next) { handle->m_onChange(next); });
        return handle;
    });
}

template<class P, class F>
decltype(auto) Ref::withFresh(const P &provider, F &&use) const
{
    const auto core = lockCore();
    detail::Batch batch(*core);
    const auto element = provider.obtain(*core);
    element->ensureFresh();
    return std::forward<F>(use)(element);
}

template<class P>
typename P::Value Ref::watch(const P &provider) const
{
    return withFresh(provider, [this](const auto &element) {
        if (const auto self = currentBuild())
            self->addDependency(*element);
        return element->current();
    });
}

template<class P>
typename P::Value Ref::read(const P &provider) const
{
    return withFresh(provider, [](const auto &element) { return element->current(); });
}

template<class P, class F>
void Ref::listen(const P &provider, F &&onChange) const
{
    const auto self = owner();
    if (!self)
        return;
    withFresh(provider, [&](const auto &element) {
        self->keepSubscription(
            detail::subscribe(element, typename P::ElementType::Listener(std::forward<F>(onChange))),
            m_generation != 0);
    });
}

template<class P>
void Ref::invalidate(const P &target) const
{
    const auto core = lockCore();
    detail::Batch batch(*core);
    target.invalidateIn(*core);
}

template<class P>
void Ref::set(const P &provider, typename P::Value value) const
{
    static_assert(P::settable, "only a StateProvider is set from outside; a notifier sets its own state");
    withFresh(provider, [&](const auto &element) { element->set(std::move(value)); });
}

template<class P, class F>
void Ref::update(const P &provider, F &&change) const
{
    static_assert(P::settable, "only a StateProvider is set from outside; a notifier sets its own state");
    withFresh(provider,
              [&](const auto &element) { element->set(std::forward<F>(change)(element->current())); });
}

template<class P>
auto Ref::notifier(const P &provider) const
{
    using N = typename P::KindType::NotifierType;
    const auto core = lockCore();
    detail::Batch batch(*core);
    const auto element = provider.obtain(*core);
    // A notifier kept for the process lives by its build (its timers, its listeners); an
    // auto-disposing one that nothing watches would be dropped a turn later, its state unread.
    if (!element->autoDisposes())
        element->ensureFresh();
    return std::static_pointer_cast<N>(element->notifier());
}

template<class P>
auto Ref::future(const P &provider) const
{
    return withFresh(provider, [this](const auto &element) {
        if (const auto self = currentBuild())
            self->addDependency(*element);
        return element->nextData();
    });
}

} // namespace quelmo::state
