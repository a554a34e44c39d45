// The run's frame-rate statistics, written to the debug console when the program shuts down.
//
// Each drawn frame's rate is the integer part of 1,000,000 / (T + P): T is the time from the
// frame's scene begin to its scene end, P the time the frame before spent waiting for the
// vertical blank and presenting. The first 101 drawn frames (start-up, loading) are counted but
// left out; from then on the lowest and the highest rate are kept, and the average becomes the
// integer mean of the new rate and the old average. A frame whose times add up to nothing has
// the rate 0 (never an infinity turned into an integer).
//
// The frame calls take the clock's reading as an argument, so the statistics follow whatever
// clock the caller uses. Main thread only.
#pragma once

#include <cstdint>

struct FrameRateStatistics {
    int32_t drawnFrames = 0;
    int32_t minimum = INT32_MAX;
    int32_t maximum = INT32_MIN;
    int32_t average = 30;
    // The frame in progress.
    int64_t sceneBegin = -1;
    int64_t previousPresentTime = 0; // P of the frame before
};

// The frame's scene began at `now` (microseconds).
void FrameRate_SceneBegin(int64_t now);
// The frame's scene ended at `now`: its rate is recorded.
void FrameRate_SceneEnd(int64_t now);
// The frame waited for the vertical blank and presented from `waitStart` to `presented`.
void FrameRate_Presented(int64_t waitStart, int64_t presented);
// Records one drawn frame's rate.
void FrameRate_Record(int32_t framesPerSecond);
const FrameRateStatistics& FrameRate_Statistics();

// Writes the statistics to the debug console: a rule of 63 hyphens, "minFPS, maxFPS, avgFPS",
// the three numbers and the rule again.
void Display_LogFrameRates();
// The shutdown step: logs the statistics, then starts them over for a following pass.
void FrameRateLog_Free();
