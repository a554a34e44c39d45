/*
 * Holds the profiler's on/off flag and the hooks it installs. Profiler_Begin and Profiler_End
 * forward to those hooks and do nothing while a hook is null.
 */
#include "core/Profiler_Marker.h"

uint8_t Profiler_Active = 0;
uint64_t Profiler_LastFrameOverhead = 0;

namespace {
ProfilerMarkerHooks s_markerHooks{};
} // namespace

void Profiler_SetMarkerHooks(const ProfilerMarkerHooks& hooks) {
    s_markerHooks = hooks;
}

void Profiler_Begin(uint32_t category, uint32_t id) {
    if (s_markerHooks.begin != nullptr) s_markerHooks.begin(category, id);
}

void Profiler_End() {
    if (s_markerHooks.end != nullptr) s_markerHooks.end();
}

void Profiler_EndMarker() {
    if (Profiler_Active != 0) Profiler_End();
}
