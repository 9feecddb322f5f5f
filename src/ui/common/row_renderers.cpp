#include "ui/common/row_renderers.h"

#include "platform/application_end.h"
#include "ui/common/row_painter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <vector>

namespace quelmo {

namespace {

// The render threads: few, as most of the work of a screen of rows spreads over three or four,
// and one core is left to the rest of the process (the database's thread, the event loop).
int renderThreadsFor(int cores)
{
    return std::clamp(cores - 1, 0, 4);
}

RowRenderers *s_shared = nullptr;
// Whether the machine was found to give a single core, which leaves no thread to render beside.
bool s_alone = false;

// What a row of a batch is at.
enum RowState : int {
    Free,     // taken by no thread yet
    Apart,    // a render thread paints it
    Placing,  // the render thread that painted it puts its image in place
    Placed,   // done by a render thread
    InPlace,  // the calling thread paints it (or has), in place
};

} // namespace

struct RowRenderers::State
{
    // A batch of rows, shared by the calling thread and the render threads that took it: a render
    // thread may still paint a row of it after the call has returned.
    struct Batch
    {
        explicit Batch(int rows, std::function<void(int, QImage &)> paint)
            : count(rows)
            , apart(std::move(paint))
            , states(size_t(rows))
        {}
        const int count;
        const std::function<void(int, QImage &)> apart;
        // Called only while the calling thread waits in run(): a render thread moves a row from
        // Apart to Placing only while the call lasts (it takes every row still Apart before it
        // returns), and the call waits for every row Placing.
        const std::function<void(int, const QImage &)> *place = nullptr;
        // How many rows are prepared: no row is taken before it is.
        std::atomic<int> ready{0};
        // Where the next free row may be: rows before it are all taken.
        std::atomic<int> next{0};
        std::vector<std::atomic<int>> states;

        // Takes the next free row that is prepared for `as`; -1 when none is left, or (with `wait`
        // false) none is prepared yet.
        int take(RowState as, bool wait)
        {
            for (int i = next.load(); i < count; i = next.load()) {
                if (ready.load(std::memory_order_acquire) <= i) {
                    if (!wait)
                        return -1;
                    QThread::yieldCurrentThread();
                    continue;
                }
                int expected = Free;
                const bool taken = states[size_t(i)].compare_exchange_strong(expected, as);
                // The rows before i + 1 are all taken now, by this thread or another.
                int seen = i;
                next.compare_exchange_strong(seen, i + 1);
                if (taken)
                    return i;
            }
            return -1;
        }
    };

    QMutex mutex;
    QWaitCondition started;
    std::shared_ptr<Batch> batch;
    // Batches that ended, for a render thread to let go: what their rows were painted from (the
    // rows' records or cells, thousands of strings) is freed there, not on the calling thread.
    std::vector<std::shared_ptr<Batch>> spent;
    std::atomic<bool> hasSpent{false};
    // Counts the batches started, read without the mutex by a thread that looks for the next one
    // before it sleeps; and how many threads sleep (those alone need waking).
    std::atomic<quint64> batches{0};
    int sleeping = 0;
    bool stopping = false;
    // The images rows were painted into and put in place, to paint the next rows into: a row's
    // image is a few hundred kilobytes, which a new one would take from the system again.
    QMutex poolMutex;
    std::vector<QImage> pool;
    static constexpr size_t poolSize = 8;
    bool leaveRows = false;
    std::vector<std::unique_ptr<QThread>> threads;
    // What a row took the calling thread in its last batch: how long it waits for a render thread's
    // row before it paints the row itself.
    qint64 rowNs = 1'000'000;

    void recycle(QImage image)
    {
        QMutexLocker locker(&poolMutex);
        if (pool.size() < poolSize)
            pool.push_back(std::move(image));
    }

    QImage pooled()
    {
        QMutexLocker locker(&poolMutex);
        if (pool.empty())
            return QImage();
        QImage image = std::move(pool.back());
        pool.pop_back();
        return image;
    }

    // Lets go of the batches that ended, with the mutex held by `locker` (released meanwhile).
    void letGoSpent(QMutexLocker<QMutex> &locker)
    {
        if (spent.empty())
            return;
        std::vector<std::shared_ptr<Batch>> ended = std::exchange(spent, {});
        hasSpent.store(false);
        locker.unlock();
        ended.clear();
        locker.relock();
    }

    // A thread that has painted its rows looks for the next batch a short while before it
    // sleeps: rows scrolled come a paint after another, which then finds it awake. Meanwhile it
    // lets go of the batches that ended.
    void awaitBatch(QMutexLocker<QMutex> &locker)
    {
        const auto waiting = [this] { return !stopping && (!batch || batch->next.load() >= batch->count); };
        letGoSpent(locker);
        if (!waiting())
            return;
        const quint64 seen = batches.load();
        locker.unlock();
        QElapsedTimer spun;
        spun.start();
        while (batches.load() == seen && spun.nsecsElapsed() < 2'000'000) {
            if (hasSpent.load()) {
                locker.relock();
                letGoSpent(locker);
                locker.unlock();
            }
            QThread::yieldCurrentThread();
        }
        locker.relock();
        for (letGoSpent(locker); waiting(); letGoSpent(locker)) {
            ++sleeping;
            started.wait(&mutex);
            --sleeping;
        }
    }

    void serve()
    {
        QMutexLocker locker(&mutex);
        for (;;) {
            awaitBatch(locker);
            if (stopping)
                break;
            const std::shared_ptr<Batch> taken = batch;
            locker.unlock();
            for (int i = taken->take(Apart, true); i >= 0; i = taken->take(Apart, true)) {
                QImage image = pooled();
                taken->apart(i, image);
                int expected = Apart;
                // Put in place here, on this thread, unless the calling thread has painted the row
                // itself meanwhile (its image then goes unused).
                std::atomic<int> &state = taken->states[size_t(i)];
                if (state.compare_exchange_strong(expected, Placing, std::memory_order_acq_rel)) {
                    (*taken->place)(i, image);
                    state.store(Placed, std::memory_order_release);
                }
                recycle(std::move(image));
            }
            locker.relock();
        }
        locker.unlock();
        // What this thread shaped holds its own font engines: let go here, while they stand.
        releaseRowPainterCaches();
    }
};

RowRenderers::RowRenderers(int threads)
    : m_state(std::make_unique<State>())
{
    for (int i = 0; i < threads; ++i) {
        auto thread = std::unique_ptr<QThread>(QThread::create([state = m_state.get()] { state->serve(); }));
        thread->setObjectName(QStringLiteral("row render %1").arg(i + 1));
        thread->start();
        m_state->threads.push_back(std::move(thread));
    }
}

RowRenderers::~RowRenderers()
{
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->stopping = true;
        m_state->started.wakeAll();
    }
    for (const std::unique_ptr<QThread> &thread : m_state->threads)
        thread->wait();
}

RowRenderers *RowRenderers::shared()
{
    if (!QCoreApplication::instance())
        return nullptr;
    if (!s_shared && !s_alone) {
        const int threads = renderThreadsFor(QThread::idealThreadCount());
        s_alone = threads == 0;
        if (!s_alone)
            s_shared = new RowRenderers(threads);
    }
    releaseWithApplication([] {
        delete std::exchange(s_shared, nullptr);
        s_alone = false;
    });
    return s_shared;
}

int RowRenderers::threadCount() const
{
    return int(m_state->threads.size());
}

void RowRenderers::leaveRowsToRenderThreadsForTesting(bool leave)
{
    m_state->leaveRows = leave;
}

int RowRenderers::run(int count, const std::function<void(int)> &prepare, const std::function<void(int)> &inPlace,
                      std::function<void(int, QImage &)> apart, const std::function<void(int, const QImage &)> &place)
{
    auto batch = std::make_shared<State::Batch>(count, std::move(apart));
    batch->place = &place;
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->batch = batch;
        ++m_state->batches;
        if (m_state->sleeping > 0)
            m_state->started.wakeAll();
    }
    for (int i = 0; i < count; ++i) {
        prepare(i);
        batch->ready.store(i + 1, std::memory_order_release);
    }
    const bool leave = m_state->leaveRows;
    // The rows this thread takes, painted in place.
    QElapsedTimer elapsed;
    elapsed.start();
    int own = 0;
    if (!leave) {
        for (int i = batch->take(InPlace, false); i >= 0; i = batch->take(InPlace, false)) {
            inPlace(i);
            ++own;
        }
    }
    if (own > 0)
        m_state->rowNs = elapsed.nsecsElapsed() / own;
    // The rows the render threads took: each put in place once painted. A row still painted after
    // about what a row takes here is painted in place: its thread waits for a core.
    int placed = 0;
    std::vector<bool> done(size_t(count), false);
    const qint64 patience = elapsed.nsecsElapsed() + m_state->rowNs;
    for (int left = count - own; left > 0;) {
        for (int i = 0; i < count; ++i) {
            if (done[size_t(i)])
                continue;
            std::atomic<int> &state = batch->states[size_t(i)];
            const int now = state.load(std::memory_order_acquire);
            if (now == InPlace) {
                done[size_t(i)] = true;
            } else if (now == Placed) {
                done[size_t(i)] = true;
                ++placed;
                --left;
            } else if (now == Apart && !leave && elapsed.nsecsElapsed() > patience) {
                int expected = Apart;
                if (state.compare_exchange_strong(expected, InPlace, std::memory_order_acq_rel)) {
                    inPlace(i);
                    done[size_t(i)] = true;
                    --left;
                }
            }
        }
        if (left > 0 && leave)
            QThread::yieldCurrentThread();
    }
    {
        QMutexLocker locker(&m_state->mutex);
        if (m_state->batch == batch)
            m_state->batch.reset();
        // The batch is let go by a render thread (one that still paints a row of it, or the first
        // to look for the next batch), woken for it when all sleep.
        m_state->spent.push_back(std::move(batch));
        m_state->hasSpent.store(true);
        if (m_state->sleeping == threadCount())
            m_state->started.wakeOne();
    }
    return placed;
}

} // namespace quelmo
