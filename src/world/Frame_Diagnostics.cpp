#include "world/Frame_Diagnostics.h"

namespace {
FrameDiagnostics s_diagnostics{};
} // namespace

void Frame_SetDiagnostics(const FrameDiagnostics& diagnostics) {
    s_diagnostics = diagnostics;
}

const FrameDiagnostics& Frame_Diagnostics() {
    return s_diagnostics;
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
