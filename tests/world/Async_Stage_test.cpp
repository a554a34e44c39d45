// The asynchronous stage of the step: posted results and finished buffer saves and loads
// reach the instances listed for their event, with async_load naming the result map while the
// event runs; event numbers the runner does not raise still free their maps.
#include "Step_TestGame.h"
#include "support/Async_FakeMaps.h"

#include "ds/Async_Requests.h"
#include "ds/Buffer_Async.h"
#include "ds/Buffer_Table.h"

namespace {

using namespace step_test;
using async_test::FakeMaps;

// Runs the asynchronous stage on a small game and compares the log its events leave, along with
// the fate of the result maps. Requests and buffer transfers are state outside the fixture, so
// both are cleared before and after each test, inside the lifetime of the StepGame setup. The fake
// maps are a member and outlive TearDown. A test posts or starts something, calls Run_AsyncStage
// and reads Log().
class AsyncStage : public StepGame {
protected:
    void SetUp() override {
        StepGame::SetUp();
        Async_ResetRequests();
        BufferAsync_Reset();
    }
    void TearDown() override {
        Async_ResetRequests();
        BufferAsync_Reset();
        StepGame::TearDown();
    }
    FakeMaps maps;
};

TEST_F(AsyncStage, TwoPostedEventsAreRaisedInPostingOrderEachWithItsMapAndBothMapsAreDestroyed) {
    const int32_t first = maps.Make("n", "1");
    const int32_t second = maps.Make("n", "2");
    Async_PostEvent(first, 72);
    Async_PostEvent(second, 63);
    // Drops anything logged before the stage, so the comparison sees its lines alone.
    Log().clear();
    Run_AsyncStage();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Async72 100001 map " + std::to_string(first),
                                               "Async63 100001 map " + std::to_string(second)}));
    EXPECT_FALSE(maps.Alive(first));
    EXPECT_FALSE(maps.Alive(second));
    EXPECT_EQ(Variable_InstanceState().async_load, -1);
    Log().clear();
    // A second run with nothing new posted stays silent: a posted event is raised once.
    Run_AsyncStage();
    EXPECT_TRUE(Log().empty());
}

TEST_F(AsyncStage, NumbersTheRunnerDoesNotRaiseRaiseNothingButFreeTheirMaps) {
    std::vector<int32_t> posted;
    // These lie just outside the raised ranges (59, 76) and in the gaps between them (65, 66, 68).
    for (int32_t sub : {68, 59, 65, 66, 76}) {
        posted.push_back(maps.Make("sub", std::to_string(sub)));
        Async_PostEvent(posted.back(), sub);
    }
    Run_AsyncStage();
    EXPECT_TRUE(Log().empty());
    for (int32_t map : posted) EXPECT_FALSE(maps.Alive(map)) << map;
    for (int32_t sub = 0; sub < 100; ++sub) {
        const bool raised = (sub >= 60 && sub <= 64) || sub == 67 || (sub >= 69 && sub <= 75);
        EXPECT_EQ(Async_IsRaisedEvent(sub), raised) << sub;
    }
}

TEST_F(AsyncStage, AFinishedBufferLoadRaisesTheSaveLoadEventWithItsResultMap) {
    const int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    RValue args[4] = {make_real(buffer), make_string("missing.dat"), make_real(0), make_real(-1)};
    RValue result = make_undefined();
    // The call returns the request's number, which the result map later carries as "id".
    F_BUFFER_Load_Async(result, nullptr, nullptr, 4, args);
    const int32_t request = static_cast<int32_t>(result.real);
    // The arguments are freed before the stage runs, so the pending request cannot depend on them.
    for (RValue& arg : args) RValue_Free(arg);
    RValue_Free(result);
    ASSERT_GE(request, 0);

    // Static, so that the action below can reach it without a capture; cleared because it would
    // keep its contents if the test were repeated.
    static std::map<std::string, std::string> s_seen;
    s_seen.clear();
    Actions()[kAsync72] = [](CInstance*) {
        // The map is copied while the event runs, because it is destroyed by the time the stage
        // returns.
        s_seen = FakeMaps::Current()->maps[static_cast<size_t>(Variable_InstanceState().async_load)];
    };
    Log().clear();
    Run_AsyncStage();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].rfind("Async72 100001 map ", 0), 0u) << Log()[0];
    // The file does not exist: status 0.
    EXPECT_EQ(s_seen,
              (std::map<std::string, std::string>{{"id", std::to_string(request)}, {"status", "0"}, {"error", "0"}}));
    EXPECT_EQ(maps.destroyed.size(), 1u);
    EXPECT_EQ(BufferAsync_PendingCount(), 0);
    Buffer_Delete(buffer);
}

TEST_F(AsyncStage, ATransferInProgressRaisesTheHttpEventEveryStep) {
    // Constructing the record is enough to list it as pending; nothing here registers it.
    auto* record = new HTTP_REQ_CONTEXT(
        "http://host/a", 0, [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 62; }, nullptr, nullptr, false);
    record->status = ASYNC_STATUS_PROGRESS;
    Run_AsyncStage();
    Run_AsyncStage();
    EXPECT_EQ(Log().size(), 2u);
    for (const std::string& line : Log()) EXPECT_EQ(line.rfind("Async62 100001 map ", 0), 0u) << line;
    // Raising the event does not finish the request, so it is still pending after two stages.
    EXPECT_EQ(Async_PendingCount(), 1);
}

TEST_F(AsyncStage, AnInstanceCreatedByAnAsynchronousEventWaitsForTheNextStage) {
    // The action runs for each instance that gets the event, so the first event makes one instance
    // and the second makes two more.
    Actions()[kAsync63] = [](CInstance*) { Room_Current()->CreateInstance(0, 0, 0); };
    Async_PostEvent(-1, 63);
    Async_PostEvent(-1, 63);
    Run_AsyncStage();
    // Each event is its own stage: the instance made by the first takes part in the second.
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], "Async63 100001 map -1");
    EXPECT_EQ(Log()[1], "Async63 100001 map -1");
    EXPECT_NE(Log()[2], "Async63 100001 map -1");
    EXPECT_EQ(Log()[2].rfind("Async63 ", 0), 0u);
}

} // namespace
