/*
 * Stores a copy of the installed diagnostics calls and the overlay mode word in file statics. It
 * also supplies scopes that bracket a block with a runner profiler marker or an overlay timing
 * bar, each doing nothing when its profiler state or call is absent.
 */
#include "world/Frame_Diagnostics.h"

namespace {
FrameDiagnostics s_diagnostics{};
int32_t s_debugDisplay = 0;
} // namespace

void Frame_SetDiagnostics(const FrameDiagnostics& diagnostics) {
    s_diagnostics = diagnostics;
}

const FrameDiagnostics& Frame_Diagnostics() {
    return s_diagnostics;
}

int32_t Frame_DebugDisplay() {
    return s_debugDisplay;
}

void Frame_SetDebugDisplay(int32_t word) {
    s_debugDisplay = word;
}

bool Frame_Profiling() {
    return Profiler_Active != 0;
}

// open_ records whether this scope began a marker, so the destructor never ends a marker it did
// not begin.
FrameProfileScope::FrameProfileScope(int32_t marker) {
    open_ = Profiler_Active != 0;
    if (open_) Profiler_Begin(PROFILER_CATEGORY_RUNNER, static_cast<uint32_t>(marker));
}

FrameProfileScope::~FrameProfileScope() {
    // A profiler suspended meanwhile has emptied its stack at the frame's start already.
    if (open_ && Profiler_Active != 0) Profiler_End();
}

FrameBarScope::FrameBarScope(uint32_t colour, const char* name) {
    if (s_diagnostics.barBegin != nullptr) s_diagnostics.barBegin(colour, name);
}

FrameBarScope::~FrameBarScope() {
    // The end call is checked on its own when the scope closes, apart from the begin call's check.
    if (s_diagnostics.barEnd != nullptr) s_diagnostics.barEnd();
}
