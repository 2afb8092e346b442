// Alarms on the program's clock: see clock_alarm.h.

#include "platform/clock_alarm.h"

#include "platform/clock.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

std::vector<ClockAlarm*>& waitingAlarms()
{
    static std::vector<ClockAlarm*> alarms;
    return alarms;
}

}  // namespace

ClockAlarm::ClockAlarm(QObject* parent) : QObject(parent)
{
    Clock::setMovedListener(&ClockAlarm::clockMoved);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);   // a coarse timer would fire up to 5% late
    connect(&m_timer, &QTimer::timeout, this, &ClockAlarm::check);
}

ClockAlarm::~ClockAlarm()
{
    stop();
}

void ClockAlarm::start(qint64 tick)
{
    m_tick = tick;
    if (!m_active)
        waitingAlarms().push_back(this);
    m_active = true;
    armForTheTimeLeft();
}

void ClockAlarm::stop()
{
    m_timer.stop();
    if (!m_active)
        return;
    m_active = false;
    std::vector<ClockAlarm*>& alarms = waitingAlarms();
    alarms.erase(std::remove(alarms.begin(), alarms.end(), this), alarms.end());
}

// Through the event loop even when no time is left, so an alarm never rings inside start().
void ClockAlarm::armForTheTimeLeft()
{
    const qint64 left = m_tick - Clock::instance().tickCount();
    m_timer.start(int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max())));
}

// The timer ran out or the clock moved: rings when the tick has come, else waits for the rest (a manual clock
// that has not moved far enough).
void ClockAlarm::check()
{
    if (!m_active)
        return;
    if (Clock::instance().tickCount() < m_tick) {
        armForTheTimeLeft();
        return;
    }
    stop();
    emit rang();
}

void ClockAlarm::clockMoved()
{
    for (ClockAlarm* alarm : waitingAlarms())
        alarm->m_timer.start(0);
}
