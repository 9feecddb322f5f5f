/*
 * Decides, for each Ref call, what the handle may still reach. lockCore guards calls into the
 * container. currentBuild decides whether a watch adds a dependency. owner decides whether
 * listeners and on-dispose callbacks can attach.
 */
#include "platform/state/state.h"

namespace quelmo::state {

Container::Container()
    : m_core(std::make_shared<detail::ContainerCore>())
    , m_root(m_core, {}, 0)
{}

Container::~Container()
{
    m_core->disposeAll();
}

WatchHandleBase::WatchHandleBase(QObject *owner)
    : QObject(owner)
{}

WatchHandleBase::~WatchHandleBase() = default;

std::shared_ptr<detail::ContainerCore> Ref::lockCore() const
{
    std::shared_ptr<detail::ContainerCore> core = m_core.lock();
    // A core that still exists but is tearing down counts as gone too.
    if (!core || core->isTearingDown())
        throw StateError("the state container is gone");
    return core;
}

std::shared_ptr<detail::Element> Ref::currentBuild() const
{
    std::shared_ptr<detail::Element> self = m_self.lock();
    return self && self->isCurrentBuild(m_generation) ? self : nullptr;
}

std::shared_ptr<detail::Element> Ref::owner() const
{
    std::shared_ptr<detail::Element> self = m_self.lock();
    if (!self || self->isDisposed())
        return nullptr;
    // Generation 0 (a notifier's or the root handle) stays owner until disposal. A build's handle
    // loses ownership once a newer build starts.
    if (m_generation != 0 && !self->isCurrentBuild(m_generation))
        return nullptr;
    return self;
}

void Ref::invalidateSelf() const
{
    if (const auto self = owner()) {
        detail::Batch batch(self->core());
        self->invalidate();
    }
}

void Ref::onDispose(std::function<void()> callback) const
{
    if (!callback)
        return;
    if (const auto self = owner())
        self->addDisposeCallback(std::move(callback));
    else
        detail::callGuarded(callback); // this build's state is already gone
}

// Root handle: m_self is empty, so it is never mounted.
bool Ref::mounted() const
{
    return owner() != nullptr;
}

} // namespace quelmo::state
