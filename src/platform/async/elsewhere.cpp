/*
 * Sends jobs to Qt's global thread pool; without a usable pool the job is dropped unrun.
 */
#include "platform/async/elsewhere.h"

#include <QThreadPool>

namespace quelmo {

void startElsewhere(std::function<void()> job)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool && pool->maxThreadCount() >= 1)
        pool->start(std::move(job));
}

} // namespace quelmo
