#include "platform/state/element.h"

#include "platform/state/ref.h"
#include "platform/state/state_error.h"

#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace quelmo::state::detail {
namespace {

// More steps than this in one flush means a change that keeps triggering itself (a listener
// setting the value it listens to, say); the flush stops there instead of hanging the UI.
constexpr std::size_t kMaxStepsPerFlush = 10000;

void eraseOne(std::vector<Element *> &list, const Element *element)
{
    const auto it = std::find(list.begin(), list.end(), element);
    if (it != list.end())
        list.erase(it);
}

bool contains(const std::vector<Element *> &list, const Element *element)
{
    return std::find(list.begin(), list.end(), element) != list.end();
}

} // namespace

Element::Element(ContainerCore &core, Lifetime lifetime)
    : m_core(&core)
    , m_autoDispose(lifetime == Lifetime::AutoDispose)
{}

Element::~Element() = default;

void Element::ensureFresh()
{
    if (m_disposed)
        return;
    if (m_building)
        throw StateError("a provider depends on itself: it was watched or read while it was being built");
    if (m_freshness == Freshness::Fresh)
        return;
    if (m_freshness == Freshness::Check) {
        // A dependency that rebuilds with another value marks this one dirty.
        for (std::size_t i = 0; i < m_dependencies.size() && m_freshness == Freshness::Check; ++i)
            m_dependencies[i]->ensureFresh();
        if (m_freshness == Freshness::Check) {
            m_freshness = Freshness::Fresh;
            return;
        }
    }
    rebuild();
}

void Element::rebuild()
{
    const std::shared_ptr<Element> keepAlive = shared_from_this();
    Batch batch(core());
    runDisposeCallbacks();
    std::vector<Subscription> ended = std::move(m_buildSubscriptions);
    m_buildSubscriptions.clear();
    ended.clear();

    ++m_generation;
    m_previousDependencies.swap(m_dependencies);
    m_dependencies.clear();
    // Fresh before the build runs, so a change made during the build marks it again.
    m_freshness = Freshness::Fresh;
    m_building = true;
    beginValueBuild();
    try {
        runBuild(Ref(core().weak_from_this(), weak_from_this(), m_generation));
    } catch (...) {
        discardError(std::current_exception());
    }
    m_building = false;
    // What the earlier build watched and this one did not is no longer a dependency. (Cleared,
    // not moved from: the two lists swap at each build and keep their capacity.)
    for (Element *dependency : m_previousDependencies)
        unlinkFrom(*dependency);
    m_previousDependencies.clear();
    endValueBuild();
}

void Element::invalidate()
{
    if (!m_disposed)
        markDirty(nullptr);
}

void Element::addDependency(Element &dependency)
{
    if (&dependency == this || contains(m_dependencies, &dependency))
        return;
    m_dependencies.push_back(&dependency);
    if (contains(m_previousDependencies, &dependency)) {
        // Watched by the earlier build too: the link stays.
        eraseOne(m_previousDependencies, &dependency);
        return;
    }
    dependency.m_dependents.push_back(this);
}

void Element::removeObserver()
{
    if (m_observers > 0)
        --m_observers;
    maybeScheduleDisposal();
}

void Element::addDisposeCallback(std::function<void()> callback)
{
    m_disposeCallbacks.push_back(std::move(callback));
}

void Element::keepSubscription(Subscription subscription, bool untilRebuild)
{
    (untilRebuild ? m_buildSubscriptions : m_lifeSubscriptions).push_back(std::move(subscription));
}

void Element::dispose()
{
    if (m_disposed)
        return;
    const std::shared_ptr<Element> keepAlive = shared_from_this();
    Batch batch(core());
    m_disposed = true;
    ++m_generation;
    if (auto unregister = std::exchange(m_unregister, {}))
        unregister();
    runDisposeCallbacks();
    {
        std::vector<Subscription> ended = std::move(m_buildSubscriptions);
        m_buildSubscriptions.clear();
        ended.clear();
        ended = std::move(m_lifeSubscriptions);
        m_lifeSubscriptions.clear();
    }
    for (Element *dependency : std::exchange(m_dependencies, {}))
        unlinkFrom(*dependency);
    for (Element *dependency : std::exchange(m_previousDependencies, {}))
        unlinkFrom(*dependency);
    // Only when the whole container goes can an element that others watch be disposed.
    for (Element *dependent : std::exchange(m_dependents, {}))
        dependent->forget(*this);
    releaseResources();
    m_notifier.reset();
}

void Element::markDependentsDirty()
{
    for (Element *dependent : m_dependents)
        dependent->markDirty(this);
}

void Element::queueNotification()
{
    m_core->queueNotification(*this);
}

// While a build runs, a dependency of the earlier build that this build has not watched yet may
// rebuild because this build is pulling it: the value this build reads is then already the new
// one, so that change must not mark the build stale. A dependency this build already watched
// that changes afterwards does.
bool Element::ignoresDuringBuild(const Element *source) const
{
    return m_building && source && !contains(m_dependencies, source);
}

void Element::markDirty(const Element *source)
{
    if (m_freshness == Freshness::Dirty || ignoresDuringBuild(source))
        return;
    const bool wasFresh = m_freshness == Freshness::Fresh;
    m_freshness = Freshness::Dirty;
    if (m_observers > 0)
        m_core->queueRefresh(*this);
    if (wasFresh) {
        for (Element *dependent : m_dependents)
            dependent->markCheck(this);
    }
}

void Element::markCheck(const Element *source)
{
    if (m_freshness != Freshness::Fresh || ignoresDuringBuild(source))
        return;
    m_freshness = Freshness::Check;
    if (m_observers > 0)
        m_core->queueRefresh(*this);
    for (Element *dependent : m_dependents)
        dependent->markCheck(this);
}

void Element::runDisposeCallbacks()
{
    for (auto &callback : std::exchange(m_disposeCallbacks, {}))
        callGuarded(callback);
}

void Element::unlinkFrom(Element &dependency)
{
    eraseOne(dependency.m_dependents, this);
    dependency.maybeScheduleDisposal();
}

void Element::forget(Element &dependency)
{
    eraseOne(m_dependencies, &dependency);
    eraseOne(m_previousDependencies, &dependency);
}

void Element::maybeScheduleDisposal()
{
    if (m_autoDispose && !m_disposed && keepAliveCount() == 0)
        m_core->queueDisposal(*this);
}

ContainerCore::ContainerCore()
    : m_thread(QThread::currentThread())
{}

ContainerCore::~ContainerCore() = default;

void ContainerCore::beginBatch()
{
    Q_ASSERT_X(QThread::currentThread() == m_thread, "quelmo::state",
               "the state container is used from the thread that created it only");
    ++m_depth;
}

void ContainerCore::endBatch()
{
    if (--m_depth == 0)
        flush();
}

void ContainerCore::queueRefresh(Element &element)
{
    if (element.m_refreshQueued || m_tearingDown)
        return;
    element.m_refreshQueued = true;
    m_refreshQueue.push_back(element.shared_from_this());
}

void ContainerCore::queueNotification(Element &element)
{
    if (element.m_notifyQueued || m_tearingDown)
        return;
    element.m_notifyQueued = true;
    m_notifyQueue.push_back(element.shared_from_this());
}

void ContainerCore::queueDisposal(Element &element)
{
    if (element.m_disposalQueued || m_tearingDown)
        return;
    element.m_disposalQueued = true;
    m_disposalQueue.push_back(element.shared_from_this());
    if (!m_disposalPosted) {
        m_disposalPosted = true;
        QMetaObject::invokeMethod(
            &m_context, [this] { runDisposals(); }, Qt::QueuedConnection);
    }
}

// Brings the watched elements up to date first, so that listeners, which run afterwards, see a
// settled graph; a listener that changes something more starts another round in the same flush.
void ContainerCore::flush()
{
    if (m_flushing || m_tearingDown)
        return;
    m_flushing = true;
    std::size_t refreshAt = 0;
    std::size_t notifyAt = 0;
    std::size_t steps = 0;
    while (refreshAt < m_refreshQueue.size() || notifyAt < m_notifyQueue.size()) {
        if (++steps > kMaxStepsPerFlush) {
            qCritical("quelmo::state: a change keeps triggering itself; the remaining updates were dropped");
            for (; refreshAt < m_refreshQueue.size(); ++refreshAt)
                m_refreshQueue[refreshAt]->m_refreshQueued = false;
            for (; notifyAt < m_notifyQueue.size(); ++notifyAt) {
                m_notifyQueue[notifyAt]->m_notifyQueued = false;
                m_notifyQueue[notifyAt]->dropPendingNotifications();
            }
            break;
        }
        if (refreshAt < m_refreshQueue.size()) {
            // Copied out: the queue may grow (and move) while the element builds.
            const std::shared_ptr<Element> element = m_refreshQueue[refreshAt++];
            element->m_refreshQueued = false;
            if (!element->isDisposed() && element->observerCount() > 0)
                callGuarded([&] { element->ensureFresh(); });
        } else {
            const std::shared_ptr<Element> element = m_notifyQueue[notifyAt++];
            element->m_notifyQueued = false;
            if (!element->isDisposed())
                element->deliver();
        }
    }
    m_refreshQueue.clear();
    m_notifyQueue.clear();
    m_flushing = false;
}

void ContainerCore::runDisposals()
{
    m_disposalPosted = false;
    std::vector<std::shared_ptr<Element>> candidates = std::move(m_disposalQueue);
    m_disposalQueue.clear();
    Batch batch(*this);
    for (const auto &element : candidates) {
        element->m_disposalQueued = false;
        // A watcher that came back meanwhile keeps it.
        if (!element->isDisposed() && element->keepAliveCount() == 0)
            element->dispose();
    }
}

std::shared_ptr<Element> ContainerCore::findSingle(const void *provider) const
{
    const auto it = m_singles.find(provider);
    return it == m_singles.end() ? nullptr : it->second;
}

void ContainerCore::adoptSingle(const void *provider, std::shared_ptr<Element> element)
{
    element->setUnregister([this, provider] { m_singles.erase(provider); });
    Element &adopted = *element;
    m_singles.emplace(provider, std::move(element));
    // Read once and never watched, an auto-disposing provider goes on the next turn.
    adopted.maybeScheduleDisposal();
}

FamilyStoreBase *ContainerCore::findFamily(const void *family) const
{
    const auto it = m_families.find(family);
    return it == m_families.end() ? nullptr : it->second.get();
}

void ContainerCore::adoptMember(const std::shared_ptr<Element> &element, std::function<void()> unregister)
{
    element->setUnregister(std::move(unregister));
    element->maybeScheduleDisposal();
}

void ContainerCore::disposeAll()
{
    m_tearingDown = true;
    std::vector<std::shared_ptr<Element>> all;
    for (const auto &[provider, element] : m_singles)
        all.push_back(element);
    for (const auto &[family, store] : m_families)
        store->collect(all);
    for (const auto &element : all)
        element->dispose();
    m_singles.clear();
    m_families.clear();
    m_refreshQueue.clear();
    m_notifyQueue.clear();
    m_disposalQueue.clear();
}

} // namespace quelmo::state::detail
