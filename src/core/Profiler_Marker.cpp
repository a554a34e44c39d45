/*
 * Forwards marker calls to the profiler entries in Core_Hooks, looked up at each call; only
 * Profiler_EndMarker tests Profiler_Active itself.
 */
#include "core/Profiler_Marker.h"

#include "core/Core_Hooks.h"

uint8_t Profiler_Active = 0;
uint64_t Profiler_LastFrameOverhead = 0;

void Profiler_Begin(uint32_t category, uint32_t id) {
    if (Core_Hooks().profiler.begin != nullptr) Core_Hooks().profiler.begin(category, id);
}

void Profiler_End() {
    if (Core_Hooks().profiler.end != nullptr) Core_Hooks().profiler.end();
}

void Profiler_EndMarker() {
    if (Profiler_Active != 0) Profiler_End();
}
