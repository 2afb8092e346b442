// Alarms on the program's clock: on a manual clock they ring only once it has been moved to their tick, at the
// event loop's next pass, never inside start() or advance(); stopped or replaced, they ring no more. On the
// system clock they wait the time left.

#include "platform/clock.h"
#include "platform/clock_alarm.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using sorvanta::test::pumpEvents;
using sorvanta::test::waitUntil;

TEST(ClockAlarmTest, ManualClockRingsItWhenMovedToItsTick)
{
    ScopedManualClock clock;
    ClockAlarm alarm;
    int rings = 0;
    QObject::connect(&alarm, &ClockAlarm::rang, [&] { ++rings; });
    alarm.start(clock.tickCount() + 1000);
    pumpEvents(20);
    clock.advance(999);
    pumpEvents(20);
    EXPECT_EQ(rings, 0);
    EXPECT_TRUE(alarm.isActive());

    clock.advance(1);
    EXPECT_EQ(rings, 0);        // not inside advance()
    pumpEvents(1);
    EXPECT_EQ(rings, 1);
    EXPECT_FALSE(alarm.isActive());
    clock.advance(5000);
    pumpEvents(20);
    EXPECT_EQ(rings, 1);        // once

    alarm.start(clock.tickCount());   // already due: still through the event loop
    EXPECT_EQ(rings, 1);
    pumpEvents(1);
    EXPECT_EQ(rings, 2);
}

TEST(ClockAlarmTest, StoppedOrReplacedAlarmDoesNotRingForTheOldTick)
{
    ScopedManualClock clock;
    ClockAlarm alarm;
    int rings = 0;
    QObject::connect(&alarm, &ClockAlarm::rang, [&] { ++rings; });
    alarm.start(clock.tickCount() + 10);
    alarm.stop();
    clock.advance(10);
    pumpEvents(20);
    EXPECT_EQ(rings, 0);

    alarm.start(clock.tickCount() + 10);
    alarm.start(clock.tickCount() + 100);
    clock.advance(10);
    pumpEvents(20);
    EXPECT_EQ(rings, 0);
    clock.advance(90);
    pumpEvents(1);
    EXPECT_EQ(rings, 1);
}

TEST(ClockAlarmTest, SystemClockWaitsTheTimeLeft)
{
    ClockAlarm alarm;
    bool rang = false;
    QObject::connect(&alarm, &ClockAlarm::rang, [&] { rang = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    alarm.start(Clock::instance().tickCount() + 50);
    ASSERT_TRUE(waitUntil([&] { return rang; }));
    EXPECT_GE(elapsed.elapsed(), 49);
}

}  // namespace
