#pragma once

// A few threads that paint list rows into images beside the GUI thread, so that a screen of rows
// costs a share of one row's time each instead of all of them on one thread.

#include <functional>
#include <memory>

namespace quelmo {

class RowRenderers
{
public:
    // The process's render threads, made at the first call on the GUI thread and let go with the
    // application (each empties its row painter's caches on itself before it ends). None when the
    // machine gives the process a single core: the GUI thread then paints alone.
    static RowRenderers *shared();

    ~RowRenderers();
    RowRenderers(const RowRenderers &) = delete;
    RowRenderers &operator=(const RowRenderers &) = delete;

    // How many threads render besides the caller.
    int threadCount() const;

    // Runs `job(i)` for every i in [0, count), on the render threads and on the calling thread
    // (which takes jobs too while it waits), and returns once every one has run. `prepare(i)` runs
    // first on the calling thread, in order, each before its job starts: the render threads wake
    // while the jobs are made ready. One batch runs at a time: the GUI thread alone starts them.
    void run(int count, const std::function<void(int)> &prepare, const std::function<void(int)> &job);

    // Whether the next batch is worth spreading. After a batch that the render threads made slower
    // than the calling thread alone would have been, a number of paints go in place (more after
    // each such batch in a row), then a batch is spread again to find out.
    bool spreads();
    // Spreads the next batch whatever the batches before gave (for tests that paint rows apart).
    void forgetLosses();

private:
    explicit RowRenderers(int threads);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quelmo
