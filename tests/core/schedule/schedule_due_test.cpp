// The scheduled task's due test: the window of dates and times, daily, weekly, monthly and once, runs
// missed while the program was not running, the day of month cut to the month's length, and tasks that
// already ran. 1 March 2026 is a Sunday.

#include "core/schedule/schedule_due.h"
#include "core/schedule/schedule_objects.h"
#include "platform/clock.h"
#include "tests/core/schedule_test_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sorvanta::test::enabledDailyTask;

// Checks the scheduled task's due test against a table of task set-ups and moments. Each case
// starts from enabledDailyTask, lets its setup lambda overwrite only the schedule fields it names,
// and compares IsTaskDue(task, now) with the expected answer. The cases are grouped into suites
// named Window, Daily, Weekly, Monthly and Once. A last test asks the same question through
// task.IsDue() on a ScopedManualClock. at() builds a local date and time in 2026 unless a year is
// given, at minute 0 unless a minute is given.
QDateTime at(int month, int day, int hour, int minute = 0, int year = 2026)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}


// One row of the table: name becomes the generated test's name, setup edits the fixture task, now
// is the moment asked about and due is the expected answer.
struct DueCase {
    const char* name;
    std::function<void(TTaskObj&)> setup;
    QDateTime now;
    bool due;
};

// Without this overload gtest prints an unprintable parameter as a byte dump of the struct;
// failure messages show the case name instead.
void PrintTo(const DueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScheduleDueTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(ScheduleDueTest, AnswersWhetherTheTaskRunsNow)
{
    TTaskObj task = enabledDailyTask();
    // The setup runs after the default task is built, so every field it leaves alone keeps
    // enabledDailyTask's value.
    GetParam().setup(task);
    EXPECT_EQ(IsTaskDue(task, GetParam().now), GetParam().due);
}

void daily(TTaskObj& task) { task.HowRun = TaskHowRun::Daily; }

// A days value of zero or below counts as one. For example, -3 with a last run on 5 Mar at 09:00
// is due on 6 Mar at 09:00.
auto dailyEvery(int days, QDateTime lastRun)
{
    return [=](TTaskObj& task) {
        task.HowRun = TaskHowRun::Daily;
        task.Daily = days;
        task.LastDt = lastRun;
    };
}

// The default lastRun is a null QDateTime, meaning the task has never run.
auto weekly(int bits, QDateTime lastRun = {})
{
    return [=](TTaskObj& task) {
        task.HowRun = TaskHowRun::Weekly;
        task.Weekly = bits;
        task.LastDt = lastRun;
    };
}

// The window start defaults to 1 Mar, so a first monthly run is judged from that day.
auto monthly(int bits, int dayOfMonth, QDateTime lastRun = {}, QDate start = QDate(2026, 3, 1))
{
    return [=](TTaskObj& task) {
        task.HowRun = TaskHowRun::Monthly;
        task.Monthly = bits;
        task.DayOfMonth = dayOfMonth;
        task.LastDt = lastRun;
        task.StartDt = start;
    };
}

auto once(QDate day, QDateTime lastRun = {})
{
    return [=](TTaskObj& task) {
        task.HowRun = TaskHowRun::Once;
        task.OnceDt = day;
        task.LastDt = lastRun;
    };
}

// Makes the last day the same as the first and sets the end time to 08:00. The cases expect a
// 09:00 start, which is later than this end, so no moment of that day counts: both 07:00 and 10:00
// are not due.
auto oneDayWindowEndingBeforeItStarts()
{
    return [](TTaskObj& task) {
        task.EndDt = task.StartDt;
        task.EndTm = QTime(8, 0);
    };
}

// Weekdays start at Monday as bit 0, so Sunday is bit 6. Months start at January as bit 0, so
// April is bit 3. 0xFFF sets all twelve month bits.
constexpr int monday = 1 << 0;
constexpr int sunday = 1 << 6;
constexpr int january = 1 << 0;
constexpr int april = 1 << 3;
constexpr int may = 1 << 4;

// The cases expect a window from 1 Mar 09:00 to 31 Dec 18:00, with both ends included. The
// last-day cases set a run on 30 Dec so that 31 Dec has not run yet.
INSTANTIATE_TEST_SUITE_P(
    Window, ScheduleDueTest,
    ::testing::Values(
        DueCase{"day_before_the_first_day", daily, at(2, 28, 12), false},
        DueCase{"first_day_before_start_time", daily, at(3, 1, 8, 59), false},
        DueCase{"first_day_at_start_time", daily, at(3, 1, 9), true},
        DueCase{"last_day_at_end_time", dailyEvery(1, at(12, 30, 9)), at(12, 31, 18), true},
        DueCase{"last_day_after_end_time", dailyEvery(1, at(12, 30, 9)), at(12, 31, 18, 1), false},
        DueCase{"day_after_the_last_day", daily, at(1, 1, 12, 0, 2027), false},
        DueCase{"one_day_window_ending_before_it_starts_early", oneDayWindowEndingBeforeItStarts(), at(3, 1, 7),
                false},
        DueCase{"one_day_window_ending_before_it_starts_late", oneDayWindowEndingBeforeItStarts(), at(3, 1, 10),
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// After a run on 3 Mar, an every-second-day task is due on 5 Mar from 09:00. On 6 Mar it is due
// even at 01:00, because the 5 Mar run was missed.
INSTANTIATE_TEST_SUITE_P(
    Daily, ScheduleDueTest,
    ::testing::Values(
        DueCase{"every_second_day_not_on_the_next_day", dailyEvery(2, at(3, 3, 10)), at(3, 4, 12), false},
        DueCase{"every_second_day_due_day_before_start_time", dailyEvery(2, at(3, 3, 10)), at(3, 5, 8), false},
        DueCase{"every_second_day_due_day_from_start_time", dailyEvery(2, at(3, 3, 10)), at(3, 5, 9), true},
        DueCase{"every_second_day_missed_day_at_any_time", dailyEvery(2, at(3, 3, 10)), at(3, 6, 1), true},
        DueCase{"already_run_today", dailyEvery(1, at(3, 5, 9)), at(3, 5, 15), false},
        DueCase{"zero_days_counts_as_one", dailyEvery(0, at(3, 5, 9)), at(3, 5, 15), false},
        DueCase{"negative_days_counts_as_one", dailyEvery(-3, at(3, 5, 9)), at(3, 6, 9), true}),
    [](const auto& info) { return std::string(info.param.name); });

// 2 Mar and 9 Mar are Mondays. With the last run on 2 Mar, Tuesday 10 Mar at 08:00 is due because
// Monday's run was missed.
INSTANTIATE_TEST_SUITE_P(
    Weekly, ScheduleDueTest,
    ::testing::Values(
        DueCase{"no_day_checked", weekly(0), at(3, 9, 12), false},
        DueCase{"checked_day_today_before_start_time", weekly(monday, at(3, 2, 9)), at(3, 9, 8), false},
        DueCase{"checked_day_today_from_start_time", weekly(monday, at(3, 2, 9)), at(3, 9, 9), true},
        DueCase{"checked_day_missed_yesterday", weekly(monday, at(3, 2, 9)), at(3, 10, 8), true},
        DueCase{"checked_day_already_run", weekly(monday, at(3, 9, 9)), at(3, 10, 12), false},
        DueCase{"sunday_is_bit_six", weekly(sunday), at(3, 8, 10), true},
        DueCase{"unchecked_day", weekly(sunday, at(3, 1, 9)), at(3, 7, 12), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A day of 31 is cut to 30 in April and to 28 in February. A run last made on 15 Jan 2025, long
// before the window, does not make 10 Mar due before the 15th.
INSTANTIATE_TEST_SUITE_P(
    Monthly, ScheduleDueTest,
    ::testing::Values(
        DueCase{"no_month_checked", monthly(0, 15), at(3, 20, 12), false},
        DueCase{"first_run_before_the_day", monthly(0xFFF, 15), at(3, 10, 12), false},
        DueCase{"first_run_on_the_day", monthly(0xFFF, 15), at(3, 15, 9), true},
        DueCase{"start_after_the_day_waits_for_next_month", monthly(0xFFF, 15, {}, QDate(2026, 3, 20)),
                at(3, 25, 12), false},
        DueCase{"start_after_the_day_runs_next_month", monthly(0xFFF, 15, {}, QDate(2026, 3, 20)), at(4, 15, 9),
                true},
        DueCase{"day_31_on_the_30th_of_a_30_day_month", monthly(0xFFF, 31, at(3, 31, 10)), at(4, 30, 9), true},
        DueCase{"day_31_not_on_the_29th_of_a_30_day_month", monthly(0xFFF, 31, at(3, 31, 10)), at(4, 29, 12),
                false},
        DueCase{"day_31_on_the_28th_of_february", monthly(0xFFF, 31, at(1, 31, 10), QDate(2026, 1, 1)),
                at(2, 28, 9), true},
        DueCase{"already_run_this_month", monthly(0xFFF, 15, at(4, 15, 9)), at(4, 28, 12), false},
        DueCase{"unchecked_month", monthly(may, 15, at(3, 15, 9)), at(4, 20, 12), false},
        DueCase{"missed_month_made_up", monthly(april, 15, at(3, 15, 9)), at(5, 20, 12), true},
        DueCase{"missed_month_seen_past_a_short_month", monthly(january, 30, at(12, 30, 9, 0, 2025), QDate(2026, 1, 1)),
                at(3, 31, 12), true},
        DueCase{"last_run_long_before_the_window", monthly(0xFFF, 15, at(1, 15, 9, 0, 2025)), at(3, 10, 12),
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// A passed day that never ran is due at any hour, even before the start time. After the window has
// closed, on 2 Jan 2027, it is not due.
INSTANTIATE_TEST_SUITE_P(
    Once, ScheduleDueTest,
    ::testing::Values(
        DueCase{"day_not_reached", once(QDate(2026, 4, 1)), at(3, 20, 12), false},
        DueCase{"on_the_day_before_start_time", once(QDate(2026, 3, 20)), at(3, 20, 8), false},
        DueCase{"on_the_day_from_start_time", once(QDate(2026, 3, 20)), at(3, 20, 9), true},
        DueCase{"day_passed_never_run", once(QDate(2026, 3, 5)), at(3, 20, 8), true},
        DueCase{"already_run", once(QDate(2026, 3, 5), at(3, 5, 9)), at(3, 20, 12), false},
        DueCase{"window_ended", once(QDate(2026, 3, 5)), at(1, 2, 12, 0, 2027), false}),
    [](const auto& info) { return std::string(info.param.name); });

// IsDue reads the program clock. Advancing it by 60 * 1000 ms, one minute, moves 08:59 to the
// 09:00 start.
TEST(ScheduleDue, IsDueAsksTheProgramClock)
{
    TTaskObj task = enabledDailyTask();
    ScopedManualClock clock(at(3, 1, 8, 59));
    EXPECT_FALSE(task.IsDue());
    clock.advance(60 * 1000);
    EXPECT_TRUE(task.IsDue());
}

}  // namespace
