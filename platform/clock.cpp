// System and manual clocks: see clock.h.

#include "platform/clock.h"

#include <QElapsedTimer>

namespace {
// Null while no clock is installed; instance() then answers its own static system clock.
Clock* g_installed = nullptr;
// Set through setMovedListener; only ManualClock::advance calls it, and only when one is set.
Clock::MovedListener g_movedListener = nullptr;
}

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::secondsSinceEpoch() const
{
    return QDateTime::currentSecsSinceEpoch();
}

qint64 Clock::tickCount() const
{
    // The timer starts on the first call, so the first tickCount() is about 0 and later ones count
    // from there.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

Clock& Clock::instance()
{
    static Clock system;
    return g_installed ? *g_installed : system;
}

void Clock::setInstance(Clock* clock)
{
    g_installed = clock;
}

void Clock::setMovedListener(MovedListener listener)
{
    g_movedListener = listener;
}

ManualClock::ManualClock(const QDateTime& start) : m_now(start)
{
}

void ManualClock::advance(qint64 milliseconds)
{
    m_now = m_now.addMSecs(milliseconds);
    m_tick += milliseconds;
    // Called after both wall time and tick have moved, so a listener reading the clock sees the
    // new values.
    if (g_movedListener)
        g_movedListener();
}

void ManualClock::setNow(const QDateTime& now)
{
    m_now = now;
}
