#pragma once

// A few threads that paint list rows into images beside the GUI thread, so that a screen of rows
// costs a share of one row's time each instead of all of them on one thread.

#include <QImage>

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

    // Paints `count` rows, each once, by whichever thread takes it first, and returns how many a
    // render thread painted. `prepare(i)` runs first on the calling thread, in order, each before
    // row i can be taken (the render threads wake while the rows are made ready). The calling
    // thread paints the rows it takes with `inPlace(i)`; a render thread paints row i with
    // `apart(i, image)` into an image of its own (given one it painted before, of any size, to
    // paint into again when it fits), then puts it in place itself with `place(i, image)`, which
    // it calls only while this call lasts (the calling thread waits for it). The calling thread
    // never waits long for a render thread that paints: a row one still paints when every other
    // row is done (a thread with no core to paint on, every core being busy with other processes)
    // is painted in place after a short while, and what the render thread makes of it later is
    // dropped. So `apart` may still run after this returns: it must own (or share) everything it
    // reads. It is let go on a render thread, with what it holds, after the batch. One batch runs
    // at a time: the GUI thread alone starts them.
    int run(int count, const std::function<void(int)> &prepare, const std::function<void(int)> &inPlace,
            std::function<void(int, QImage &)> apart, const std::function<void(int, const QImage &)> &place);

    // For tests: the calling thread takes no row and waits for the render threads to paint them all.
    void leaveRowsToRenderThreadsForTesting(bool leave);

private:
    explicit RowRenderers(int threads);

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quelmo
