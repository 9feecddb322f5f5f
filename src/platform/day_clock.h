#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

namespace quelmo {

// Tells when the local day changes, for the screens that show "today" and must move to the next
// day when they are left open across midnight. The day is that of currentDateTime(), so a test's
// clock moves it too. It looks a second after each midnight and, whatever the timer does (a clock
// set by hand, a machine waking up from sleep), at least once a minute. UI thread only.
//
//     followDay(this, [this] { watchToday(); });
class DayClock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayClock)

public:
    // The application's one instance, made on first use (after the QCoreApplication) and owned by it.
    static DayClock &instance();

    QDate today() const { return m_today; }
    // Looks at the clock now and tells a new day at once (the timer calls it; so can tests that
    // have moved their clock).
    void check();

Q_SIGNALS:
    void dayChanged(QDate today);

private:
    explicit DayClock(QObject *parent);
    void arm();

    QDate m_today;
    QTimer m_timer;
};

// Calls `onNewDay` after every change of the local day, for as long as `context` lives.
void followDay(QObject *context, std::function<void()> onNewDay);

} // namespace quelmo
