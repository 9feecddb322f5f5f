#include "ui/common/row_renderers.h"

#include "platform/application_end.h"
#include "ui/common/row_painter.h"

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

} // namespace

struct RowRenderers::State
{
    // The batch that runs: its jobs are taken by index, each once, by whoever comes first.
    struct Batch
    {
        const std::function<void(int)> *job = nullptr;
        int count = 0;
        std::atomic<int> next{0};
        // How many jobs are prepared: a job taken before it is waits for its preparation, which
        // takes the calling thread a small part of what the job takes.
        std::atomic<int> ready{0};
        // The threads that took the batch and have not finished with it, under the mutex.
        int working = 0;
    };

    QMutex mutex;
    QWaitCondition started;
    QWaitCondition finished;
    Batch *batch = nullptr;
    bool stopping = false;
    std::vector<std::unique_ptr<QThread>> threads;

    // The paints that go in place before a batch is spread again, and how many the next loss
    // sets (doubled at each loss in a row, up to a few seconds of scrolling).
    int inPlaceLeft = 0;
    int nextBackOff = minBackOff;
    static constexpr int minBackOff = 8;
    static constexpr int maxBackOff = 256;

    // Runs jobs of the batch until none is left to take; gives how many it ran.
    static int work(Batch &batch)
    {
        int ran = 0;
        for (int i = batch.next.fetch_add(1); i < batch.count; i = batch.next.fetch_add(1)) {
            while (batch.ready.load(std::memory_order_acquire) <= i)
                QThread::yieldCurrentThread();
            (*batch.job)(i);
            ++ran;
        }
        return ran;
    }

    void serve()
    {
        QMutexLocker locker(&mutex);
        for (;;) {
            while (!stopping && (!batch || batch->next.load() >= batch->count))
                started.wait(&mutex);
            if (stopping)
                break;
            Batch *taken = batch;
            ++taken->working;
            locker.unlock();
            work(*taken);
            locker.relock();
            if (--taken->working == 0)
                finished.wakeAll();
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

void RowRenderers::run(int count, const std::function<void(int)> &prepare, const std::function<void(int)> &job)
{
    State::Batch batch;
    batch.job = &job;
    batch.count = count;
    batch.working = 1;
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->batch = &batch;
        m_state->started.wakeAll();
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < count; ++i) {
        prepare(i);
        batch.ready.store(i + 1, std::memory_order_release);
    }
    const qint64 prepared = elapsed.nsecsElapsed();
    const int ran = State::work(batch);
    const qint64 worked = elapsed.nsecsElapsed() - prepared;
    QMutexLocker locker(&m_state->mutex);
    --batch.working;
    while (batch.working > 0)
        m_state->finished.wait(&m_state->mutex);
    m_state->batch = nullptr;
    // What the batch would have taken on the calling thread alone, from the jobs it ran itself.
    // A batch that took half as long again was kept waiting by a render thread that had a row and
    // no core to paint it on (every core busy with other processes): the next paints go in place.
    // A thread that only woke late costs less than that, and the next batch finds it awake.
    if (ran > 0 && ran < count) {
        const qint64 alone = prepared + worked / ran * count;
        if (elapsed.nsecsElapsed() > alone + alone / 2) {
            m_state->inPlaceLeft = m_state->nextBackOff;
            m_state->nextBackOff = std::min(2 * m_state->nextBackOff, State::maxBackOff);
        } else {
            m_state->nextBackOff = State::minBackOff;
        }
    }
}

void RowRenderers::forgetLosses()
{
    QMutexLocker locker(&m_state->mutex);
    m_state->inPlaceLeft = 0;
    m_state->nextBackOff = State::minBackOff;
}

bool RowRenderers::spreads()
{
    QMutexLocker locker(&m_state->mutex);
    if (m_state->inPlaceLeft == 0)
        return true;
    --m_state->inPlaceLeft;
    return false;
}

} // namespace quelmo
