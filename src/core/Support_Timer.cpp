/*
 * Measures time as the source's current reading less the one stored by Timing_Init, and builds a
 * wait and a frame timer on that difference. All readings go through one source pointer, so after
 * a change of source the stored start belongs to the old one until Timing_Init runs again. A wait
 * sleeps through its first part and spins through the rest.
 */
#include "core/Support_Timer.h"

#include "core/Core_Hooks.h"

#include <cerrno>
#include <ctime>

namespace {
class SystemTimingSource final : public ITimingSource {
public:
    int64_t NowMicroseconds() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }
    void SleepMicroseconds(int64_t microseconds) override {
        if (microseconds <= 0) return;
        // tv_nsec must stay below one second, hence the split: 2500000 becomes 2 s and 500000000
        // ns.
        timespec wait{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
        // Resume after a signal with what is left of the wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
        }
    }
};

SystemTimingSource g_SystemSource;
ITimingSource* g_Source = &g_SystemSource;
int64_t g_StartReading = 0;
int g_SleepMarginMs = 10;

constexpr int64_t kLongestSleep = 3000000;
// A tick never moves further than this, so an absurdly small rate cannot overflow the clock.
constexpr double kLongestTick = 1e15;
} // namespace

ITimingSource* Timing_SystemSource() {
    return &g_SystemSource;
}

ITimingSource* Timing_SetSource(ITimingSource* source) {
    ITimingSource* previous = g_Source;
    // The pointer is never null, so the other functions call through it without a check.
    g_Source = source != nullptr ? source : &g_SystemSource;
    return previous;
}

void Timing_Init() {
    g_StartReading = g_Source->NowMicroseconds();
}

int64_t Timing_Time() {
    return g_Source->NowMicroseconds() - g_StartReading;
}

int64_t Timing_StartReading() {
    return g_StartReading;
}

void Timing_SetSleepMargin(int milliseconds) {
    g_SleepMarginMs = milliseconds < 0 ? 0 : milliseconds;
}

int Timing_GetSleepMargin() {
    return g_SleepMarginMs;
}

void Timing_Sleep(int64_t microseconds) {
    if (microseconds <= 0) return;
    if (microseconds >= kLongestSleep) microseconds = kLongestSleep;
    const int64_t start = Timing_Time();
    // With the 10 ms margin a wait of 16667 sleeps (16667 - 10000) / 1000 = 6 ms and spins for the
    // rest. A wait no longer than the margin only spins.
    const int64_t sleepMs = (microseconds - int64_t(g_SleepMarginMs) * 1000) / 1000;
    if (sleepMs > 0) g_Source->SleepMicroseconds(sleepMs * 1000);
    for (;;) {
        // Pumping comes before the clock check, so a wait whose sleep overran still pumps once.
        if (Core_Hooks().timing.messagePump != nullptr) Core_Hooks().timing.messagePump();
        const int64_t now = Timing_Time();
        if (now >= start + microseconds || now < start) break;
    }
}

void Timing_Wait(int64_t microseconds) {
    Timing_Sleep(microseconds);
}

void GameTimer::Reset() {
    elapsed = 0;
    delta = 0;
    paused = false;
    last = rate > 0.0 ? Timing_Time() : 0;
}

void GameTimer::SetFPS(double framesPerSecond) {
    rate = framesPerSecond;
    Reset();
}

void GameTimer::Tick() {
    int64_t now;
    if (rate > 0.0) {
        double step = 1000000.0 / rate;
        if (step > kLongestTick) step = kLongestTick;
        // The fraction is dropped: 60 frames per second steps by 16666, so 60 ticks add 999960.
        now = last + static_cast<int64_t>(step);
    } else {
        now = Timing_Time();
    }
    delta = now - last;
    // `last` moves on during a pause too, so paused time is not added on resuming.
    if (!paused) elapsed += delta;
    last = now;
}

double GameTimer::GetFPS() const {
    if (rate > 0.0) return rate;
    if (delta > 0) return 1000000.0 / static_cast<double>(delta);
    return 30.0;
}
