#pragma once

#include "platform/async/stream.h"
#include "platform/state/async_value.h"
#include "platform/state/element.h"
#include "platform/state/elements.h"
#include "platform/state/ref.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Provider declarations. A provider is a global constant that says how to build a value; the
// value itself lives in a Container. A provider is identified by its address, a family member
// by its family's address and its parameter (compared with == and hashed with std::hash or
// qHash). Declare them once, in a header, as `inline const auto`:
//
//     inline const auto hotelIdProvider = state::StateProvider<std::optional<QString>>(std::nullopt);
//     inline const auto isSavingRoomProvider = state::StateProvider<bool>(false, state::AutoDispose);
//     inline const auto roomsProvider = state::StreamProviderFamily<QList<RoomModel>, RoomFilter>(
//         [](state::Ref &ref, const RoomFilter &filter) { ... return RoomDao::watchByHotelId(...); },
//         state::AutoDispose);
//
// Every build takes `Ref &ref`. A coroutine build (FutureProvider) may keep using `ref` and its
// parameter after each co_await: both live until the build ends.

namespace quelmo::state {
namespace detail {

// What a provider builds (R, from a Ref and for a family a parameter), the value it exposes (V)
// and the element that holds it (E).
template<class V, class E, class R, bool Settable>
struct BuildKind
{
    using Value = V;
    using ElementType = E;
    static constexpr bool settable = Settable;
    using Recipe = std::function<R(Ref &)>;
    template<class P>
    using FamilyRecipe = std::function<R(Ref &, const P &)>;

    static std::shared_ptr<E> create(ContainerCore &core, Lifetime lifetime, const Recipe &recipe)
    {
        return std::make_shared<E>(core, lifetime, recipe);
    }

    template<class P>
    static std::shared_ptr<E> create(ContainerCore &core, Lifetime lifetime, const FamilyRecipe<P> &recipe,
                                     const P &param)
    {
        // The recipe belongs to the family, a global constant; the parameter is copied into the build.
        return std::make_shared<E>(core, lifetime, typename E::Build([recipe = &recipe, param](Ref &ref) {
                                       return (*recipe)(ref, param);
                                   }));
    }
};

template<class T>
using ComputedKind = BuildKind<T, SyncElement<T>, T, false>;
template<class T>
using StateKind = BuildKind<T, SyncElement<T>, T, true>;
template<class T>
using FutureKind = BuildKind<AsyncValue<T>, FutureElement<T>, QCoro::Task<T>, false>;
template<class T>
using StreamKind = BuildKind<AsyncValue<T>, StreamElement<T>, Stream<T>, false>;

template<class Kind>
class SingleProvider
{
public:
    using KindType = Kind;
    using Value = typename Kind::Value;
    using ElementType = typename Kind::ElementType;
    static constexpr bool settable = Kind::settable;

    SingleProvider(const SingleProvider &) = delete;
    SingleProvider &operator=(const SingleProvider &) = delete;

    std::shared_ptr<ElementType> obtain(ContainerCore &core) const
    {
        if (std::shared_ptr<Element> found = core.findSingle(this))
            return std::static_pointer_cast<ElementType>(std::move(found));
        std::shared_ptr<ElementType> element = Kind::create(core, m_lifetime, m_recipe);
        core.adoptSingle(this, element);
        return element;
    }

    void invalidateIn(ContainerCore &core) const
    {
        if (const std::shared_ptr<Element> found = core.findSingle(this))
            found->invalidate();
    }

protected:
    SingleProvider(typename Kind::Recipe recipe, Lifetime lifetime)
        : m_recipe(std::move(recipe))
        , m_lifetime(lifetime)
    {}

private:
    typename Kind::Recipe m_recipe;
    Lifetime m_lifetime;
};

template<class Kind, class P>
class FamilyProvider
{
public:
    using Recipe = typename Kind::template FamilyRecipe<P>;
    using ElementType = typename Kind::ElementType;

    // One member of the family: what watch, read, listen... take. Cheap to make on the fly.
    class Member
    {
    public:
        using KindType = Kind;
        using Value = typename Kind::Value;
        using ElementType = typename Kind::ElementType;
        static constexpr bool settable = Kind::settable;

        const P &param() const { return m_param; }
        std::shared_ptr<ElementType> obtain(ContainerCore &core) const
        {
            return m_family->obtain(core, m_param);
        }
        void invalidateIn(ContainerCore &core) const
        {
            if (auto *store = static_cast<FamilyStore<P> *>(core.findFamily(m_family))) {
                if (const auto it = store->members.find(m_param); it != store->members.end())
                    it->second->invalidate();
            }
        }

    private:
        friend class FamilyProvider;
        Member(const FamilyProvider &family, P param)
            : m_family(&family)
            , m_param(std::move(param))
        {}

        const FamilyProvider *m_family;
        P m_param;
    };

    FamilyProvider(const FamilyProvider &) = delete;
    FamilyProvider &operator=(const FamilyProvider &) = delete;

    Member operator()(P param) const { return Member(*this, std::move(param)); }

    // Invalidating the family invalidates every member that exists.
    void invalidateIn(ContainerCore &core) const
    {
        if (const FamilyStoreBase *store = core.findFamily(this)) {
            std::vector<std::shared_ptr<Element>> members;
            store->collect(members);
            for (const auto &member : members)
                member->invalidate();
        }
    }

protected:
    FamilyProvider(Recipe recipe, Lifetime lifetime)
        : m_recipe(std::move(recipe))
        , m_lifetime(lifetime)
    {}

private:
    std::shared_ptr<ElementType> obtain(ContainerCore &core, const P &param) const
    {
        FamilyStore<P> &store = core.familyStore<P>(this);
        if (const auto it = store.members.find(param); it != store.members.end())
            return std::static_pointer_cast<ElementType>(it->second);
        std::shared_ptr<ElementType> element = Kind::create(core, m_lifetime, m_recipe, param);
        store.members.emplace(param, element);
        core.adoptMember(element, [&store, param] { store.members.erase(param); });
        return element;
    }

    Recipe m_recipe;
    Lifetime m_lifetime;
};

} // namespace detail

// A computed value: built from what it watches, built again when one of those changes.
template<class T>
class Provider final : public detail::SingleProvider<detail::ComputedKind<T>>
{
public:
    explicit Provider(std::function<T(Ref &)> build, Lifetime lifetime = KeepAlive)
        : detail::SingleProvider<detail::ComputedKind<T>>(std::move(build), lifetime)
    {}
};

template<class T, class P>
class ProviderFamily final : public detail::FamilyProvider<detail::ComputedKind<T>, P>
{
public:
    explicit ProviderFamily(std::function<T(Ref &, const P &)> build, Lifetime lifetime = KeepAlive)
        : detail::FamilyProvider<detail::ComputedKind<T>, P>(std::move(build), lifetime)
    {}
};

// A settable value: an initial value (a constant, or built from what it watches; a change of
// those resets it), then set or updated from outside. Setting an equal value notifies nobody.
template<class T>
class StateProvider final : public detail::SingleProvider<detail::StateKind<T>>
{
public:
    template<class B>
    requires std::is_invocable_r_v<T, B &, Ref &>
    explicit StateProvider(B initial, Lifetime lifetime = KeepAlive)
        : detail::SingleProvider<detail::StateKind<T>>(std::function<T(Ref &)>(std::move(initial)), lifetime)
    {}
    explicit StateProvider(T initial, Lifetime lifetime = KeepAlive)
        : detail::SingleProvider<detail::StateKind<T>>([initial](Ref &) { return initial; }, lifetime)
    {}
};

template<class T, class P>
class StateProviderFamily final : public detail::FamilyProvider<detail::StateKind<T>, P>
{
public:
    explicit StateProviderFamily(std::function<T(Ref &, const P &)> initial, Lifetime lifetime = KeepAlive)
        : detail::FamilyProvider<detail::StateKind<T>, P>(std::move(initial), lifetime)
    {}
};

// A future value: a coroutine build; watchers see AsyncValue<T>.
template<class T>
class FutureProvider final : public detail::SingleProvider<detail::FutureKind<T>>
{
public:
    explicit FutureProvider(std::function<QCoro::Task<T>(Ref &)> build, Lifetime lifetime = KeepAlive)
        : detail::SingleProvider<detail::FutureKind<T>>(std::move(build), lifetime)
    {}
};

template<class T, class P>
class FutureProviderFamily final : public detail::FamilyProvider<detail::FutureKind<T>, P>
{
public:
    explicit FutureProviderFamily(std::function<QCoro::Task<T>(Ref &, const P &)> build,
                                  Lifetime lifetime = KeepAlive)
        : detail::FamilyProvider<detail::FutureKind<T>, P>(std::move(build), lifetime)
    {}
};

// A stream value: the build gives a Stream<T>, listened to until the next rebuild or disposal;
// watchers see AsyncValue<T>. An invalid (default) stream leaves the value loading.
template<class T>
class StreamProvider final : public detail::SingleProvider<detail::StreamKind<T>>
{
public:
    explicit StreamProvider(std::function<Stream<T>(Ref &)> build, Lifetime lifetime = KeepAlive)
        : detail::SingleProvider<detail::StreamKind<T>>(std::move(build), lifetime)
    {}
};

template<class T, class P>
class StreamProviderFamily final : public detail::FamilyProvider<detail::StreamKind<T>, P>
{
public:
    explicit StreamProviderFamily(std::function<Stream<T>(Ref &, const P &)> build,
                                  Lifetime lifetime = KeepAlive)
        : detail::FamilyProvider<detail::StreamKind<T>, P>(std::move(build), lifetime)
    {}
};

} // namespace quelmo::state
