// A clock tests drive by hand, installed as the timing source for its lifetime: it reads `now`,
// which moves when the test moves it, by every sleep, and by `perReading` microseconds on each
// reading. Making one installs it and starts the clock; when it goes it gives the source it
// replaced back and starts the clock again.
#pragma once

#include "core/Support_Timer.h"

#include <cstdint>
#include <numeric>
#include <vector>

class TestClock final : public ITimingSource {
public:
    explicit TestClock(int64_t start = 0, int64_t perReading = 0) : now(start), perReading_(perReading) {
        previous_ = Timing_SetSource(this);
        Timing_Init();
    }
    ~TestClock() override {
        Timing_SetSource(previous_);
        Timing_Init();
    }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    int64_t NowMicroseconds() override { return now += perReading_; }
    void SleepMicroseconds(int64_t microseconds) override {
        sleeps.push_back(microseconds);
        now += microseconds;
    }
    // The microseconds of every sleep so far.
    int64_t Slept() const { return std::accumulate(sleeps.begin(), sleeps.end(), int64_t{0}); }

    int64_t now;
    std::vector<int64_t> sleeps; // each sleep's length, in order

private:
    int64_t perReading_;
    ITimingSource* previous_ = nullptr;
};
