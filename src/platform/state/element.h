#pragma once

#include "platform/async/fire_and_forget.h"
#include "platform/async/stream.h"

#include <QObject>
#include <QThread>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The untyped core of the state container: the dependency graph, the refresh and notification
// queues and auto-disposal. Nothing here is used directly by application code.

namespace quelmo::state {

class Ref;
class NotifierBase;

// How long a provider keeps its state.
enum class Lifetime {
    KeepAlive,   // as long as the container
    AutoDispose, // dropped one event-loop turn after its last watcher, listener or waiter goes
};
inline constexpr Lifetime KeepAlive = Lifetime::KeepAlive;
inline constexpr Lifetime AutoDispose = Lifetime::AutoDispose;

namespace detail {

class ContainerCore;

enum class Freshness : std::uint8_t {
    Fresh, // the value is up to date
    Check, // something it depends on, maybe indirectly, may have changed
    Dirty, // something it watches changed, or it was invalidated: it must build again
};

// The state of one provider (or one family member) inside one container. Owned by the container
// through shared_ptr; asynchronous work refers to it weakly and checks the build generation, so
// a build that finishes after a rebuild or after disposal changes nothing.
class Element : public std::enable_shared_from_this<Element>
{
public:
    Element(ContainerCore &core, Lifetime lifetime);
    virtual ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    ContainerCore &core() const { return *m_core; }
    bool isDisposed() const { return m_disposed; }
    bool autoDisposes() const { return m_autoDispose; }
    bool isBuilding() const { return m_building; }
    std::uint64_t generation() const { return m_generation; }
    // Whether `generation` names the build that is in force now (0 names no build).
    bool isCurrentBuild(std::uint64_t generation) const
    {
        return generation != 0 && !m_disposed && generation == m_generation;
    }

    // Builds or rebuilds when needed. Throws StateError when the provider is being built right now
    // (it watches itself through its dependencies).
    void ensureFresh();
    void invalidate();
    // Called by a watch made during the current build: rebuild this one when `dependency` changes.
    void addDependency(Element &dependency);
    void addObserver() { ++m_observers; }
    void removeObserver();
    void addDisposeCallback(std::function<void()> callback);
    // untilRebuild: a listen made by a build ends at the next rebuild; others at disposal.
    void keepSubscription(Subscription subscription, bool untilRebuild);
    void setUnregister(std::function<void()> unregister) { m_unregister = std::move(unregister); }
    void holdNotifier(std::shared_ptr<NotifierBase> notifier) { m_notifier = std::move(notifier); }
    const std::shared_ptr<NotifierBase> &notifier() const { return m_notifier; }
    void dispose();
    // Queues a disposal check for the next turn when this one is auto-disposing and unwatched.
    void maybeScheduleDisposal();

    // Used by the container's queues.
    void deliver() { deliverNotifications(); }
    void dropPendingNotifications() { discardNotifications(); }
    std::size_t keepAliveCount() const { return m_dependents.size() + m_observers; }
    std::size_t observerCount() const { return m_observers; }

    bool m_refreshQueued = false;
    bool m_notifyQueued = false;
    bool m_disposalQueued = false;

protected:
    // Runs the provider's build with a handle bound to this build; stores the outcome through the
    // typed element. Must not throw.
    virtual void runBuild(Ref ref) = 0;
    // Bracket a build, so that all the changes it makes are told once, when it ends.
    virtual void beginValueBuild() = 0;
    virtual void endValueBuild() = 0;
    virtual void deliverNotifications() = 0;
    virtual void discardNotifications() = 0;
    // Ends what the kind holds (stream subscription, waiters, the build with its notifier).
    virtual void releaseResources() {}

    // The value changed: everything that watches it must build again.
    void markDependentsDirty();
    void queueNotification();

private:
    void rebuild();
    // `source` is the dependency whose change causes the mark (nullptr for an invalidation).
    void markDirty(const Element *source);
    void markCheck(const Element *source);
    bool ignoresDuringBuild(const Element *source) const;
    void runDisposeCallbacks();
    void unlinkFrom(Element &dependency);
    void forget(Element &dependency);

    ContainerCore *m_core;
    std::vector<Element *> m_dependencies;         // watched by the build in force
    std::vector<Element *> m_previousDependencies; // watched by the build before, during a build
    std::vector<Element *> m_dependents;           // whose build in force watches this one
    std::vector<std::function<void()>> m_disposeCallbacks;
    std::vector<Subscription> m_buildSubscriptions;
    std::vector<Subscription> m_lifeSubscriptions;
    std::function<void()> m_unregister;
    std::shared_ptr<NotifierBase> m_notifier;
    std::uint64_t m_generation = 0;
    std::size_t m_observers = 0; // listeners, watch handles and waiters for data
    Freshness m_freshness = Freshness::Dirty;
    bool m_autoDispose;
    bool m_building = false;
    bool m_disposed = false;
};

// The members of one family inside one container, by parameter.
class FamilyStoreBase
{
public:
    virtual ~FamilyStoreBase() = default;
    virtual void collect(std::vector<std::shared_ptr<Element>> &out) const = 0;
};

template<class P>
concept StdHashable = requires(const P &p)
{
    {
        std::hash<P>{}(p)
        } -> std::convertible_to<std::size_t>;
};
template<class P>
concept QtHashable = requires(const P &p)
{
    {
        qHash(p, std::size_t(0))
        } -> std::convertible_to<std::size_t>;
};

// Hashes a family parameter with std::hash when it is specialised, else with qHash.
template<class P>
struct ParamHash
{
    static_assert(StdHashable<P> || QtHashable<P>,
                  "a family parameter needs a std::hash specialisation or a qHash overload");
    std::size_t operator()(const P &param) const
    {
        if constexpr (StdHashable<P>)
            return std::hash<P>{}(param);
        else
            return qHash(param, std::size_t(0));
    }
};

// An optional parameter ("a filter or none") hashes like its content.
template<class P>
struct ParamHash<std::optional<P>>
{
    std::size_t operator()(const std::optional<P> &param) const
    {
        return param ? ParamHash<P>{}(*param) ^ std::size_t(0x9e3779b97f4a7c15ull) : 0;
    }
};

template<class P>
class FamilyStore final : public FamilyStoreBase
{
public:
    std::unordered_map<P, std::shared_ptr<Element>, ParamHash<P>> members;

    void collect(std::vector<std::shared_ptr<Element>> &out) const override
    {
        for (const auto &[param, element] : members)
            out.push_back(element);
    }
};

// Owns every element of one container. Changes are gathered while a batch is open (every public
// entry point opens one) and handled when the outermost batch closes: first the elements that
// are watched from outside are brought up to date, then listeners hear of the changes. Auto-
// disposal runs from a queued call, one turn of the event loop later.
class ContainerCore : public std::enable_shared_from_this<ContainerCore>
{
public:
    ContainerCore();
    ~ContainerCore();
    ContainerCore(const ContainerCore &) = delete;
    ContainerCore &operator=(const ContainerCore &) = delete;

    void beginBatch();
    void endBatch();
    bool isTearingDown() const { return m_tearingDown; }

    void queueRefresh(Element &element);
    void queueNotification(Element &element);
    void queueDisposal(Element &element);

    std::shared_ptr<Element> findSingle(const void *provider) const;
    // Takes a new element of a plain provider.
    void adoptSingle(const void *provider, std::shared_ptr<Element> element);
    template<class P>
    FamilyStore<P> &familyStore(const void *family)
    {
        auto &slot = m_families[family];
        if (!slot)
            slot = std::make_unique<FamilyStore<P>>();
        return static_cast<FamilyStore<P> &>(*slot);
    }
    FamilyStoreBase *findFamily(const void *family) const;
    // Takes a new element of a family member; `unregister` removes it from its store.
    void adoptMember(const std::shared_ptr<Element> &element, std::function<void()> unregister);

    // Disposes every element (their on-dispose callbacks run); the container is unusable after.
    void disposeAll();

private:
    void flush();
    void runDisposals();

    QObject m_context; // receives the queued disposal calls; they die with it
    QThread *m_thread;
    std::unordered_map<const void *, std::shared_ptr<Element>> m_singles;
    std::unordered_map<const void *, std::unique_ptr<FamilyStoreBase>> m_families;
    std::vector<std::shared_ptr<Element>> m_refreshQueue;
    std::vector<std::shared_ptr<Element>> m_notifyQueue;
    std::vector<std::shared_ptr<Element>> m_disposalQueue;
    int m_depth = 0;
    bool m_flushing = false;
    bool m_disposalPosted = false;
    bool m_tearingDown = false;
};

// Opens a batch for its lifetime; the outermost one handles the gathered changes when it closes.
class Batch
{
public:
    explicit Batch(ContainerCore &core)
        : m_core(core)
    {
        m_core.beginBatch();
    }
    ~Batch() { m_core.endBatch(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    ContainerCore &m_core;
};

// Calls a callback supplied by application code; what it throws goes to the top-level guard.
template<class F>
void callGuarded(F &&callback) noexcept
{
    try {
        std::forward<F>(callback)();
    } catch (...) {
        quelmo::discardError(std::current_exception());
    }
}

} // namespace detail
} // namespace quelmo::state
