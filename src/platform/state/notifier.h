#pragma once

#include "platform/async/stream.h"
#include "platform/state/async_value.h"
#include "platform/state/elements.h"
#include "platform/state/providers.h"
#include "platform/state/ref.h"
#include "platform/state/state_error.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

// Notifiers: classes that hold a provider's state and the operations that change it.
//
//     class SelectedAmenitiesNotifier final : public state::Notifier<QStringList>
//     {
//     public:
//         QStringList build(state::Ref &) override { return {}; }
//         void toggle(const std::optional<QString> &id);   // calls state() and setState()
//     };
//     inline const auto selectedAmenitiesProvider =
//         state::NotifierProvider<SelectedAmenitiesNotifier>(state::AutoDispose);
//
//     container.notifier(selectedAmenitiesProvider)->toggle(id);
//
// A family's notifier takes the parameter in its constructor:
//     class ReservationNotifier final : public state::StreamNotifier<QList<ReservationModel>>
//     {
//     public:
//         explicit ReservationNotifier(std::optional<ReservationFilter> filter);
//         Stream<QList<ReservationModel>> build(state::Ref &ref) override;
//         QCoro::Task<ReservationModel> insertReservation(ReservationModel reservation, ...);
//     };
//     inline const auto reservationsProvider = state::NotifierProviderFamily<
//         ReservationNotifier, std::optional<ReservationFilter>>(state::AutoDispose);
//
// One notifier object exists per provider (or family member) in a container, made when the
// provider is first used; build() runs on that same object at every rebuild, so reset in build()
// whatever must start afresh. The object is shared: the container hands out shared_ptr and drops
// its own when the provider is disposed. An operation keeps working after that (reading, setting
// and invalidating other providers through ref()); its own setState() is then ignored.
// Whoever calls an asynchronous operation keeps the notifier alive while it runs:
// `co_await container.notifier(p)->op()` does so (the pointer lives until the co_await ends); an
// operation the notifier starts itself (a timer tick) holds keepAlive() across its awaits.

namespace quelmo::state {
namespace detail {
struct NotifierAccess;
}

class NotifierBase
{
public:
    virtual ~NotifierBase() = default;
    NotifierBase(const NotifierBase &) = delete;
    NotifierBase &operator=(const NotifierBase &) = delete;

protected:
    NotifierBase() = default;

    // The handle for operations (not tied to a build: watch() only reads here).
    const Ref &ref() const { return m_ref; }
    // Whether the provider is still alive in its container.
    bool mounted() const { return m_ref.mounted(); }
    // An owning pointer to this notifier, to hold across the awaits of work it starts itself.
    std::shared_ptr<NotifierBase> keepAlive() const { return m_self.lock(); }

private:
    friend struct detail::NotifierAccess;
    Ref m_ref;
    std::weak_ptr<NotifierBase> m_self;
};

namespace detail {

// The shape shared by the three notifier kinds: V is the exposed value, E its element and R
// what build() gives.
template<class V, class E, class R>
class NotifierOf : public NotifierBase
{
public:
    using Value = V;
    using ElementType = E;

    // Gives the state, at first use and after each change of what it watches or invalidation.
    virtual R build(Ref &ref) = 0;

protected:
    // The current state (brought up to date first).
    V state() const
    {
        if (!m_element)
            throw StateError("a notifier is used through its container only");
        return m_element->read();
    }
    // Replaces the state; equal values notify nobody. Ignored once the provider was disposed.
    void setState(V value)
    {
        if (m_element)
            m_element->set(std::move(value));
    }

private:
    friend struct NotifierAccess;
    std::shared_ptr<E> m_element;
};

struct NotifierAccess
{
    template<class N>
    static std::shared_ptr<typename N::ElementType> attach(ContainerCore &core, Lifetime lifetime,
                                                           std::shared_ptr<N> notifier)
    {
        using E = typename N::ElementType;
        // The build holds the notifier (so a running coroutine build keeps it alive) and the
        // notifier holds its element; disposal ends both links.
        auto element = std::make_shared<E>(
            core, lifetime, typename E::Build([notifier](Ref &ref) { return notifier->build(ref); }));
        notifier->m_element = element;
        NotifierBase &base = *notifier;
        base.m_ref = Ref(core.weak_from_this(), element, 0);
        base.m_self = notifier;
        element->holdNotifier(notifier);
        return element;
    }
};

template<class N>
struct NotifierKind
{
    using NotifierType = N;
    using Value = typename N::Value;
    using ElementType = typename N::ElementType;
    static constexpr bool settable = false;
    struct Recipe
    {};
    template<class P>
    using FamilyRecipe = Recipe;

    static std::shared_ptr<ElementType> create(ContainerCore &core, Lifetime lifetime, const Recipe &)
    {
        return NotifierAccess::attach(core, lifetime, std::make_shared<N>());
    }

    template<class P>
    static std::shared_ptr<ElementType> create(ContainerCore &core, Lifetime lifetime, const Recipe &,
                                               const P &param)
    {
        return NotifierAccess::attach(core, lifetime, std::make_shared<N>(param));
    }
};

} // namespace detail

// A notifier whose build gives the state at once.
template<class T>
class Notifier : public detail::NotifierOf<T, detail::SyncElement<T>, T>
{};

// A notifier whose build is a coroutine; watchers see AsyncValue<T>.
template<class T>
class AsyncNotifier : public detail::NotifierOf<AsyncValue<T>, detail::FutureElement<T>, QCoro::Task<T>>
{};

// A notifier whose build gives a stream; watchers see AsyncValue<T>.
template<class T>
class StreamNotifier : public detail::NotifierOf<AsyncValue<T>, detail::StreamElement<T>, Stream<T>>
{};

// The provider of a notifier N (derived from Notifier, AsyncNotifier or StreamNotifier, made
// with its default constructor).
template<class N>
class NotifierProvider final : public detail::SingleProvider<detail::NotifierKind<N>>
{
public:
    explicit NotifierProvider(Lifetime lifetime = KeepAlive)
        : detail::SingleProvider<detail::NotifierKind<N>>({}, lifetime)
    {}
};

// A family of notifiers N, each made with N(param).
template<class N, class P>
class NotifierProviderFamily final : public detail::FamilyProvider<detail::NotifierKind<N>, P>
{
public:
    explicit NotifierProviderFamily(Lifetime lifetime = KeepAlive)
        : detail::FamilyProvider<detail::NotifierKind<N>, P>({}, lifetime)
    {}
};

} // namespace quelmo::state
