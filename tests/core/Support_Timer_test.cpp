#include "core/Support_Timer.h"
#include "support/Hooks_Edit.h"
#include "support/Test_Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
TestClock* g_Clock = nullptr;
int g_Pumps = 0;
int64_t g_PumpStep = 500;

void AdvancingPump() {
    ++g_Pumps;
    g_Clock->now += g_PumpStep;
}

class SupportTimer : public ::testing::Test {
protected:
    TestClock clock{1000000}; // moves only when slept on or when the message pump runs
    void SetUp() override {
        g_Clock = &clock;
        g_Pumps = 0;
        g_PumpStep = 500;
        Timing_SetSleepMargin(10);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.timing.messagePump = AdvancingPump; });
    }
    void TearDown() override {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.timing.messagePump = nullptr; });
        Timing_SetSleepMargin(10);
        g_Clock = nullptr;
    }
};
} // namespace

TEST_F(SupportTimer, TimeCountsFromInit) {
    EXPECT_EQ(Timing_StartReading(), 1000000);
    EXPECT_EQ(Timing_Time(), 0);
    clock.now += 250;
    EXPECT_EQ(Timing_Time(), 250);
}

TEST_F(SupportTimer, SleepOfNothingReturnsAtOnce) {
    for (int64_t t : {int64_t(0), int64_t(-5)}) {
        Timing_Sleep(t);
        EXPECT_TRUE(clock.sleeps.empty()) << t;
        EXPECT_EQ(g_Pumps, 0) << t;
        EXPECT_EQ(Timing_Time(), 0) << t;
    }
}

TEST_F(SupportTimer, SleepsTheWaitLessTheMarginThenSpins) {
    const struct {
        int64_t wait;
        int margin;
        int64_t timerSleep; // 0: no timer sleep
        int64_t end;        // the clock when the wait returns (pump steps of 500)
    } cases[] = {
        {16667, 10, 6000, 17000},                                   // 6 ms on the timer, 22 pump turns
        {16667, 0, 16000, 17000},        {16667, -3, 16000, 17000}, // a negative margin counts as 0
        {12500, 10, 2000, 12500},        {10999, 10, 0, 11000},     // less than a whole millisecond beyond the margin
        {10000, 10, 0, 10000},           {1, 10, 0, 500},
        {2999999, 10, 2989000, 3000000}, {5000000, 10, 2990000, 3000000}, // cut to three seconds
    };
    for (const auto& c : cases) {
        clock.now = 1000000;
        clock.sleeps.clear();
        g_Pumps = 0;
        Timing_Init();
        Timing_SetSleepMargin(c.margin);
        Timing_Wait(c.wait);
        const std::vector<int64_t> expected =
            c.timerSleep > 0 ? std::vector<int64_t>{c.timerSleep} : std::vector<int64_t>{};
        EXPECT_EQ(clock.sleeps, expected) << c.wait << " margin " << c.margin;
        EXPECT_EQ(Timing_Time(), c.end) << c.wait << " margin " << c.margin;
        EXPECT_EQ(g_Pumps, (c.end - c.timerSleep) / 500) << "the spin pumps on every turn";
    }
}

TEST_F(SupportTimer, SpinStopsWhenTheClockGoesBackwards) {
    g_PumpStep = -100;
    Timing_Sleep(5000); // all spin: within the margin
    EXPECT_EQ(g_Pumps, 1);
    g_Pumps = 0;
    Timing_Init();
    Timing_Sleep(16667); // 6 ms on the timer, then 61 turns back to before the start
    EXPECT_EQ(g_Pumps, 61);
}

TEST_F(SupportTimer, FramesAtSixtyStartEvenlyApart) {
    // Each frame does 3 ms of work, then waits out the rest of its 16,667 us.
    g_PumpStep = 1;
    std::vector<int64_t> starts;
    for (int frame = 0; frame < 5; ++frame) {
        const int64_t start = Timing_Time();
        starts.push_back(start);
        clock.now += 3000;
        Timing_Wait(16667 - (Timing_Time() - start));
    }
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 16667) << i;
    EXPECT_EQ(clock.sleeps, (std::vector<int64_t>(5, 3000))) << "the margin is left to the spin";
}

TEST_F(SupportTimer, GameTimerWithAFixedRate) {
    GameTimer timer;
    clock.now += 5000;
    timer.SetFPS(60.0);
    EXPECT_EQ(timer.last, 5000) << "a fixed rate starts from the clock";
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 60.0);
    clock.now += 123456; // the clock does not matter to a fixed rate
    for (int i = 0; i < 3; ++i) timer.Tick();
    EXPECT_EQ(timer.delta, 16666) << "one frame, truncated to whole microseconds";
    EXPECT_EQ(timer.elapsed, 3 * 16666);
    EXPECT_EQ(timer.last, 5000 + 3 * 16666);

    timer.paused = true;
    timer.Tick();
    EXPECT_EQ(timer.elapsed, 3 * 16666) << "paused ticks do not accumulate";
    EXPECT_EQ(timer.last, 5000 + 4 * 16666);

    timer.SetFPS(30.0);
    EXPECT_FALSE(timer.paused);
    EXPECT_EQ(timer.elapsed, 0);
    timer.Tick();
    EXPECT_EQ(timer.delta, 33333);
}

TEST_F(SupportTimer, GameTimerFollowingTheClock) {
    GameTimer timer;
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 30.0) << "before any tick";
    timer.SetFPS(0.0);
    EXPECT_EQ(timer.last, 0);
    clock.now += 20000;
    timer.Tick();
    EXPECT_EQ(timer.delta, 20000);
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 50.0);
    clock.now += 25000;
    timer.Tick();
    EXPECT_DOUBLE_EQ(timer.GetFPS(), 40.0);
    EXPECT_EQ(timer.elapsed, 45000);
}

TEST_F(SupportTimer, GameTimerTinyRateDoesNotOverflow) {
    GameTimer timer;
    timer.SetFPS(1e-300);
    timer.Tick();
    EXPECT_GT(timer.delta, 0);
    EXPECT_GT(timer.last, 0);
}

TEST(SupportTimerSource, SelectingASourceGivesBackTheOneItReplaces) {
    ITimingSource* system = Timing_SystemSource();
    {
        TestClock outer(100);
        EXPECT_EQ(Timing_StartReading(), 100);
        {
            TestClock inner(7000);
            EXPECT_EQ(Timing_StartReading(), 7000);
            inner.now += 5;
            EXPECT_EQ(Timing_Time(), 5);
            EXPECT_EQ(Timing_SetSource(nullptr), &inner);
            EXPECT_EQ(Timing_SetSource(&inner), system) << "null selects the system clock";
        }
        outer.now += 30;
        EXPECT_EQ(Timing_StartReading(), 100) << "the inner clock restarted the outer one it gave back";
        EXPECT_EQ(Timing_Time(), 30);
    }
    EXPECT_EQ(Timing_SetSource(nullptr), system) << "the outer clock gave the system clock back";
    Timing_Init();
}

TEST(SupportTimerSystem, SystemClockIsMonotonic) {
    ITimingSource* system = Timing_SystemSource();
    const int64_t first = system->NowMicroseconds();
    const int64_t second = system->NowMicroseconds();
    EXPECT_GE(second, first);
    EXPECT_GT(first, 0);
}
