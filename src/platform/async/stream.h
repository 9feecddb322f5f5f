#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace quelmo {

// Ends a listener's deliveries when destroyed or cancelled. Move-only.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    Subscription(Subscription &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {}))
    {
    }
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }
    bool active() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

template<class T>
class Stream;

// The producing side of a Stream. It keeps its listeners and the latest event (a value or an
// error); a listener that joins late receives the latest event at once, inside listen(). The
// source is started when the first listener joins (onStart) and stopped when the last one leaves
// (onStop); it may be started again later. Single-threaded: use it on the thread that owns it.
template<class T>
class StreamController : public std::enable_shared_from_this<StreamController<T>>
{
public:
    using DataFn = std::function<void(const T &)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using Event = std::variant<T, std::exception_ptr>;

    struct Hooks
    {
        std::function<void()> onStart;
        std::function<void()> onStop;
    };

    static std::shared_ptr<StreamController> create(Hooks hooks = {})
    {
        return std::shared_ptr<StreamController>(new StreamController(std::move(hooks)));
    }

    void add(T value) { deliver(Event(std::in_place_index<0>, std::move(value))); }
    void addError(std::exception_ptr error) { deliver(Event(std::in_place_index<1>, std::move(error))); }

    Stream<T> stream() { return Stream<T>(this->shared_from_this()); }
    bool hasListeners() const { return !m_listeners.empty(); }
    const std::optional<Event> &latest() const { return m_latest; }
    // Forgets the latest event, so a listener joining later waits for the next one.
    void resetLatest() { m_latest.reset(); }

    Subscription listen(DataFn onData, ErrorFn onError)
    {
        const std::uint64_t id = ++m_nextId;
        m_listeners.push_back(Listener{id, std::move(onData), std::move(onError)});
        std::weak_ptr<StreamController> weak = this->shared_from_this();
        Subscription subscription([weak, id] {
            if (auto self = weak.lock())
                self->remove(id);
        });
        if (m_listeners.size() == 1 && m_hooks.onStart)
            m_hooks.onStart();
        if (m_latest && m_listeners.size() > 0) {
            // Copy: the listener may add events or cancel while it runs.
            const Event event = *m_latest;
            if (const Listener *listener = find(id))
                call(*listener, event);
        }
        return subscription;
    }

private:
    struct Listener
    {
        std::uint64_t id;
        DataFn onData;
        ErrorFn onError;
    };

    explicit StreamController(Hooks hooks)
        : m_hooks(std::move(hooks))
    {
    }

    const Listener *find(std::uint64_t id) const
    {
        for (const Listener &listener : m_listeners)
            if (listener.id == id)
                return &listener;
        return nullptr;
    }

    static void call(const Listener &listener, const Event &event)
    {
        if (event.index() == 0) {
            if (listener.onData)
                listener.onData(std::get<0>(event));
        } else if (listener.onError) {
            listener.onError(std::get<1>(event));
        }
    }

    void deliver(Event event)
    {
        m_latest = std::move(event);
        const Event current = *m_latest;
        // Listeners may leave or join during delivery: walk a snapshot of the ids and skip
        // the ones that left; the ones that joined already received the event in listen().
        std::vector<std::uint64_t> ids;
        ids.reserve(m_listeners.size());
        for (const Listener &listener : m_listeners)
            ids.push_back(listener.id);
        auto keepAlive = this->shared_from_this();
        for (std::uint64_t id : ids) {
            if (const Listener *listener = find(id)) {
                const Listener copy = *listener;
                call(copy, current);
            }
        }
    }

    void remove(std::uint64_t id)
    {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->id == id) {
                m_listeners.erase(it);
                if (m_listeners.empty() && m_hooks.onStop)
                    m_hooks.onStop();
                return;
            }
        }
    }

    Hooks m_hooks;
    std::vector<Listener> m_listeners;
    std::optional<Event> m_latest;
    std::uint64_t m_nextId = 0;
};

// A multicast stream of values and errors, the shape of every watched query and of the state
// container's stream providers. Copies share one source.
template<class T>
class Stream
{
public:
    using DataFn = typename StreamController<T>::DataFn;
    using ErrorFn = typename StreamController<T>::ErrorFn;

    Stream() = default;
    explicit Stream(std::shared_ptr<StreamController<T>> controller)
        : m_controller(std::move(controller))
    {
    }

    bool isValid() const { return bool(m_controller); }

    Subscription listen(DataFn onData, ErrorFn onError = {}) const
    {
        if (!m_controller)
            return {};
        return m_controller->listen(std::move(onData), std::move(onError));
    }

    // A stream of f(value) for every value of this one; errors pass through, and an exception
    // thrown by f is delivered as an error. The source is listened to only while the mapped
    // stream has listeners.
    template<class F>
    auto map(F f) const -> Stream<std::invoke_result_t<F, const T &>>
    {
        using U = std::invoke_result_t<F, const T &>;
        auto source = m_controller;
        auto subscription = std::make_shared<Subscription>();
        auto weakTarget = std::make_shared<std::weak_ptr<StreamController<U>>>();
        auto target = StreamController<U>::create({
            .onStart =
                [source, subscription, weakTarget, f]() mutable {
                    if (!source)
                        return;
                    *subscription = source->listen(
                        [weakTarget, f](const T &value) {
                            auto out = weakTarget->lock();
                            if (!out)
                                return;
                            try {
                                out->add(f(value));
                            } catch (...) {
                                out->addError(std::current_exception());
                            }
                        },
                        [weakTarget](std::exception_ptr error) {
                            if (auto out = weakTarget->lock())
                                out->addError(error);
                        });
                },
            .onStop = [subscription] { subscription->cancel(); },
        });
        *weakTarget = target;
        return target->stream();
    }

    static Stream fromValue(T value)
    {
        auto controller = StreamController<T>::create();
        controller->add(std::move(value));
        return controller->stream();
    }

    static Stream fromError(std::exception_ptr error)
    {
        auto controller = StreamController<T>::create();
        controller->addError(std::move(error));
        return controller->stream();
    }

private:
    template<class>
    friend class WeakStream;

    std::shared_ptr<StreamController<T>> m_controller;
};

// A Stream that does not keep its source alive: lock() gives the stream while some Stream object
// still holds the source, an invalid one after.
template<class T>
class WeakStream
{
public:
    WeakStream() = default;
    explicit WeakStream(const Stream<T> &stream)
        : m_controller(stream.m_controller)
    {}

    Stream<T> lock() const { return Stream<T>(m_controller.lock()); }
    bool expired() const { return m_controller.expired(); }

private:
    std::weak_ptr<StreamController<T>> m_controller;
};

} // namespace quelmo
