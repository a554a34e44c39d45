/*
 * Keeps the run's frame-rate statistics from clock readings the caller passes in. A scene begin,
 * its scene end and the previous frame's wait-and-present time together give one rate.
 * FrameRateLog_Free logs the statistics and then resets them.
 */
#include "gfx/GR_FrameRate.h"

#include "core/Console_Output.h"

#include <algorithm>

namespace {

// A frame takes part once more than this many frames were drawn before it.
constexpr int32_t kFramesLeftOut = 100;
constexpr const char kRule[] = "---------------------------------------------------------------\n";
static_assert(sizeof kRule == 65, "63 hyphens and a line end");

FrameRateStatistics s_statistics;

} // namespace

void FrameRate_SceneBegin(int64_t now) {
    s_statistics.sceneBegin = now;
}

void FrameRate_SceneEnd(int64_t now) {
    // A scene end without a begin records nothing; setting sceneBegin back to -1 makes a second
    // end a no-op.
    if (s_statistics.sceneBegin < 0) return;
    const int64_t total = now - s_statistics.sceneBegin + s_statistics.previousPresentTime;
    s_statistics.sceneBegin = -1;
    int32_t rate = 0;
    if (total > 0) {
        // Example: T = 15000 and P = 1667 give 16667 microseconds, 59.998 frames per second,
        // recorded as 59.
        const float perSecond = static_cast<float>(1000000.0 / static_cast<double>(total));
        rate = perSecond >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(perSecond);
    }
    FrameRate_Record(rate);
}

void FrameRate_Presented(int64_t waitStart, int64_t presented) {
    // A clock that reads backwards gives a time of 0, never a negative one.
    s_statistics.previousPresentTime = std::max<int64_t>(presented - waitStart, 0);
}

void FrameRate_Record(int32_t framesPerSecond) {
    FrameRateStatistics& s = s_statistics;
    if (s.drawnFrames > kFramesLeftOut) {
        s.minimum = std::min(s.minimum, framesPerSecond);
        s.maximum = std::max(s.maximum, framesPerSecond);
        // With an old average of 30 and a new rate of 60, the average becomes 45.
        s.average = static_cast<int32_t>((int64_t{framesPerSecond} + s.average) / 2);
    }
    if (s.drawnFrames < INT32_MAX) ++s.drawnFrames;
}

const FrameRateStatistics& FrameRate_Statistics() {
    return s_statistics;
}

void Display_LogFrameRates() {
    g_DebugConsole->Output("%s", kRule);
    g_DebugConsole->Output("minFPS, maxFPS, avgFPS\n");
    g_DebugConsole->Output("%d, %d, %d\n", s_statistics.minimum, s_statistics.maximum, s_statistics.average);
    g_DebugConsole->Output("%s", kRule);
}

void FrameRateLog_Free() {
    Display_LogFrameRates();
    s_statistics = FrameRateStatistics{};
}
