// ClockAlarm: a single-shot wait for a tick count of Clock::instance(), for waits that pace work (one new query a
// tick) rather than watch for silence. On the system clock it is a precise QTimer for the time left; a
// ManualClock rings the alarms it has moved past at the next pass of the event loop, so a test's clock drives
// them without waiting. Single-threaded: alarms live on the thread of the clock's user.
#pragma once

#include <QObject>
#include <QTimer>

class ClockAlarm : public QObject {
    Q_OBJECT

public:
    explicit ClockAlarm(QObject* parent = nullptr);
    ~ClockAlarm() override;
    Q_DISABLE_COPY_MOVE(ClockAlarm)

    // Rings once the clock's tick count has reached tick (at once when it has already); replaces an earlier wait.
    void start(qint64 tick);
    void stop();
    bool isActive() const { return m_active; }

    // The installed clock has moved: every waiting alarm looks at it again. Called by ManualClock through the
    // listener the first alarm installs.
    static void clockMoved();

signals:
    void rang();

private:
    void armForTheTimeLeft();
    void check();

    QTimer m_timer;
    qint64 m_tick = 0;
    bool m_active = false;
};
