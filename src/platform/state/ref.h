#pragma once

#include "platform/state/element.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace quelmo::state {

namespace detail {
struct NotifierAccess;
}

// The handle through which a build or a notifier reaches the container. Every build receives
// one (`Ref &ref`); a notifier also has its own for its operations (NotifierBase::ref()).
//
// A build's handle belongs to that build: watch() makes the provider build again when the
// watched value changes, listen() and onDispose() last until the next rebuild or disposal.
// Once that build is superseded (a newer build started, or the provider was disposed) the handle
// still reads, sets and invalidates other providers, but watch() only reads, listen() does
// nothing and onDispose() runs its callback at once; so a coroutine build that resumes late
// does nothing harmful. A notifier's own handle is not tied to a build: watch() reads, listen()
// lasts until disposal. The handle is cheap to copy; calls after the container is gone throw
// StateError. UI thread only.
class Ref
{
public:
    Ref() = default;

    // The provider's current value; inside a build, also rebuild this one when it changes.
    // A synchronous provider whose build failed rethrows its error here.
    template<class P>
    typename P::Value watch(const P &provider) const;
    // The provider's current value, once.
    template<class P>
    typename P::Value read(const P &provider) const;
    // Calls onChange(previous, next) after each change of the provider's value, until this build
    // is replaced (inside a build) or this provider is disposed.
    template<class P, class F>
    void listen(const P &provider, F &&onChange) const;
    // Makes a provider, a family member or every member of a family build again: at once when
    // something watches it, else at its next read. A settable value goes back to its initial value.
    template<class P>
    void invalidate(const P &target) const;
    // The same for the provider this handle belongs to.
    void invalidateSelf() const;
    // Runs `callback` when this build's state is discarded: at the next rebuild or at disposal.
    void onDispose(std::function<void()> callback) const;
    // Sets a settable value (StateProvider); equal values notify nobody.
    template<class P>
    void set(const P &provider, typename P::Value value) const;
    // Sets a settable value to change(current value).
    template<class P, class F>
    void update(const P &provider, F &&change) const;
    // The notifier object of a notifier provider, for its operations. That of a provider kept for
    // the process is built first when needed; that of an auto-disposing one is not built for that:
    // it builds when something reads or watches it, so that an operation called on a list that
    // nothing shows reads no list.
    template<class P>
    auto notifier(const P &provider) const;
    // The data of an asynchronous provider: at once when it has settled, else when its running
    // build settles; throws its error. Inside a build it also watches the provider.
    template<class P>
    auto future(const P &provider) const;

    // Whether this handle's provider is alive and, for a build's handle, that build is in force.
    bool mounted() const;

private:
    friend class detail::Element;
    friend class Container;
    friend struct detail::NotifierAccess;

    Ref(std::weak_ptr<detail::ContainerCore> core, std::weak_ptr<detail::Element> self,
        std::uint64_t generation)
        : m_core(std::move(core))
        , m_self(std::move(self))
        , m_generation(generation)
    {}

    std::shared_ptr<detail::ContainerCore> lockCore() const;
    // Calls use(element) with the provider's element brought up to date, inside one batch.
    template<class P, class F>
    decltype(auto) withFresh(const P &provider, F &&use) const;
    // The element whose build in force this handle belongs to, else nullptr.
    std::shared_ptr<detail::Element> currentBuild() const;
    // The element this handle may attach listeners and callbacks to (its build in force, or the
    // notifier's element), else nullptr.
    std::shared_ptr<detail::Element> owner() const;

    std::weak_ptr<detail::ContainerCore> m_core;
    std::weak_ptr<detail::Element> m_self;
    std::uint64_t m_generation = 0; // 0: not tied to a build
};

} // namespace quelmo::state
