// Timeline moments: sorted insertion, look-ups by time and position, removal, and the entry
// a moment gives the dispatcher.
#include "world/Timeline_Table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises CTimeLine directly, with no game loaded: moments go in through AddScript and come back
// by position through GetEvent and GetMomentTime, so each test can compare the whole table after
// an edit. AddScript keeps times ascending and unique, and the searches by position are tried on
// such tables. Moments written straight into the vector keep the order they were given. Look-ups
// that miss return None, 0 or -1 instead of failing, and edits that miss leave the table alone.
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
        EXPECT_EQ(t.GetEvent(i).kind, MomentKind::Script);
        EXPECT_EQ(t.GetEvent(i).index, i + 1);
    }
    // The script 9 given here is dropped and the moment keeps script 2. Replacing the script of an
    // existing time is the work of SetMomentScript, which in turn adds no moment when the time is
    // unknown.
    t.AddScript(20, 9); // an existing time: unchanged
    EXPECT_EQ(t.GetMomentCount(), 3);
    EXPECT_EQ(t.GetEvent(1).index, 2);
    t.SetMomentScript(20, 9);
    EXPECT_EQ(t.GetEvent(1).index, 9);
    t.SetMomentScript(25, 4); // no such time
    EXPECT_EQ(t.GetMomentCount(), 3);
    // Covers the two ends: 5 goes before the first moment and 40 after the last.
    t.AddScript(5, 0);
    t.AddScript(40, 4);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{5, 10, 20, 30, 40}));
}

TEST(TimelineMoments, OutOfRangeIndicesReadAsNothing) {
    CTimeLine t;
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
    for (int32_t time : {10, 20, 30}) t.AddScript(time, 0);
    struct Case {
        double x;
        int32_t firstFrom, lastUpTo, find;
    };
    // With moments at 10, 20 and 30, position 10.5 lies between the first two: the first moment
    // from there is index 1 and the last one up to it is index 0. Both searches include an exact
    // hit, so 20 gives 1 and 1. Past the end the first search gives the count, 3; before the start
    // the second gives -1.
    const Case cases[] = {
        {0, 0, -1, -1},    {10, 0, 0, 0}, {10.5, 1, 0, -1}, {20, 1, 1, 1},
        {29.99, 2, 1, -1}, {30, 2, 2, 2}, {30.5, 3, 2, -1}, {-5, 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.FirstMomentFrom(c.x), c.firstFrom) << c.x;
        EXPECT_EQ(t.LastMomentUpTo(c.x), c.lastUpTo) << c.x;
        // FindMoment takes whole times, so fractional positions are left out: 10.5 would be cut to
        // 10 and find moment 0.
        if (c.x == static_cast<int32_t>(c.x)) {
            EXPECT_EQ(t.FindMoment(static_cast<int32_t>(c.x)), c.find) << c.x;
        }
    }
    CTimeLine emptyTimeline;
    EXPECT_EQ(emptyTimeline.FirstMomentFrom(3), 0);
    EXPECT_EQ(emptyTimeline.LastMomentUpTo(3), -1);
}

TEST(TimelineMoments, EntriesTellEventsScriptsAndNothingApart) {
    CTimeLine t;
    // Filling the vector directly goes round AddScript, so nothing sorts these entries.
    t.moments.resize(3);
    t.moments[0].time = 40;
    t.moments[0].event.SetCode(7);
    t.moments[1].time = 5; // loaded moments keep the file order
    t.moments[2].time = 12;
    // Code entry 0 is a real entry. Moment 1, which never had a code set, is the one that reads as
    // None with index -1.
    t.moments[2].event.SetCode(0);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{40, 5, 12}));
    struct Case {
        int32_t index;
        MomentKind kind;
        int32_t entry;
    };
    const Case before[] = {{0, MomentKind::Event, 7}, {1, MomentKind::None, -1}, {2, MomentKind::Event, 0}};
    for (const Case& c : before) {
        EXPECT_EQ(t.GetEvent(c.index).kind, c.kind) << c.index;
        EXPECT_EQ(t.GetEvent(c.index).index, c.entry) << c.index;
    }
    t.SetMomentScript(40, 3); // a script takes the place of the event
    EXPECT_EQ(t.GetEvent(0).kind, MomentKind::Script);
    EXPECT_EQ(t.GetEvent(0).index, 3);
    t.SetMomentScript(5, 0); // script 0 is a script, not "no entry"
    EXPECT_EQ(t.GetEvent(1).kind, MomentKind::Script);
    EXPECT_EQ(t.GetEvent(1).index, 0);
}

} // namespace
