/*
 * Keeps the date of currentDateTime() and re-arms a one-shot coarse timer after every look. As a
 * result check() runs shortly after each midnight and at least once a minute, and it emits
 * dayChanged when the date has moved.
 */
#include "platform/day_clock.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace quelmo {
namespace {

constexpr qint64 longestWaitMs = 60 * 1000;

} // namespace

DayClock::DayClock(QObject *parent)
    : QObject(parent)
    , m_today(currentDateTime().date())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DayClock::check);
    arm();
}

DayClock &DayClock::instance()
{
    static QPointer<DayClock> s_instance;
    // The QPointer clears when the application deletes the instance, so a later call makes a new
    // one.
    if (!s_instance)
        s_instance = new DayClock(QCoreApplication::instance());
    return *s_instance;
}

void DayClock::check()
{
    const QDate now = currentDateTime().date();
    // The timer is re-armed on every call, even when the day is unchanged, so it never stops.
    arm();
    if (now == m_today)
        return;
    m_today = now;
    Q_EMIT dayChanged(now);
}

void DayClock::arm()
{
    const QDateTime now = currentDateTime();
    // A second past the next midnight, not 24 hours later: a day is not always 24 hours long.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0, 1));
    // At 23:59:59.500 the wait is 1 500 ms; at noon it is capped at 60 000 ms; the 1 000 ms floor
    // keeps any wait from dropping below a second.
    m_timer.start(int(std::clamp<qint64>(now.msecsTo(midnight), 1000, longestWaitMs)));
}

void followDay(QObject *context, std::function<void()> onNewDay)
{
    QObject::connect(&DayClock::instance(), &DayClock::dayChanged, context,
                     [onNewDay = std::move(onNewDay)] { onNewDay(); });
}

} // namespace quelmo
