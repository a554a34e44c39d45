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
    return s_diagnostics.profilerActive != nullptr && s_diagnostics.profilerActive();
}

FrameProfileScope::FrameProfileScope(int32_t marker) {
    open_ = s_diagnostics.profilerBegin != nullptr && Frame_Profiling();
    if (open_) s_diagnostics.profilerBegin(PROFILER_RUNNER_GROUP, marker);
}

FrameProfileScope::~FrameProfileScope() {
    if (open_ && s_diagnostics.profilerEnd != nullptr) s_diagnostics.profilerEnd();
}

FrameBarScope::FrameBarScope(uint32_t colour, const char* name) {
    if (s_diagnostics.barBegin != nullptr) s_diagnostics.barBegin(colour, name);
}

FrameBarScope::~FrameBarScope() {
    if (s_diagnostics.barEnd != nullptr) s_diagnostics.barEnd();
}
