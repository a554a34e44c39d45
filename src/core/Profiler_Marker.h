// The profiler's marker calls, as every subsystem makes them.
//
// A marker site tests the one byte Profiler_Active and only then calls Profiler_Begin and, once
// its work is done, Profiler_End: with the profiler off a marker costs that test. The profiler
// itself (frames, the call tree, samples and the report) is devtools/Profiler.h: it installs the
// entries Profiler_Begin and Profiler_End call, and it is the only one that sets Profiler_Active,
// so a marker site never calls in before they are installed.
#pragma once

#include <cstdint>

// Marker categories: the top 4 bits of a marker's key.
constexpr uint32_t PROFILER_CATEGORY_BUILTIN = 0; // id: the built-in's index in the function table
constexpr uint32_t PROFILER_CATEGORY_CODE = 1;    // id: the code entry's index
constexpr uint32_t PROFILER_CATEGORY_RUNNER = 6;  // id: a stage of the runner (Step_ProfilerMarkerName)

// Set while the current frame is profiled: every marker site reads it before it calls in.
extern uint8_t Profiler_Active;
// The profiler's own time in the previous frame (microseconds), which the frame pacing leaves
// out of the frame's time while Profiler_Active is set.
extern uint64_t Profiler_LastFrameOverhead;

// Opens a marker under the innermost open one; only called while Profiler_Active is set.
void Profiler_Begin(uint32_t category, uint32_t id);
// Closes the innermost marker (nothing when none is open); only called while Profiler_Active
// is set, once for every Profiler_Begin.
void Profiler_End();
// Profiler_End when Profiler_Active is set: for sites that leave their work early.
void Profiler_EndMarker();

// What Profiler_Begin and Profiler_End call (core's hook `profiler`; a null entry does nothing).
struct ProfilerMarkerHooks {
    void (*begin)(uint32_t category, uint32_t id);
    void (*end)();
};

// Opens a marker for the scope when the profiler is active.
class ProfilerMarkerScope {
public:
    ProfilerMarkerScope(uint32_t category, uint32_t id) : open_(Profiler_Active != 0) {
        if (open_) Profiler_Begin(category, id);
    }
    ~ProfilerMarkerScope() {
        if (open_ && Profiler_Active != 0) Profiler_End();
    }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    bool open_;
};
