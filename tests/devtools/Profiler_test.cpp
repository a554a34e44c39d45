// The profiler on a clock driven by hand: the call tree, frames and steps, the samples the
// debugger fetches and the text report.
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Support_Timer.h"
#include "devtools/Debug_Wire.h"
#include "devtools/Profiler.h"
#include "load/Game_Load.h"
#include "platform/File_SaveArea.h"
#include "support/Console_Capture.h"
#include "support/Test_Clock.h"
#include "support/Text_Count.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Words of a reply as a reader sees them.
struct ProfilerTest_Reply {
    // Held by reference: the writer has to outlive the reader.
    const DebugWriter& writer;
    // The next byte to read. Each read moves it on by 4 and checks no bounds, so tests compare the
    // reply's size first or read only what they know was written; a test may also set it to skip
    // words.
    size_t at = 0;
    int32_t S32() {
        int32_t v = 0;
        // Copied rather than cast, so that neither the alignment of the reply's bytes nor their
        // type matters.
        std::memcpy(&v, writer.Data() + at, 4);
        at += 4;
        return v;
    }
    uint32_t U32() { return static_cast<uint32_t>(S32()); }
    float F32() {
        float v = 0;
        std::memcpy(&v, writer.Data() + at, 4);
        at += 4;
        return v;
    }
};

class Profiler : public ::testing::Test {
protected:
    void SetUp() override {
        clock.now += 1000; // the clock reads 1000 from here on
    }
    void TearDown() override {
        // The profiler's state is global, so it is put back after each test; the overhead handed
        // to the next frame is a separate global and is cleared by hand.
        CProfiler::Shutdown();
        Profiler_LastFrameOverhead = 0;
    }
    void Advance(int64_t microseconds) { clock.now += microseconds; }
    // A profiled frame of `length` microseconds with `work` run inside it.
    template <typename Work>
    void Frame(int64_t length, Work work) {
        CProfiler::BeginFrame();
        const int64_t start = clock.now;
        work();
        // The frame ends exactly `length` after its start, whatever the work added to the clock:
        // work that advances 650 us in a frame of 10000 still gives 10000. Work must not advance
        // further than `length`, or the clock would go back.
        clock.now = start + length;
        CProfiler::EndFrame();
    }
    // A marker with no children: the clock moves by `length` between opening and closing, so that
    // is exactly the time it gains.
    void Marker(uint32_t category, uint32_t id, int64_t length) {
        Profiler_Begin(category, id);
        Advance(length);
        Profiler_End();
    }
    TestClock clock{1000000};
    ConsoleCapture console;
};

TEST_F(Profiler, AMarkerUnderTwoParentsIsTwoNodesOfOneReportRow) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    Frame(10000, [&] {
        Profiler_Begin(PROFILER_CATEGORY_RUNNER, 4); // HandleStep
        Marker(PROFILER_CATEGORY_RUNNER, 1, 300);    // Collision_Instance
        Advance(100);
        Profiler_End();
        Profiler_Begin(PROFILER_CATEGORY_RUNNER, 10); // HandleOther
        Marker(PROFILER_CATEGORY_RUNNER, 1, 200);
        Marker(PROFILER_CATEGORY_RUNNER, 1, 50);
        Profiler_End();
    });
    // Nodes are stored in the order they were first opened: root 0, HandleStep 1, its collision 2,
    // HandleOther 3, its collision 4. The second collision under HandleOther finds node 4 again
    // and adds a call instead of a sixth node.
    const std::vector<ProfilerMarkerRecord>& m = g_Profiler.markers;
    ASSERT_EQ(m.size(), 5u);
    // root -> HandleStep -> Collision_Instance; HandleStep's sibling HandleOther -> Collision_Instance.
    EXPECT_EQ(m[0].firstChild, 1);
    // A key is the category in the bits from 28 up and the id below them. Nodes 2 and 4 have the
    // same key and differ only by their parent.
    EXPECT_EQ(m[1].key, (6u << 28) | 4);
    EXPECT_EQ(m[1].firstChild, 2);
    EXPECT_EQ(m[1].nextSibling, 3);
    EXPECT_EQ(m[2].key, (6u << 28) | 1);
    EXPECT_EQ(m[3].key, (6u << 28) | 10);
    EXPECT_EQ(m[3].firstChild, 4);
    EXPECT_EQ(m[4].key, (6u << 28) | 1);
    // A node's time includes its children: 300 us in the collision marker and 100 us of its own.
    EXPECT_EQ(m[1].time, 400u);
    EXPECT_EQ(m[2].calls, 1u);
    EXPECT_EQ(m[4].calls, 2u);
    EXPECT_EQ(m[4].time, 250u);

    // The report adds up nodes with the same key, wherever they are in the tree: 300 us from node
    // 2 and 250 us from node 4 make one row.
    const std::string report = Profiler_Report();
    EXPECT_EQ(TextCount(report, "[Collision_Instance]"), 1) << report;
    // 550 us in 3 calls over one frame.
    EXPECT_NE(report.find(String_Format("%-50s %-12.3f %-12.3f %.3f", "[Collision_Instance]", 0.55, 0.550f / 3, 3.0)),
              std::string::npos)
        << report;
}

TEST_F(Profiler, ADumpRunProfilesFromItsFirstFrameAndTheWholeReportReadsSo) {
    GameData& game = Game_Data();
    // The game data are shared by the whole process, so the name is put back at the end.
    const std::string savedName = game.file_name;
    game.file_name = "/games/shooter.win";
    // The report takes built-ins' names from the function table by id. Two entries are added only
    // when the table is empty, and only then is it freed at the end; their routines may be null
    // because just the names are read. The expected text asks the table for the names, so it holds
    // in both cases.
    const bool freeFunctions = Function_Count() == 0;
    if (freeFunctions) {
        Function_Add("draw_sprite", nullptr, 4, 0);
        Function_Add("instance_create", nullptr, 3, 0);
    }
    // Code entries 0 to 3, the last one profiled.
    std::vector<std::unique_ptr<CCode>> codes;
    // The report finds the profiled entry's name by the marker's id 3, so the entries are kept
    // alive until after the report is made.
    for (int32_t index = 0; index < 4; ++index) codes.push_back(std::make_unique<CCode>(index, 0));
    codes[3]->m_name = "gml_Object_obj_player_Step_0";

    // A dump file's name is enough to turn profiling on: there is no Profiler_SetEnabled here,
    // unlike in the runs without a file.
    CProfiler::Init("/tmp/never-written.txt", 0, false);
    EXPECT_TRUE(g_Profiler.enabled);
    EXPECT_FALSE(g_Profiler.streaming) << "a dump run streams nothing";
    for (int frame = 0; frame < 2; ++frame) {
        Frame(16000, [&] {
            CProfiler::BeginStep();
            Profiler_Begin(PROFILER_CATEGORY_CODE, 3);
            // Built-in 1 is opened first but takes half as long as built-in 0. The report lists 0
            // before 1, which shows that rows go by time, longest first, not by order of opening.
            Marker(PROFILER_CATEGORY_BUILTIN, 1, 500);
            Marker(PROFILER_CATEGORY_BUILTIN, 0, 1000);
            Profiler_End();
            Marker(PROFILER_CATEGORY_RUNNER, 99, 100); // a stage without a name
            // Fills the step up to 10 ms: 500 + 1000 + 100 + 8400 = 10000 us. The rest of the 16
            // ms frame lies outside the step.
            Advance(8400);
            CProfiler::EndStep();
        });
    }
    // Two frames of 16 ms, steps of 10 ms: the code entry 1.5 ms a frame.
    const std::string expected =
        std::string("/games/shooter.win (Win32)\n"
                    "Frame Count:                   2\n"
                    "Frame total ms:                32\n"
                    "Average frame time(ms):        16.00\n"
                    "Average step time(ms):         10.00\n"
                    "\n"
                    "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
                    "[DoAStep]                                          10.000       10.000       1.000\n"
                    "gml_Object_obj_player_Step_0                       1.500        1.500        1.000\n") +
        String_Format("%-50s 1.000        1.000        1.000\n", Function_Record(0)->name) +
        String_Format("%-50s 0.500        0.500        1.000\n", Function_Record(1)->name) +
        "<?>                                                0.100        0.100        1.000\n";
    EXPECT_EQ(Profiler_Report(), expected);
    if (freeFunctions) Function_Free();
    game.file_name = savedName;
}

TEST_F(Profiler, AReportWithoutFramesOrMarkersStillHasItsHeadLines) {
    CProfiler::Init("/tmp/never-written.txt", 0, false);
    const std::string report = Profiler_Report();
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The title, four lines of totals, an empty line and the column heads; no rows follow them.
    ASSERT_EQ(lines.size(), 7u) << report;
    EXPECT_EQ(lines[1], "Frame Count:                   0");
    EXPECT_EQ(lines[3], "Average frame time(ms):        0.00") << "no frames: 0, not a division by zero";
    EXPECT_EQ(lines[6].rfind("CALL", 0), 0u);
}

TEST_F(Profiler, AFrameWithOnlyTheRootStreamsThreeWords) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    CProfiler::BeginFrame();
    EXPECT_EQ(Profiler_Active, 1);
    Advance(2500);
    CProfiler::EndFrame();
    // Frame time, step time and node count. With the root alone the count is 1 and no node records
    // follow, not even the root's.
    EXPECT_EQ(g_Profiler.samples, (std::vector<uint32_t>{2500, 0, 1}));
}

TEST_F(Profiler, StreamedFramesCarryEveryNodesTimeAndLinks) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    Frame(4000, [&] {
        CProfiler::BeginStep();
        // The 30 us here and the 70 us after it make the step time of 100, which is also the frame
        // time of the step's own node.
        Marker(PROFILER_CATEGORY_BUILTIN, 7, 30);
        Advance(70);
        CProfiler::EndStep();
    });
    // frame, step, n = 3, then {id code, frame time, next sibling << 16 | first child} per node.
    EXPECT_EQ(g_Profiler.samples, (std::vector<uint32_t>{4000, 100, 3, 0, 0, 0xFFFF0001u, // the root
                                                         600021, 100, 0xFFFF0002u,        // DoAStep
                                                         7, 30, 0xFFFFFFFFu}));           // built-in 7
    // The frame times were taken: the next frame starts from 0.
    for (const ProfilerMarkerRecord& record : g_Profiler.markers) EXPECT_EQ(record.frameTime, 0u);
}

TEST_F(Profiler, SamplesAskedForDuringAFrameOrBeforeAnyFrameAreJustZero) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    DebugWriter before;
    Profiler_WriteSamples(before);
    EXPECT_EQ(before.Size(), 4u);
    Frame(1000, [] {});
    // Left open on purpose: the finished frame before it would give data, so the zero answer comes
    // from asking inside a frame.
    CProfiler::BeginFrame();
    DebugWriter during;
    Profiler_WriteSamples(during);
    ASSERT_EQ(during.Size(), 4u);
    EXPECT_EQ(ProfilerTest_Reply{during}.S32(), 0);
    EXPECT_EQ(g_Profiler.frames, 1) << "the data are kept for the next request";
}

TEST_F(Profiler, WrittenSamplesHoldTheTotalsTheTreeAndTheStreamThenStartOver) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    Frame(2000, [&] { Marker(PROFILER_CATEGORY_CODE, 12, 500); });
    // A gap between the frames, so that the start-to-start time is tested: the first frame's 2000
    // us and this 3000 put the second start 5 ms after the first.
    Advance(3000);
    Frame(3000, [&] { Marker(PROFILER_CATEGORY_CODE, 12, 250); });
    DebugWriter reply;
    Profiler_WriteSamples(reply);
    ProfilerTest_Reply r{reply};
    EXPECT_EQ(r.S32(), 2);
    EXPECT_FLOAT_EQ(r.F32(), 5.0f);
    EXPECT_FLOAT_EQ(r.F32(), 0.0f);
    EXPECT_FLOAT_EQ(r.F32(), 5.0f) << "from one frame's start to the next";
    EXPECT_EQ(r.S32(), 2);
    // A braced list is evaluated from left to right, so the words land in reply order: id code,
    // calls, time, first child, next sibling. Here a missing link is -1 in a word of its own,
    // unlike the stream's packed halves.
    const uint32_t root[5] = {r.U32(), r.U32(), r.U32(), r.U32(), r.U32()};
    EXPECT_EQ(root[0], 0u);
    EXPECT_EQ(static_cast<int32_t>(root[3]), 1);
    EXPECT_EQ(static_cast<int32_t>(root[4]), -1);
    EXPECT_EQ(r.U32(), 100012u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 750u);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.S32(), -1);
    EXPECT_EQ(r.U32(), 1u) << "streaming";
    // Two frames of 3 + 2 * 3 words each.
    EXPECT_EQ(reply.Size() - r.at, 2u * 9u * 4u);
    EXPECT_EQ(r.U32(), 2000u);
    // Writing the samples takes them: the frame count and the stream start from zero and the tree
    // shrinks back to its root.
    EXPECT_EQ(g_Profiler.frames, 0);
    EXPECT_EQ(g_Profiler.markers.size(), 1u);
    EXPECT_TRUE(g_Profiler.samples.empty());
}

TEST_F(Profiler, VersionTwoGamesAndDumpRunsStreamNoSamples) {
    CProfiler::Init(nullptr, 0, true);
    EXPECT_FALSE(g_Profiler.streaming);
    Profiler_SetEnabled(true);
    Frame(1000, [] {});
    EXPECT_TRUE(g_Profiler.samples.empty());
    DebugWriter reply;
    Profiler_WriteSamples(reply);
    // frames, three totals, n = 1 (no records), then "no stream".
    ASSERT_EQ(reply.Size(), 6u * 4u);
    ProfilerTest_Reply r{reply};
    // Skips the frame count, the three totals and the node count, 5 words of 4 bytes, to reach the
    // word that tells whether a stream follows.
    r.at = 20;
    EXPECT_EQ(r.U32(), 0u);
}

TEST_F(Profiler, SuspendingInAFrameStopsItsMarkersAndItsEndOnlyLeavesTheFrame) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    CProfiler::BeginFrame();
    Profiler_SetSuspended(true);
    EXPECT_EQ(Profiler_Active, 0);
    Advance(500);
    // The frame was begun before the suspension, so its end still has to clear inFrame, but the
    // frame is not counted.
    CProfiler::EndFrame();
    EXPECT_FALSE(g_Profiler.inFrame);
    EXPECT_EQ(g_Profiler.frames, 0);
    CProfiler::BeginFrame();
    EXPECT_EQ(Profiler_Active, 0) << "no frame is profiled while suspended";
    EXPECT_EQ(g_Profiler.frameStart, 0u);
    // Suspension is lifted and profiling switched off instead, to show that either one alone keeps
    // a frame from being profiled.
    Profiler_SetSuspended(false);
    Profiler_SetEnabled(false);
    CProfiler::BeginFrame();
    EXPECT_EQ(Profiler_Active, 0);
}

TEST_F(Profiler, AnEndWithNothingOpenIsIgnored) {
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    Frame(1000, [&] {
        // One surplus end comes before the marker and one after it. Neither may move the current
        // node above the root, or the marker would have no parent to hang on; the tree ends as the
        // root and one child.
        Profiler_End();
        Marker(PROFILER_CATEGORY_RUNNER, 4, 10);
        Profiler_End();
    });
    EXPECT_EQ(g_Profiler.markers.size(), 2u);
    EXPECT_EQ(g_Profiler.markers[1].calls, 1u);
    EXPECT_EQ(g_Profiler.current, 0);
}

TEST_F(Profiler, TheProfilersOwnTimeIsLeftOutAndHandedToTheNextFramesPacing) {
    // A clock that moves 5 us on every reading inside a marker's opening.
    CProfiler::Init(nullptr, 0, false);
    Profiler_SetEnabled(true);
    CProfiler::BeginFrame();
    class Ticking final : public ITimingSource {
    public:
        int64_t now = 0;
        int64_t NowMicroseconds() override { return now += 5; }
        void SleepMicroseconds(int64_t) override {}
    } ticking;
    // Starts from the hand-driven clock's time, so that changing the source makes no jump. Every
    // reading then costs 5 us, which makes the profiler's own readings visible.
    ticking.now = clock.now;
    Timing_SetSource(&ticking);
    Profiler_Begin(PROFILER_CATEGORY_RUNNER, 4);
    Profiler_End();
    // The ticking clock is a local of this test and must not remain the source once the test
    // returns.
    Timing_SetSource(&clock);
    // The 5 us between the opening's two readings are overhead; the 5 us from the opening's last
    // reading to the close's are the marker's time.
    EXPECT_EQ(g_Profiler.overhead, 5u);
    EXPECT_EQ(g_Profiler.markers[1].time, 5u) << "the close's own reading, not the opening's";
    CProfiler::EndFrame();
    // The start of the next frame hands the overhead over and clears it, so each frame's pacing
    // gets the overhead of the one before.
    CProfiler::BeginFrame();
    EXPECT_EQ(Profiler_LastFrameOverhead, 5u);
    EXPECT_EQ(g_Profiler.overhead, 0u);
}

// A dump file in a folder of its own, removed with it.
class ProfilerDump : public Profiler {
protected:
    void SetUp() override {
        Profiler::SetUp();
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/profiler_dumpXXXXXX";
        folder = mkdtemp(pattern);
        file = folder + "/profile.txt";
    }
    void TearDown() override {
        // The file goes first, since rmdir removes only an empty folder. When no report was
        // written, the failed remove does no harm.
        std::remove(file.c_str());
        rmdir(folder.c_str());
        Profiler::TearDown();
    }
    bool Exists() const { return access(file.c_str(), F_OK) == 0; }
    std::string folder, file;
};

TEST_F(ProfilerDump, PeriodZeroWritesTheReportOnlyAtTheEndOfTheRun) {
    CProfiler::Init(file.c_str(), 0, false);
    // 200 frames of 20 ms are 4 seconds, long enough for a period of one second to have written
    // several reports.
    for (int frame = 0; frame < 200; ++frame) Frame(20000, [] {});
    EXPECT_FALSE(Exists());
    Profiler_DumpIfEnabled();
    ASSERT_TRUE(Exists());
    EXPECT_EQ(console.debug.text, "Dumping profile data to " + file + "\n");
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "Frame Count:                   200");
}

TEST_F(ProfilerDump, PeriodOneWritesAReportEverySecond) {
    CProfiler::Init(file.c_str(), 1, false);
    int written = 0;
    for (int frame = 0; frame < 160; ++frame) {
        Frame(25000, [] {}); // 40 frames a second, 4 seconds
        // The file is deleted each time it is seen, so its next appearance is a new report and not
        // the old one.
        if (Exists()) {
            ++written;
            std::remove(file.c_str());
        }
    }
    // The first frame starts the period; "more than a second" is met at 1.025 s, 2.05 s, 3.075 s.
    EXPECT_EQ(written, 3);
}

TEST_F(ProfilerDump, ALongPeriodIsCountedIn64Bits) {
    // 4295 s in microseconds wraps to 32,704 us in 32 bits: a report every other frame.
    CProfiler::Init(file.c_str(), 4295, false);
    // These 100 seconds are far short of the period, yet each frame alone is longer than the
    // wrapped value, so a 32-bit count would show at once.
    for (int frame = 0; frame < 100; ++frame) Frame(1000000, [] {});
    EXPECT_FALSE(Exists());
}

TEST_F(ProfilerDump, AFileThatCannotBeOpenedIsToldAndProfilingGoesOn) {
    const std::string missing = folder + "/no/such/folder/p.txt";
    CProfiler::Init(missing.c_str(), 0, false);
    Frame(1000, [] {});
    Profiler_DumpIfEnabled();
    EXPECT_EQ(console.debug.text, "Dumping profile data to " + missing + "\n...FAILED to open file\n");
    Frame(1000, [] {});
    // Both frames count: a dump that fails neither switches profiling off nor clears what was
    // gathered.
    EXPECT_EQ(g_Profiler.frames, 2);
}

TEST_F(ProfilerDump, ABareFileNameGoesToTheSaveArea) {
    // The folder's name has no slash at its end, so one is added to make the save area's path and
    // the bare name join up to `file`.
    LoadSave_SetFolders((folder + "/").c_str(), nullptr, nullptr);
    CProfiler::Init("profile.txt", 0, false);
    EXPECT_EQ(g_Profiler.dumpFile, file);
    // No frame has run: the report is written all the same, with zero totals.
    Profiler_DumpIfEnabled();
    EXPECT_TRUE(Exists());
    // The folders are process-wide and this one is about to be removed, so they are reset for the
    // tests that follow.
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
}

} // namespace
