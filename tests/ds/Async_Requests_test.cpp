// The pending request list: records and their ids, posted results, the walk of the
// asynchronous stage (order, maps, buffers, progress, per-step work) and header parsing.
#include "support/Async_FakeMaps.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include "ds/Async_Requests.h"
#include "ds/Buffer_Table.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using async_test::FakeMaps;

// Holds one raised event as the callback saw it. The entries are a copy because the walk destroys
// the map after the event, so its id is of no use for reading them afterwards.
struct Raised {
    int32_t sub;
    int32_t map;
    std::map<std::string, std::string> entries; // the map's contents while the event ran
};
// Global, because the event callback receives only the sub-type and the map id and so has no way
// to reach a test's locals. The fixture empties it around each test.
std::vector<Raised> g_raised;

// Passed to Async_ProcessRequests as the event callback. The validity check must come before the
// cast to size_t, because an id of -1 would otherwise become a huge index; such an event is
// recorded with no entries.
void Record(int32_t sub, int32_t map) {
    Raised raised{sub, map, {}};
    FakeMaps* maps = FakeMaps::Current();
    if (maps != nullptr && FakeMaps::Valid(map)) raised.entries = maps->maps[static_cast<size_t>(map)];
    g_raised.push_back(raised);
}

class AsyncRequests : public ::testing::Test {
protected:
    // The pending list outlives a single test, so a record left behind would be raised by the walk
    // of the next one.
    void SetUp() override {
        Async_ResetRequests();
        g_raised.clear();
    }
    void TearDown() override {
        Async_ResetRequests();
        g_raised.clear();
    }
    // As a fixture member it is built before SetUp and destroyed after TearDown, so it is still
    // there when either reset frees records and their maps.
    FakeMaps maps;
};

TEST_F(AsyncRequests, ARecordStartsWithItsDocumentedStateAndFreesItsHeaderMap) {
    // Peeking does not use the id up: the constructor takes this value, and the next peek is one
    // higher.
    const int32_t expected_id = Async_PeekRequestId();
    auto* record = new HTTP_REQ_CONTEXT("http://example/x", 4, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(record->id, expected_id);
    EXPECT_EQ(Async_PeekRequestId(), expected_id + 1);
    EXPECT_EQ(record->status.load(), ASYNC_STATUS_NEW);
    EXPECT_EQ(record->active, 1);
    EXPECT_EQ(record->httpStatus, 200);
    EXPECT_EQ(record->received.load(), 0);
    EXPECT_EQ(record->contentLength.load(), -1);
    EXPECT_EQ(record->bufferSize, 4);
    ASSERT_NE(record->buffer, nullptr);
    // A new buffer is filled with 0xFF, not zeros. The index is streamed so that a failure names
    // the byte.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(record->buffer[i], 0xFF) << i;
    ASSERT_NE(record->url, nullptr);
    EXPECT_STREQ(record->url, "http://example/x");
    // Copied out because the record is gone when the map is checked for the second time.
    const int32_t header_map = record->headerMap;
    EXPECT_TRUE(maps.Alive(header_map));
    EXPECT_EQ(Async_PendingHead(), record);

    // The constructor linked the record into the list. Unlinking does not delete it, so the two
    // steps are separate, and unlinking goes first so that the list does not keep a pointer to
    // freed memory.
    Async_Unlink(record);
    EXPECT_EQ(Async_PendingCount(), 0);
    delete record;
    EXPECT_FALSE(maps.Alive(header_map));

    // No buffer for a size of 0 or less; no URL stays no URL.
    auto* empty = new HTTP_REQ_CONTEXT(nullptr, -3, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(empty->buffer, nullptr);
    // The size is kept as it was passed, so the null pointer, not the size field, shows that there
    // is no buffer.
    EXPECT_EQ(empty->bufferSize, -3);
    EXPECT_EQ(empty->url, nullptr);
    Async_Unlink(empty);
    delete empty;
}

TEST_F(AsyncRequests, IdsAreTakenInOrderAndNeverReused) {
    std::vector<int32_t> ids;
    // The walk between the rounds frees the first three records, so the second round shows that
    // freed ids are not handed out again: n to n+2, then n+3 to n+5, then n+6 from the direct call
    // below.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) ids.push_back(Async_PostEvent(-1, 59)->id);
        Async_ProcessRequests(&Record);
        EXPECT_EQ(Async_PendingCount(), 0);
    }
    ids.push_back(Async_TakeRequestId());
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1) << i;
    EXPECT_GE(ids.front(), 0);
}

TEST_F(AsyncRequests, PostedEventsAreRaisedInPostingOrderEachWithItsOwnMapAndBothMapsAreDestroyed) {
    // A request linked at the head does not change the order of posted results at the tail.
    const int32_t first = maps.Make("which", "first");
    const int32_t second = maps.Make("which", "second");
    Async_PostEvent(first, 63);
    // The constructor links at the head while posting appends at the tail, so the list reads head,
    // first, second. This record stays at its starting status and is therefore not finished by the
    // walk.
    auto* head = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    Async_PostEvent(second, 70);
    EXPECT_EQ(Async_PendingHead(), head);
    EXPECT_EQ(Async_PendingCount(), 3);

    // The result counts the records finished by this walk: the two posted ones, without the
    // request still waiting.
    EXPECT_EQ(Async_ProcessRequests(&Record), 2);
    ASSERT_EQ(g_raised.size(), 2u);
    EXPECT_EQ(g_raised[0].sub, 63);
    EXPECT_EQ(g_raised[0].map, first);
    EXPECT_EQ(g_raised[0].entries.at("which"), "first");
    EXPECT_EQ(g_raised[1].sub, 70);
    EXPECT_EQ(g_raised[1].map, second);
    EXPECT_EQ(g_raised[1].entries.at("which"), "second");
    EXPECT_FALSE(maps.Alive(first));
    EXPECT_FALSE(maps.Alive(second));
    // The unfinished request stays.
    EXPECT_EQ(Async_PendingCount(), 1);
    EXPECT_EQ(Async_PendingHead(), head);
}

TEST_F(AsyncRequests, ResultsBelowSixtyRaiseNothingButTheirMapsAndBuffersAreStillFreed) {
    const int32_t map = maps.Make("k", "v");
    const int32_t buffer = Buffer_Create(8, 1, 1);
    ASSERT_GE(buffer, 0);
    // 59 is the highest sub-type below the limit in the test's name.
    Async_PostEventWithBuffer(map, buffer, 59);
    Async_ProcessRequests(&Record);
    EXPECT_TRUE(g_raised.empty());
    EXPECT_FALSE(maps.Alive(map));
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

TEST_F(AsyncRequests, TheBufferOfAPostedEventIsDeletedAfterTheEventAndMinusOneDeletesNone) {
    const int32_t kept = Buffer_Create(8, 1, 1);
    const int32_t posted = Buffer_Create(8, 1, 1);
    ASSERT_GE(kept, 0);
    ASSERT_GE(posted, 0);
    Async_PostEventWithBuffer(-1, -1, 72);
    Async_PostEventWithBuffer(-1, posted, 72);
    std::vector<bool> alive_during_event;
    // The handler below captures nothing, so it reaches the local vector and the buffer id through
    // statics. They are set again on each run because statics keep their old values.
    static std::vector<bool>* s_alive = nullptr;
    static int32_t s_posted = -1;
    s_alive = &alive_during_event;
    s_posted = posted;
    Async_ProcessRequests([](int32_t, int32_t) { s_alive->push_back(Buffer_Get(s_posted) != nullptr); });
    // Both events see the buffer: the first record carries -1 and deletes nothing, and the second
    // deletes its buffer only once its event has run.
    EXPECT_EQ(alive_during_event, (std::vector<bool>{true, true}));
    EXPECT_EQ(Buffer_Get(posted), nullptr);
    EXPECT_NE(Buffer_Get(kept), nullptr);
    Buffer_Delete(kept);
}

TEST_F(AsyncRequests, AMapLeftAtMinusOneStillRaisesTheEvent) {
    Async_PostEvent(-1, 75);
    Async_ProcessRequests(&Record);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].sub, 75);
    EXPECT_EQ(g_raised[0].map, -1);
}

// A transfer under way: progress while its status is 3, its result once it is 7.
struct Transfer {
    // The callbacks reach these counters through the record's user pointer.
    int process_calls = 0;
    int cleanups = 0;
    int steps = 0;
};
// Called by the walk once the record is done. It hands back the result map through the out
// parameter and the event's sub-type as its return value; the walk destroys the map after the
// event.
int32_t TransferResult(HTTP_REQ_CONTEXT*, void* user, int32_t* map) {
    ++static_cast<Transfer*>(user)->process_calls;
    *map = FakeMaps::Current()->Make("result", "done");
    return 62;
}
void TransferCleanup(HTTP_REQ_CONTEXT* record) {
    ++static_cast<Transfer*>(record->userData)->cleanups;
}

TEST_F(AsyncRequests, ATransferRaisesProgressEveryWalkWhileArrivingThenItsResult) {
    Transfer transfer;
    auto* record = new HTTP_REQ_CONTEXT("http://host/file", 0, &TransferResult, &TransferCleanup, &transfer, false);
    record->stepCallback = [](HTTP_REQ_CONTEXT* r) { ++static_cast<Transfer*>(r->userData)->steps; };
    Async_ProcessRequests(&Record); // status 1: nothing raised
    EXPECT_TRUE(g_raised.empty());

    // The test sets the fields that describe an arriving transfer by hand between walks, so each
    // walk reports the values of that moment.
    record->status = ASYNC_STATUS_PROGRESS;
    record->contentLength = 100;
    record->received = 40;
    Async_ProcessRequests(&Record);
    record->received = 90;
    Async_ProcessRequests(&Record);
    ASSERT_EQ(g_raised.size(), 2u);
    // Progress uses the same sub-type as the final result but gets a map made for that one event.
    // Its "status" entry is 1, which is not the record's own status value.
    for (const Raised& raised : g_raised) {
        EXPECT_EQ(raised.sub, 62);
        EXPECT_EQ(raised.entries.at("id"), std::to_string(record->id));
        EXPECT_EQ(raised.entries.at("status"), "1");
        EXPECT_EQ(raised.entries.at("url"), "http://host/file");
        EXPECT_EQ(raised.entries.at("contentLength"), "100");
        EXPECT_FALSE(maps.Alive(raised.map));
    }
    EXPECT_EQ(g_raised[0].entries.at("sizeDownloaded"), "40");
    EXPECT_EQ(g_raised[1].entries.at("sizeDownloaded"), "90");
    // The two events above were built by the walk itself, not by TransferResult.
    EXPECT_EQ(transfer.process_calls, 0);

    record->status = ASYNC_STATUS_DONE;
    g_raised.clear();
    // This walk finishes the record and takes it off the list, so the pointer is not used after
    // this call.
    EXPECT_EQ(Async_ProcessRequests(&Record), 1);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].entries.at("result"), "done");
    EXPECT_FALSE(maps.Alive(g_raised[0].map));
    EXPECT_EQ(transfer.process_calls, 1);
    EXPECT_EQ(transfer.cleanups, 1);
    // One walk at NEW, two at PROGRESS and one at DONE make four, so the step work does not depend
    // on the transfer having started.
    EXPECT_EQ(transfer.steps, 4); // once per walk
    EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(AsyncRequests, InactiveRecordsArePassedOverAndStepWorkCanFinishARecord) {
    static int s_steps = 0;
    s_steps = 0;
    // Marked done and given step work, so only its cleared active flag keeps the walk from
    // finishing it.
    auto* idle = new HTTP_REQ_CONTEXT(nullptr, 0, &Async_EventCallback, nullptr, nullptr, false);
    idle->active = 0;
    idle->status = ASYNC_STATUS_DONE;
    idle->stepCallback = [](HTTP_REQ_CONTEXT*) { ++s_steps; };
    auto* worker = new HTTP_REQ_CONTEXT(
        nullptr, 0, [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 72; }, nullptr, nullptr, false);
    // The step runs before the walk looks at the status, so a record that its step marks as done
    // is finished in the same walk.
    worker->stepCallback = [](HTTP_REQ_CONTEXT* r) {
        ++s_steps;
        r->status = ASYNC_STATUS_DONE;
    };
    EXPECT_EQ(Async_ProcessRequests(&Record), 1);
    // Only the worker stepped; a step by the idle record would make this 2.
    EXPECT_EQ(s_steps, 1);
    ASSERT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(g_raised[0].sub, 72);
    EXPECT_EQ(Async_PendingCount(), 1);
    EXPECT_EQ(Async_PendingHead(), idle);
}

TEST_F(AsyncRequests, AnEventPostedWhileTheWalkRunsWaitsForTheNextWalk) {
    // Without this an event handler that posts an event would keep one walk going for ever.
    Async_PostEvent(-1, 63);
    Async_ProcessRequests([](int32_t sub, int32_t map) {
        Record(sub, map);
        Async_PostEvent(-1, 63);
    });
    EXPECT_EQ(g_raised.size(), 1u);
    EXPECT_EQ(Async_PendingCount(), 1);
    // Record posts nothing new, so this walk raises the one waiting event and the list drains.
    Async_ProcessRequests(&Record);
    EXPECT_EQ(g_raised.size(), 2u);
}

TEST_F(AsyncRequests, ResponseHeadersBecomeMapEntriesAndTheFirstOfARepeatedNameWins) {
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    // A line is split at its first colon and space, so "X-A: 1: 2" keeps "1: 2" as its value. The
    // status line has no such separator and adds no entry.
    record->ParseResponseHeaders("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-A: 1: 2\r\n\r\n");
    // Held by reference so that entries added by the later calls show up through it.
    const auto& headers = maps.maps[static_cast<size_t>(record->headerMap)];
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"Content-Type", "text/html"}, {"X-A", "1: 2"}}));

    // Covers lines ended by a bare newline, an empty line that does not stop the parsing, a name
    // without a space after its colon, which is dropped, and a value that is empty once the
    // carriage return is removed.
    record->ParseResponseHeaders("Content-Type: text/plain\n\nX-B:no-space\nX-C: \r");
    record->ParseResponseHeaders(nullptr);
    EXPECT_EQ(headers.at("Content-Type"), "text/html");
    EXPECT_EQ(headers.count("X-B:no-space"), 0u);
    EXPECT_EQ(headers.count("X-B"), 0u);
    EXPECT_EQ(headers.at("X-C"), "");
    // Content-Type, X-A and X-C; the later calls added only the last.
    EXPECT_EQ(headers.size(), 3u);
}

TEST_F(AsyncRequests, ResetDeletesListedRecordsThroughTheirCleanUpWithoutRaising) {
    const int32_t map = maps.Make("k", "v");
    Async_PostEvent(map, 63);
    Async_ResetRequests();
    EXPECT_EQ(Async_PendingCount(), 0);
    EXPECT_FALSE(maps.Alive(map));
    // A walk after the reset shows that the event was dropped, not merely delayed.
    Async_ProcessRequests(&Record);
    EXPECT_TRUE(g_raised.empty());
}

TEST(AsyncRequestMaps, WithoutAMapServiceNoMapIsMadeAndTheNoticeIsGivenOnce) {
    Async_ResetRequests(); // also forgets that the notice was given
    Async_SetMapService(nullptr);
    ConsoleCapture console;
    EXPECT_EQ(Async_MapCreate(), -1);
    EXPECT_EQ(Async_MapCreate(), -1);
    // Posting works without a map service; the record simply has no header map.
    auto* record = Async_PostEvent(-1, 63);
    EXPECT_EQ(record->headerMap, -1);
    // Operations on -1 do nothing.
    Async_MapAddReal(-1, "k", 1);
    Async_MapDestroy(-1);
    EXPECT_EQ(console.debug.text, "No asynchronous result map service is installed: async_load reads -1\n");
    // Frees the posted record and clears the notice flag again for whatever test runs next.
    Async_ResetRequests();
}

} // namespace
