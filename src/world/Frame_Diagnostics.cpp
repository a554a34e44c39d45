/*
 * Keeps the overlay's mode word and brackets frame work with scope objects that open a profiler
 * marker or timing bar when constructed and close it when destroyed.
 */
#include "world/Frame_Diagnostics.h"

namespace {
int32_t s_debugDisplay = 0;
} // namespace

int32_t Frame_DebugDisplay() {
    return s_debugDisplay;
}

void Frame_SetDebugDisplay(int32_t word) {
    s_debugDisplay = word;
}

bool Frame_Profiling() {
    return Profiler_Active != 0;
}

FrameProfileScope::FrameProfileScope(int32_t marker) {
    // Remembered so that a profiler switched on inside the scope gets no end without a begin.
    open_ = Profiler_Active != 0;
    if (open_) Profiler_Begin(PROFILER_CATEGORY_RUNNER, static_cast<uint32_t>(marker));
}

FrameProfileScope::~FrameProfileScope() {
    // A profiler suspended meanwhile has emptied its stack at the frame's start already.
    if (open_ && Profiler_Active != 0) Profiler_End();
}

FrameBarScope::FrameBarScope(uint32_t colour, const char* name) {
    if (World_Hooks().diagnostics.barBegin != nullptr) World_Hooks().diagnostics.barBegin(colour, name);
}

FrameBarScope::~FrameBarScope() {
    if (World_Hooks().diagnostics.barEnd != nullptr) World_Hooks().diagnostics.barEnd();
}
