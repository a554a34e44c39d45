// The profiler's frames, markers and samples. The report is Profiler_Report.cpp.
#include "devtools/Profiler.h"

#include "core/Core_Hooks.h"
#include "core/Support_Timer.h"
#include "devtools/Debug_Clock.h"
#include "devtools/Debug_Wire.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"

// The one instance: the static methods and the free functions all work on it, so there is a single
// call tree and a single overhead count.
CProfiler g_Profiler;

namespace {

constexpr size_t kFirstStackCapacity = 10;
// Room for 128 records up front; FindOrAddChild doubles it from there.
constexpr size_t kFirstMarkerCapacity = 128;
constexpr uint32_t kIdMask = 0x0FFFFFFFu;

// The category takes the top four bits and the id the lower 28, so category 2 with id 21 gives
// 0x20000015. Id bits above the mask are dropped, otherwise they would change the category.
uint32_t KeyOf(uint32_t category, uint32_t id) {
    return (category << 28) | (id & kIdMask);
}

ProfilerMarkerRecord NewRecord(uint32_t key) {
    return ProfilerMarkerRecord{key, 0, 0, -1, -1, 0};
}

// The marker table and the stack start over with the root alone.
void ResetTree(CProfiler& p) {
    // The stack goes with the table because its entries hold record indices, which mean nothing
    // once the markers are cleared.
    p.stack.clear();
    p.markers.clear();
    p.markers.push_back(NewRecord(0));
    p.current = 0;
}

// The child of the current node with this key, appended (and linked last) when there is none.
int32_t FindOrAddChild(CProfiler& p, uint32_t category, uint32_t id) {
    const uint32_t key = KeyOf(category, id);
    int32_t last = -1;
    for (int32_t child = p.markers[static_cast<size_t>(p.current)].firstChild; child >= 0;
         child = p.markers[static_cast<size_t>(child)].nextSibling) {
        if (p.markers[static_cast<size_t>(child)].key == key) return child;
        last = child;
    }
    // The table doubles before it is full.
    if (p.markers.size() + 1 >= p.markers.capacity()) p.markers.reserve(p.markers.capacity() * 2);
    const auto index = static_cast<int32_t>(p.markers.size());
    p.markers.push_back(NewRecord(key));
    // Only the parent's first child hangs on the parent itself; later ones hang on the sibling
    // found last, so children stay in the order they were first opened.
    if (last < 0)
        p.markers[static_cast<size_t>(p.current)].firstChild = index;
    else
        p.markers[static_cast<size_t>(last)].nextSibling = index;
    return index;
}

// Appends one frame's words: frame time, step time, n, then n triples when n is above 1.
void StreamFrame(CProfiler& p, uint64_t frameTime) {
    const size_t n = p.markers.size();
    // The most words this frame can take: with an empty buffer and 4 records it is 15. A frame
    // that would pass the limit is left out whole, so the buffer never ends in a partial frame.
    const size_t needed = p.samples.size() + 3 * n + 3;
    if (needed > static_cast<size_t>(PROFILER_SAMPLE_LIMIT)) return;
    size_t capacity = p.samples.capacity() > 0 ? p.samples.capacity() : PROFILER_SAMPLE_CAPACITY;
    while (needed > capacity) capacity *= 2;
    if (capacity > p.samples.capacity()) p.samples.reserve(capacity);
    p.samples.push_back(static_cast<uint32_t>(frameTime));
    p.samples.push_back(static_cast<uint32_t>(p.lastStepTime));
    p.samples.push_back(static_cast<uint32_t>(n));
    if (n <= 1) return;
    // Triples follow the table's order, so a triple's position is its record index. The table only
    // grows between resets, which keeps the indices of earlier buffered frames valid.
    for (ProfilerMarkerRecord& record : p.markers) {
        const uint32_t category = record.key >> 28;
        // Category and id are packed in decimal here, unlike the key: category 2 with id 21
        // becomes 200021.
        p.samples.push_back(category * 100000u + (record.key & kIdMask));
        p.samples.push_back(record.frameTime);
        // Cleared once written, so the next frame's time starts from zero.
        record.frameTime = 0;
        // Two links share one word, the sibling in the upper half and the child in the lower. None
        // (-1) turns into 0xFFFF, so sibling 5 without a child is 0x0005FFFF.
        p.samples.push_back((static_cast<uint32_t>(static_cast<uint16_t>(record.nextSibling)) << 16) |
                            static_cast<uint16_t>(record.firstChild));
    }
}

// The markers' entries, installed by Init.
void MarkerBegin(uint32_t category, uint32_t id) {
    CProfiler& p = g_Profiler;
    const uint64_t t1 = Debug_Clock();
    // The tree is empty after Shutdown, and FindOrAddChild needs a root to search from.
    if (p.markers.empty()) ResetTree(p);
    p.current = FindOrAddChild(p, category, id);
    p.stack.push_back(ProfilerStackEntry{category, id & kIdMask, p.current, 0});
    const uint64_t t2 = Debug_Clock();
    p.overhead += t2 - t1;
    p.stack.back().start = t2 - p.overhead;
}

// Closes the innermost open marker. Its time includes that of markers nested in it, less the
// overhead they added. The current node returns to the enclosing marker, or to the root when none
// is open.
void MarkerEnd() {
    CProfiler& p = g_Profiler;
    // Unbalanced closes are ignored rather than read past the stack.
    if (p.stack.empty()) return;
    const uint64_t now = Debug_Clock() - p.overhead;
    const ProfilerStackEntry entry = p.stack.back();
    p.stack.pop_back();
    const auto elapsed = static_cast<uint32_t>(now - entry.start);
    if (entry.record >= 0 && static_cast<size_t>(entry.record) < p.markers.size()) {
        ProfilerMarkerRecord& record = p.markers[static_cast<size_t>(entry.record)];
        record.calls += 1;
        record.time += elapsed;
        record.frameTime += elapsed;
    }
    p.current = p.stack.empty() ? 0 : p.stack.back().record;
}

} // namespace

// Starts from a cleared state, so it can be called again for a new run. Profiler_Active stays 0
// here even in a dump run; the first BeginFrame sets it.
void CProfiler::Init(const char* dumpFile, int32_t periodSeconds, bool version2) {
    CProfiler& p = g_Profiler;
    Shutdown();
    // The hook set is read, changed and put back so that the other entries stay installed.
    CoreHooks core = Core_Hooks();
    core.profiler = {MarkerBegin, MarkerEnd};
    Core_SetHooks(core);
    p.dumping = dumpFile != nullptr;
    p.initialised = true;
    p.enabled = p.suspended = p.inFrame = false;
    // Samples serve only a debugger that fetches them, so a dump run does without them.
    p.streaming = dumpFile == nullptr && !version2;
    p.lastDumpTime = 0;
    p.codeNames.clear();
    p.codeNamesBuilt = false;
    p.dumpFile.clear();
    p.frames = 0;
    p.frameStart = p.frameTotal = p.betweenFramesTotal = 0;
    p.stepStart = p.stepTotal = p.lastStepTime = 0;
    p.overhead = 0;
    p.dumpPeriod = periodSeconds;
    p.stack.reserve(kFirstStackCapacity);
    p.markers.reserve(kFirstMarkerCapacity);
    Profiler_Active = 0;
    ResetTree(p);
    if (p.streaming) p.samples.reserve(PROFILER_SAMPLE_CAPACITY);
    // A dump run has no debugger to switch it on, so it enables itself.
    if (p.dumping) {
        p.enabled = true;
        // A bare file name goes to the save area.
        p.dumpFile = Filename_Dir(dumpFile).empty() ? LoadSave_SavePath(dumpFile) : std::string(dumpFile);
    }
}

// Decides once per frame whether markers are live, so enabling or resuming takes effect here and
// not in the middle of a frame. The tree is kept; only the open markers are dropped.
void CProfiler::BeginFrame() {
    CProfiler& p = g_Profiler;
    if (!p.enabled || p.suspended) {
        Profiler_Active = 0;
        // Zero means no previous frame. The next profiled frame then adds nothing to
        // betweenFramesTotal, which keeps a pause out of it.
        p.frameStart = 0;
        return;
    }
    Profiler_Active = 1;
    p.inFrame = true;
    Profiler_LastFrameOverhead = p.overhead;
    p.overhead = 0;
    // Entries left open carry starts reckoned with the old overhead, which has just been zeroed.
    // Their late closes find an empty stack and are ignored.
    p.stack.clear();
    p.current = 0;
    const uint64_t t = Debug_Clock();
    // Measured from one frame's start to the next on the plain clock, so it covers the frame
    // itself and whatever runs after it.
    if (p.frameStart != 0) p.betweenFramesTotal += t - p.frameStart;
    p.frameStart = t;
}

void CProfiler::EndFrame() {
    CProfiler& p = g_Profiler;
    // Cleared even when profiling went off during the frame, because Profiler_WriteSamples refuses
    // to answer while it is set.
    p.inFrame = false;
    if (Profiler_Active == 0) return;
    ++p.frames;
    const uint64_t t = Debug_Clock();
    // The overhead was zeroed at the frame's start, so all of it belongs to this frame: start
    // 5000, end 21000 and overhead 400 give 15600 microseconds.
    const uint64_t frameTime = t - p.overhead - p.frameStart;
    p.frameTotal += frameTime;
    if (p.streaming) StreamFrame(p, frameTime);
    if (p.dumping && p.dumpPeriod > 0) {
        // The first profiled frame only starts the period, so the first report comes a full period
        // later. The dump resets no totals, so each report covers the time since the last reset.
        if (p.lastDumpTime == 0) p.lastDumpTime = t;
        if (t - p.lastDumpTime > static_cast<uint64_t>(p.dumpPeriod) * 1000000u) {
            Profiler_DumpToFile();
            p.lastDumpTime = t;
        }
    }
}

// BeginStep and EndStep must fall in the same frame, since BeginFrame zeroes the overhead both
// subtract. The clock is read before the marker opens, and EndStep closes the marker before
// reading it again, so the marker lies inside the step.
void CProfiler::BeginStep() {
    CProfiler& p = g_Profiler;
    p.stepStart = Debug_Clock() - p.overhead;
    p.lastStepTime = 0;
    Profiler_Begin(PROFILER_CATEGORY_RUNNER, 21);
}

void CProfiler::EndStep() {
    CProfiler& p = g_Profiler;
    Profiler_End();
    const uint64_t stepTime = Debug_Clock() - p.overhead - p.stepStart;
    p.stepTotal += stepTime;
    p.lastStepTime = stepTime;
}

// The end-of-run report has to be written before this, as Profiler_DumpIfEnabled does nothing once
// initialised and dumpFile are cleared. The marker hooks stay installed, with Profiler_Active at
// 0.
void CProfiler::Shutdown() {
    CProfiler& p = g_Profiler;
    p.stack = {};
    p.markers = {};
    p.samples = {};
    p.codeNames = {};
    p.codeNamesBuilt = false;
    p.dumpFile.clear();
    p.initialised = false;
    p.enabled = false;
    p.inFrame = false;
    p.current = 0;
    Profiler_Active = 0;
}

void Profiler_SetEnabled(bool enabled) {
    g_Profiler.enabled = enabled;
    if (!enabled) Profiler_Active = 0;
}

void Profiler_SetSuspended(bool suspended) {
    g_Profiler.suspended = suspended;
    if (suspended) Profiler_Active = 0;
}

// A reply in the middle of a frame would reset the tree under open markers, hence the refusal.
// Times leave as milliseconds: a frameTotal of 16500 is sent as 16.5.
void Profiler_WriteSamples(DebugWriter& reply) {
    CProfiler& p = g_Profiler;
    if (p.inFrame || p.frames == 0) {
        reply.S32(0);
        return;
    }
    reply.S32(p.frames);
    reply.F32(static_cast<float>(p.frameTotal) / 1000.0f);
    reply.F32(static_cast<float>(p.stepTotal) / 1000.0f);
    reply.F32(static_cast<float>(p.betweenFramesTotal) / 1000.0f);
    const auto n = static_cast<int32_t>(p.markers.size());
    reply.S32(n);
    // A count of 1 is the root alone, and no records follow it.
    if (n > 1) {
        for (const ProfilerMarkerRecord& record : p.markers) {
            reply.U32((record.key >> 28) * 100000u + (record.key & kIdMask));
            reply.U32(static_cast<uint32_t>(record.calls));
            reply.U32(static_cast<uint32_t>(record.time));
            reply.S32(record.firstChild);
            reply.S32(record.nextSibling);
        }
    }
    if (p.streaming) {
        reply.U32(1);
        reply.Raw(p.samples.data(), p.samples.size() * sizeof(uint32_t));
        p.samples.clear();
    } else {
        reply.U32(0);
    }
    p.frames = 0;
    p.frameTotal = p.stepTotal = p.betweenFramesTotal = 0;
    // Tree and samples are dropped together, because the samples refer to records by their index.
    ResetTree(p);
}
