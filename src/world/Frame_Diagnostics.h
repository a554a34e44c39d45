// The profiler's and the debug overlay's calls made by the frame loop and its step: frame and
// step brackets and the overlay's timing bars. The profiler and the overlay install them; every
// entry may be null (nothing happens). The runner's own timing markers are opened through
// core/Profiler_Marker.h, only while Profiler_Active is set.
#pragma once

#include "core/Profiler_Marker.h"
#include "world/World_Hooks.h"

#include <cstdint>

// The marker group of the runner's own markers (their names: Step_ProfilerMarkerName).
constexpr int32_t PROFILER_RUNNER_GROUP = static_cast<int32_t>(PROFILER_CATEGORY_RUNNER);

// Profiler_Active.
bool Frame_Profiling();

// The debug overlay's mode word (devtools/Debug_Overlay.h): the value 2 shows the timing bars and the
// frame rate ("-debug", show_debug_overlay), 1 the panel, 8 the extended panel, 0x10 the audio
// source display ("-audiodebug", audio_debug), 0x20 the sync-group display.
constexpr int32_t FRAME_DEBUG_OVERLAY = 2;
int32_t Frame_DebugDisplay();
void Frame_SetDebugDisplay(int32_t word);

// Opens runner marker `marker` for the scope while the profiler is active.
class FrameProfileScope {
public:
    explicit FrameProfileScope(int32_t marker);
    ~FrameProfileScope();
    FrameProfileScope(const FrameProfileScope&) = delete;
    FrameProfileScope& operator=(const FrameProfileScope&) = delete;

private:
    bool open_ = false;
};

// Opens a timing bar of the debug overlay for the scope.
class FrameBarScope {
public:
    FrameBarScope(uint32_t colour, const char* name);
    ~FrameBarScope();
    FrameBarScope(const FrameBarScope&) = delete;
    FrameBarScope& operator=(const FrameBarScope&) = delete;
};
