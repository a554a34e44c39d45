// Timeline moments: sorted insertion, look-ups by time and position, removal and loading.
#include "resources/Timeline_Class.h"

#include "world/Chunk_Records.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Collects each moment's time by index, so a test can see both the times and their order.
std::vector<int32_t> Times(const CTimeLine& t) {
    std::vector<int32_t> times;
    for (int32_t i = 0; i < t.GetMomentCount(); ++i) times.push_back(t.GetMomentTime(i));
    return times;
}

TEST(TimelineMoments, ScriptsAreInsertedInTimeOrderWithoutDuplicates) {
    CTimeLine t;
    t.AddScript(30, 3); // first moment of an empty timeline: nothing before it to compare
    t.AddScript(10, 1);
    t.AddScript(20, 2);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    for (int32_t i = 0; i < 3; ++i) {
        // AddScript stores the script number as the index and marks the moment as a script.
        EXPECT_EQ(t.GetEvent(i).kind, MomentKind::Script);
        EXPECT_EQ(t.GetEvent(i).index, i + 1);
    }
    t.AddScript(20, 9); // an existing time: unchanged
    EXPECT_EQ(t.GetMomentCount(), 3);
    EXPECT_EQ(t.GetEvent(1).index, 2);
    // SetMomentScript changes the script of the moment at an existing time, and does nothing for a
    // time no moment has.
    t.SetMomentScript(20, 9);
    EXPECT_EQ(t.GetEvent(1).index, 9);
    t.SetMomentScript(25, 4); // no such time
    EXPECT_EQ(t.GetMomentCount(), 3);
    t.AddScript(5, 0);
    t.AddScript(40, 4);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{5, 10, 20, 30, 40}));
}

TEST(TimelineMoments, OutOfRangeIndicesReadAsNothing) {
    CTimeLine t;
    // Indices below zero or past the last moment give kind None and time 0 rather than failing.
    for (int32_t i : {-1, 0, 1}) {
        EXPECT_EQ(t.GetEvent(i).kind, MomentKind::None) << i;
        EXPECT_EQ(t.GetMomentTime(i), 0) << i;
    }
    t.AddScript(8, 1);
    EXPECT_EQ(t.GetEvent(-1).kind, MomentKind::None);
    EXPECT_EQ(t.GetEvent(1).kind, MomentKind::None);
    EXPECT_EQ(t.GetMomentTime(1), 0);
}

TEST(TimelineMoments, DeletingAndClearing) {
    CTimeLine t;
    for (int32_t time : {10, 20, 30}) t.AddScript(time, 0);
    t.DeleteMoment(15); // no moment at 15
    t.DeleteMoment(99); // beyond the last
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 20, 30}));
    t.DeleteMoment(20);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30}));
    t.DeleteMoment(30);
    t.DeleteMoment(10);
    EXPECT_EQ(t.GetMomentCount(), 0);
    t.DeleteMoment(10); // empty
    for (int32_t time : {1, 2}) t.AddScript(time, 0);
    t.Clear();
    EXPECT_EQ(t.GetMomentCount(), 0);
}

TEST(TimelineMoments, MomentSelectionByPosition) {
    CTimeLine t;
    // FirstMomentFrom gives the first index whose time is at least x, or the count if there is
    // none. LastMomentUpTo gives the last index whose time is at most x, or -1. FindMoment needs
    // an exact time, or it returns -1.
    for (int32_t time : {10, 20, 30}) t.AddScript(time, 0);
    struct Case {
        double x;
        int32_t firstFrom, lastUpTo, find;
    };
    const Case cases[] = {
        {0, 0, -1, -1},    {10, 0, 0, 0},  {10.5, 1, 0, -1}, {20, 1, 1, 1},
        {29.99, 2, 1, -1}, {30, 2, 2, 2},  {30.5, 3, 2, -1}, {-5, 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.FirstMomentFrom(c.x), c.firstFrom) << c.x;
        EXPECT_EQ(t.LastMomentUpTo(c.x), c.lastUpTo) << c.x;
        // FindMoment takes an integer time, so only whole positions are tried.
        if (c.x == static_cast<int32_t>(c.x)) {
            EXPECT_EQ(t.FindMoment(static_cast<int32_t>(c.x)), c.find) << c.x;
        }
    }
    CTimeLine emptyTimeline;
    EXPECT_EQ(emptyTimeline.FirstMomentFrom(3), 0);
    EXPECT_EQ(emptyTimeline.LastMomentUpTo(3), -1);
}

TEST(TimelineMoments, LoadsRecordsInFileOrder) {
    TimelineRecord record;
    record.present = true;
    record.name = "tl_wave";
    for (auto [time, code, actions] : {std::tuple{40, 7, 1u}, std::tuple{5, 3, 2u}, std::tuple{12, -1, 0u}}) {
        TimelineMomentRecord moment;
        moment.time = time;
        moment.event.code_id = code;
        moment.event.action_count = actions;
        record.moments.push_back(moment);
    }
    CTimeLine t;
    // This moment is gone after loading: the record replaces what was there.
    t.AddScript(1, 1);
    ASSERT_TRUE(t.LoadFromRecord(record));
    EXPECT_EQ(Times(t), (std::vector<int32_t>{40, 5, 12})); // not sorted
    EXPECT_EQ(t.GetEvent(0).kind, MomentKind::Event);
    EXPECT_EQ(t.GetEvent(0).index, 7);
    EXPECT_EQ(t.GetEvent(1).index, 3);
    EXPECT_EQ(t.GetEvent(2).kind, MomentKind::None); // no actions: performs nothing
}

TEST(TimelineMoments, PrepareChecksEveryMomentAsATimelineEvent) {
    // seen is static because the check is a lambda without captures, which can reach only data
    // that needs no capture.
    static std::vector<int32_t> seen;
    seen.clear();
    TimeLine_SetMomentCheck([](int32_t type, int32_t number, const MomentEntry&) {
        seen.push_back(type);
        seen.push_back(number);
        return number != 20;
    });
    CTimeLine t;
    for (int32_t time : {10, 20, 30}) t.AddScript(time, 0);
    EXPECT_FALSE(t.Prepare());
    // Every call passes the same type value and the moment's time as its number. Prepare stops at
    // the first refusal, so 30 is never checked.
    EXPECT_EQ(seen, (std::vector<int32_t>{100000, 10, 100000, 20}));
    // Removing the check lets every moment pass and keeps it from reaching other tests.
    TimeLine_SetMomentCheck(nullptr);
    EXPECT_TRUE(t.Prepare());
}

} // namespace
