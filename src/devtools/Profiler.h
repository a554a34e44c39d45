// The profiler: where the runner spends each frame.
//
// Marker sites all over the runner (core/Profiler_Marker.h) open and close markers while
// Profiler_Active is set; the markers form a call tree whose nodes keep their calls and time,
// with the same marker appearing once under each parent it was opened under. Per frame the
// profiler keeps the frame and step times, and, when it streams, appends every node's time in
// the frame to a sample buffer the debugger fetches with its update request.
//
// Two ways in: the debugger switches profiling on and off (Profiler_SetEnabled), or
// "-profiledump <file> <seconds>" profiles from the start and writes a text report every
// period and once more when the run ends. Every stored time stamp is the clock less the
// profiler's own time, so the reports leave the profiler out. Main thread only; the debugger's
// service thread suspends the profiler for as long as it runs.
#pragma once

#include "core/Profiler_Marker.h"

#include <cstdint>
#include <string>
#include <vector>

class DebugWriter;

// One node of the call tree (nodes refer to each other by index; record 0 is the root).
struct ProfilerMarkerRecord {
    uint32_t key;       // category << 28 | marker id
    uint64_t calls;     // completed calls since the last reset
    uint64_t time;      // microseconds since the last reset
    int32_t firstChild; // -1 none
    int32_t nextSibling;
    uint32_t frameTime; // microseconds in the current frame
};

struct ProfilerStackEntry {
    uint32_t category;
    uint32_t id;
    int32_t record;
    uint64_t start; // clock less the profiler's own time
};

// Samples are not kept beyond this many words: a debugger that enables profiling and never
// fetches loses frames rather than memory.
constexpr int32_t PROFILER_SAMPLE_CAPACITY = 32768;
constexpr int32_t PROFILER_SAMPLE_LIMIT = 16 * 1024 * 1024;

class CProfiler {
public:
    // Sets the profiler up (again): `dumpFile` non-null makes a dump run of `periodSeconds`
    // between reports (0: only at the end of the run). Without a dump file the profiler waits
    // for the debugger and streams samples, except in version-2 mode (`version2`).
    static void Init(const char* dumpFile, int32_t periodSeconds, bool version2);
    static void BeginFrame();
    static void EndFrame();
    static void BeginStep();
    static void EndStep();
    // Frees everything; the profiler is uninitialised again.
    static void Shutdown();

    uint64_t overhead = 0;
    std::vector<ProfilerStackEntry> stack;
    std::vector<ProfilerMarkerRecord> markers;
    bool initialised = false;
    bool enabled = false;
    bool suspended = false;
    bool inFrame = false;
    bool streaming = false;
    bool dumping = false;
    std::string dumpFile;
    uint64_t lastDumpTime = 0;
    std::vector<std::string> codeNames;
    bool codeNamesBuilt = false;
    int32_t dumpPeriod = 0;
    int32_t frames = 0;
    uint64_t frameStart = 0;
    uint64_t frameTotal = 0;
    uint64_t betweenFramesTotal = 0;
    uint64_t stepStart = 0;
    uint64_t stepTotal = 0;
    uint64_t lastStepTime = 0;
    int32_t current = 0;
    std::vector<uint32_t> samples; // the streamed words; capacity() is the sample capacity
};
extern CProfiler g_Profiler;

// The debugger's switch; turning it off clears Profiler_Active at once.
void Profiler_SetEnabled(bool enabled);
// Held while the debugger holds the main thread; suspending clears Profiler_Active at once.
void Profiler_SetSuspended(bool suspended);
// Writes the results since the last reset and the samples into a debugger reply, then resets
// them; during a frame, or before any profiled frame, only s32 0 (the data are kept).
void Profiler_WriteSamples(DebugWriter& reply);
// Writes the report file (a line on the debug console says where).
void Profiler_DumpToFile();
// The report at the end of the run, when a dump was asked for.
void Profiler_DumpIfEnabled();

// The report's text as Profiler_DumpToFile writes it.
std::string Profiler_Report();
// The name a marker has in the report: a built-in's registered name, a code entry's name,
// "[stage]" for the runner's own markers, else "<?>".
std::string Profiler_MarkerName(uint32_t key);
// The platform name of the report's first line for a platform code ("?" for unknown codes).
const char* Profiler_PlatformName(int32_t code);
// The platform code the IDE's tools are given: the report's first line and the debugger's
// structure packet. The IDE knows the runner's platform by this code and expects 0 (Win32) from
// a desktop runner; a code it does not know may make it refuse or misread the data. Scripts
// still see the platform the runner runs on (os_type).
constexpr int32_t PROFILER_IDE_PLATFORM = 0;
