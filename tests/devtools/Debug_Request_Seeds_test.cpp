// The seed inputs of the debugger link's fuzz target, replayed through the target's own serving
// code: every seed is served without a fault, leaves the code's bytes as they were and the world
// as it found it, and the runs after breakpoints and steps give the result the bytes give.
#include "core/vm/VM_TestSupport.h"

#include "devtools/Debug_Breakpoints.h"
#include "devtools/Debug_Commands.h"
#include "devtools/Debug_Link.h"
#include "world/Run_Main.h"

#define DEBUG_REQUEST_NO_FUZZ_ENTRY
#include "../../fuzz/debug_request.cpp"
#undef DEBUG_REQUEST_NO_FUZZ_ENTRY

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DebugRequestSeedsTest {

// One corpus file: its name, used as the trace label, and its raw bytes.
struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Reads every file of the corpus folder whole, as binary; a missing folder makes
// directory_iterator throw.
std::vector<Seed> ReadSeeds() {
    std::vector<Seed> seeds;
    const std::filesystem::path folder = std::filesystem::path(RUNNER_SOURCE_DIR) / "fuzz" / "corpus" / "debug_request";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.push_back({entry.path().filename().string(),
                         std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return seeds;
}

// Drops every error report, so seeds that provoke errors print nothing.
void Quiet(const char*) {}

class DebugRequestSeeds : public vm_test::VMTest {
protected:
    // Saves the reporter and running flag for TearDown, and bounds every watch a seed asks for at
    // 20000 steps.
    void SetUp() override {
        VMTest::SetUp();
        savedReporter = Error_SetReporter(Quiet);
        savedRunning = Run_GetRunning();
        Run_SetRunning(0);
        Debug_SetWatchStepLimit(20000);
        ASSERT_TRUE(Debug_StartServer(0));
    }
    // Undoes SetUp in reverse order, restoring the saved reporter and running flag.
    void TearDown() override {
        Debug_Shutdown();
        Debug_SetWatchStepLimit(0);
        Run_SetRunning(savedRunning);
        Error_SetReporter(savedReporter);
        VMTest::TearDown();
    }
    ErrorReporter savedReporter = nullptr;
    int savedRunning = 0;
};

TEST_F(DebugRequestSeeds, EverySeedIsServedAndLeavesTheCodeAndTheLinkAsTheyWere) {
    const std::vector<Seed> seeds = ReadSeeds();
    // Guards against an empty or misplaced corpus passing vacuously.
    ASSERT_GE(seeds.size(), 10u);
    int32_t withBreakpoints = 0, runs = 0;
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const DebugRequestFuzz::Served served = DebugRequestFuzz::Serve(seed.bytes.data(), seed.bytes.size());
        EXPECT_TRUE(served.codeIntact);
        if (served.breakpoints > 0) ++withBreakpoints;
        if (served.ran) {
            ++runs;
            // main computes 1 + 7, so breakpoints and steps may pause it but never change the 8.
            EXPECT_EQ(served.result, 8) << "1 + scr_seven(), whatever stopped it on the way";
        }
        // After every seed the shared debugger state must be back to rest (no breakpoints, not
        // paused, no handles, step mode -1, no error), so one seed's leftovers cannot change how
        // the next seed is served.
        EXPECT_EQ(Debug_BreakpointCount(), 0);
        EXPECT_FALSE(Debug_IsPaused());
        EXPECT_EQ(Debug_Handles().Count(), 0u);
        EXPECT_EQ(g_VMDebug.stepMode, -1);
        EXPECT_FALSE(g_ErrorState.errorOccurred);
    }
    // Checked over the whole corpus, so a corpus whose breakpoints or runs never take effect fails
    // instead of passing.
    EXPECT_GE(withBreakpoints, 2) << "the seeds' breakpoints name instructions of the world's code";
    EXPECT_GE(runs, 3);
}

TEST_F(DebugRequestSeeds, AWatchThatNeverEndsIsGivenUpAtTheLimitAndTheNextOneStillRuns) {
    gamefile::BytecodeSymbols none;
    const std::vector<uint8_t> loop = gamefile::Assemble("top:\nb top", none).bytes;
    const std::vector<uint8_t> value = gamefile::Assemble("push.d 42\nconv.d.v\nret.v", none).bytes;
    // A distinct program limit lets the test see it restored after the watch's own limit.
    VM_SetStepLimit(123456);
    vm_test::Held endless(make_undefined());
    // `b top` branches to itself forever, so only the watch step limit of 20000 set in SetUp can
    // end it; the watch then returns false.
    EXPECT_FALSE(Debug_EvaluateWatch(loop, &endless.v));
    EXPECT_EQ(vm_test::TextOf(endless.v), "Unable to evaluate");
    EXPECT_FALSE(g_ErrorState.errorOccurred) << "a failed watch is the watch's alone";
    EXPECT_EQ(VM_StepLimit(), 123456) << "the program's limit is back after the watch";
    vm_test::Held fine(make_undefined());
    // Pushes 42 as a double, converts it to a variant and returns it.
    EXPECT_TRUE(Debug_EvaluateWatch(value, &fine.v));
    EXPECT_EQ(RValue_Kind(fine.v), VALUE_REAL);
    EXPECT_EQ(fine.v.real, 42);
}

} // namespace DebugRequestSeedsTest
