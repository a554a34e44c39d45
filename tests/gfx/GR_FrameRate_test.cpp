// The run's frame-rate statistics, fed with clock readings the test chooses: each frame's rate
// from its scene time and the previous frame's present time, the first 101 frames left out, the
// integer running average, the log lines of the shutdown step, and a start over afterwards.
#include "gfx/GR_FrameRate.h"

#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FrameRateLog : public ::testing::Test {
protected:
    void SetUp() override {
        ConsoleCapture quiet;
        FrameRateLog_Free(); // whatever an earlier test drew
    }
    void TearDown() override {
        ConsoleCapture quiet;
        FrameRateLog_Free();
    }
    // One frame: `scene` microseconds between scene begin and end, then `present` microseconds of
    // waiting and presenting; the clock runs on from `now`.
    void Frame(int64_t scene, int64_t present) {
        FrameRate_SceneBegin(now_);
        now_ += scene;
        FrameRate_SceneEnd(now_);
        const int64_t waitStart = now_;
        now_ += present;
        FrameRate_Presented(waitStart, now_);
    }
    int64_t now_ = 1000000;
};

TEST_F(FrameRateLog, BeforeTheHundredAndSecondFrameTheLogShowsTheStartValues) {
    for (int i = 0; i < 101; ++i) Frame(10000, 0);
    ConsoleCapture console;
    FrameRateLog_Free();
    EXPECT_EQ(console.debug.text, std::string(63, '-') + "\nminFPS, maxFPS, avgFPS\n2147483647, -2147483648, 30\n" +
                                      std::string(63, '-') + "\n");
}

TEST_F(FrameRateLog, RatesCountTheSceneAndThePreviousFramesPresentAndAverageInIntegers) {
    for (int i = 0; i < 101; ++i) Frame(1000, 1000); // left out: 500 fps each
    // Frame 102 counts: its scene 10 ms and the 10 ms its predecessor (a left-out frame) spent
    // presenting, 1 ms: 1,000,000 / 11,000 = 90 fps.
    Frame(10000, 10000);
    // Then scene 10 ms plus 10 ms present: 50 fps; then 5 ms + 10 ms: 66 fps.
    Frame(10000, 10000);
    Frame(5000, 0);
    const FrameRateStatistics& s = FrameRate_Statistics();
    EXPECT_EQ(s.drawnFrames, 104);
    EXPECT_EQ(s.minimum, 50);
    EXPECT_EQ(s.maximum, 90);
    // (90 + 30) / 2 = 60, (50 + 60) / 2 = 55, (66 + 55) / 2 = 60.
    EXPECT_EQ(s.average, 60);
    ConsoleCapture console;
    FrameRateLog_Free();
    EXPECT_NE(console.debug.text.find("\n50, 90, 60\n"), std::string::npos) << console.debug.text;
    // The next pass starts over.
    EXPECT_EQ(FrameRate_Statistics().drawnFrames, 0);
    EXPECT_EQ(FrameRate_Statistics().average, 30);
}

TEST_F(FrameRateLog, AFrameWithoutTimeHasTheRateZeroAndAnEndWithoutABeginCountsNothing) {
    for (int i = 0; i < 101; ++i) Frame(1000, 0);
    Frame(0, 0);
    EXPECT_EQ(FrameRate_Statistics().minimum, 0);
    FrameRate_SceneEnd(now_ + 5);
    EXPECT_EQ(FrameRate_Statistics().drawnFrames, 102);
}

} // namespace
