// The timeline table and its parallel name table: loading, lookups, and adding and deleting
// timelines at run time with both tables kept in step.
#include "support/Object_TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefile::TimelineDef;
using gamefile::Writer;
using object_test::TableGame;

// Builds small games whose timelines come from these definitions, loads them, and checks the table
// through the TimeLine functions. An index is a timeline's lasting identity: deleting empties the
// slot instead of closing the gap, and adding takes the next index at the end. Data and names must
// agree on each slot, which is why the tests look up both after every change. Most tests assert
// that the load succeeded before they touch the table, since their results depend on the loaded
// timelines.
std::vector<TimelineDef> Timelines() {
    return {{.name = "tl_intro", .moments = {{.time = 0, .code_ids = {2}}, {.time = 60, .code_ids = {3, 4}}}},
            {.name = "tl_boss", .moments = {{.time = 10, .code_ids = {5}}}},
            {.name = "tl_outro"}};
}

TEST(TimelineTable, LoadedTimelinesKeepTheirNamesAndMoments) {
    TableGame game([](Writer& writer) { writer.Timelines(Timelines()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_intro");
    EXPECT_STREQ(TimeLine_GetName(-1), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(3), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tl_boss"), 1);
    // Names are compared with case, so the upper-case spelling finds nothing.
    EXPECT_EQ(TimeLine_Find("TL_BOSS"), -1);
    EXPECT_EQ(TimeLine_Find(nullptr), -1);
    EXPECT_EQ(TimeLine_Data(-1), nullptr);
    EXPECT_EQ(TimeLine_Data(3), nullptr);
    // The pointer is asserted before use because the checks below read through it.
    const CTimeLine* intro = TimeLine_Data(0);
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->moments.size(), 2u);
    EXPECT_EQ(intro->moments[1].time, 60);
    EXPECT_TRUE(intro->moments[1].event.HasCode());
    // The moment at 60 lists code entries 3 and 4, and only 3 is expected as its event's code.
    EXPECT_EQ(intro->moments[1].event.CodeIndex(), 3) << "the first action's code";
    EXPECT_TRUE(TimeLine_Data(2)->moments.empty());
    EXPECT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(TimeLine_Current(), -1);
}

TEST(TimelineTable, AMomentNamingAMissingCodeEntryFailsTheLoad) {
    // The moment names entry 16, the same number handed to TableGame as its last argument, and
    // that is already one too far. The load stops with a message giving the chunk, the timeline
    // and the moment.
    TableGame game([](Writer& writer) { writer.Timelines({{.name = "tl", .moments = {{.code_ids = {16}}}}}); }, 16);
    EXPECT_FALSE(game.loaded);
    EXPECT_EQ(game.Error(), "TMLN chunk: timeline 0: moment 0 names a code entry that does not exist");
}

TEST(TimelineTable, AddedTimelinesTakeTheNextIndexAndTheirName) {
    TableGame game([](Writer& writer) { writer.Timelines(Timelines()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_TRUE(TimeLine_Exists(3));
    EXPECT_TRUE(TimeLine_Data(3)->moments.empty());
    EXPECT_EQ(TimeLine_Find("__newtimeline3"), 3);
}

TEST(TimelineTable, DeletingKeepsBothTablesInStep) {
    TableGame game([](Writer& writer) { writer.Timelines(Timelines()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_FALSE(TimeLine_Delete(-1));
    EXPECT_FALSE(TimeLine_Delete(3));
    ASSERT_TRUE(TimeLine_Delete(1));
    // The emptied slot counts as no timeline, so a second delete reports failure just like an
    // index outside the table.
    EXPECT_FALSE(TimeLine_Delete(1)) << "already deleted";
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_Data(1), nullptr);
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tl_boss"), -1);
    // Every later index still names its own timeline.
    EXPECT_EQ(TimeLine_Find("tl_outro"), 2);
    EXPECT_STREQ(TimeLine_GetName(2), "tl_outro");
    EXPECT_TRUE(TimeLine_Data(2)->moments.empty());
    EXPECT_EQ(TimeLine_Data(0)->moments.size(), 2u);
    // The count is the number of slots, not of live timelines: it stays 3 with slot 1 empty. A
    // loop up to the count must therefore expect TimeLine_Data to give null.
    EXPECT_EQ(TimeLine_Count(), 3);
    // A timeline added afterwards gets an index and name of its own.
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    ASSERT_TRUE(TimeLine_Delete(3));
    // Even a deleted last slot is not used again. Slot 3 was just emptied, yet the new timeline
    // gets 4 and a generated name to match, so an old index can't come to mean another timeline.
    EXPECT_EQ(TimeLine_Add(), 4);
    EXPECT_STREQ(TimeLine_GetName(4), "__newtimeline4");
    EXPECT_TRUE(TimeLine_Prepare()) << "empty slots are passed over";
}

TEST(TimelineTable, AnEmptyTableFindsNothing) {
    TableGame game([](Writer&) {});
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(TimeLine_Count(), 0);
    EXPECT_EQ(TimeLine_Find(""), -1);
    EXPECT_FALSE(TimeLine_Exists(0));
}

} // namespace
