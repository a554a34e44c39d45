// The ds_priority_ built-ins through the function table, where a priority queue differs from the
// other kinds (DS_Slot_Builtins_test.cpp): finds and deletes, the different results of an empty
// queue, changes by value, and the written text.
#include "DS_Slot_Builtins_Fixture.h"

namespace {

using DsPriorityBuiltins = DsSlotBuiltinsTest;

// The number given last is the priority, so "y" with 1 is the minimum and "x" with 5 the maximum.
// A find leaves the entry in place; only a delete takes it out.
TEST_F(DsPriorityBuiltins, FindMinDeleteMaxAndSize) {
    const double id = Number("ds_priority_create", {});
    EXPECT_EQ(id, 0);
    Call("ds_priority_add", {DsNumber(id), DsString("x"), DsNumber(5)});
    Call("ds_priority_add", {DsNumber(id), DsString("y"), DsNumber(1)});
    EXPECT_EQ(Text("ds_priority_find_min", {DsNumber(id)}), "y");
    EXPECT_EQ(Text("ds_priority_find_max", {DsNumber(id)}), "x");
    EXPECT_EQ(Text("ds_priority_delete_max", {DsNumber(id)}), "x");
    EXPECT_EQ(Number("ds_priority_size", {DsNumber(id)}), 1);
    EXPECT_EQ(Number("ds_priority_empty", {DsNumber(id)}), 0);
    EXPECT_EQ(Text("ds_priority_delete_min", {DsNumber(id)}), "y");
    EXPECT_EQ(Number("ds_priority_empty", {DsNumber(id)}), 1);
    EXPECT_EQ(TakeMissingReports(), 0);
}

// On an empty queue the deletes answer the number 0, which looks the same as a stored 0, so a
// caller has to ask for the size or emptiness first. The finds answer undefined, also when asked
// for the priority of a value that is not there.
TEST_F(DsPriorityBuiltins, EmptyQueueDeletesGiveZeroFindsGiveUndefined) {
    const double id = Number("ds_priority_create", {});
    EXPECT_EQ(Number("ds_priority_delete_min", {DsNumber(id)}), 0);
    EXPECT_EQ(Number("ds_priority_delete_max", {DsNumber(id)}), 0);
    EXPECT_EQ(Kind("ds_priority_find_min", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(Kind("ds_priority_find_max", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(Kind("ds_priority_find_priority", {DsNumber(id), DsNumber(3)}), VALUE_UNDEFINED);
}

// The value itself is the handle for a change. "b" goes from 4 to -1 and so overtakes "a" with its
// 3; deleting "b" by value makes "a" the minimum again.
TEST_F(DsPriorityBuiltins, ChangeFindAndDeleteByValue) {
    const double id = Number("ds_priority_create", {});
    Call("ds_priority_add", {DsNumber(id), DsString("a"), DsNumber(3)});
    Call("ds_priority_add", {DsNumber(id), DsString("b"), DsNumber(4)});
    Call("ds_priority_change_priority", {DsNumber(id), DsString("b"), DsNumber(-1)});
    EXPECT_EQ(Number("ds_priority_find_priority", {DsNumber(id), DsString("b")}), -1);
    EXPECT_EQ(Text("ds_priority_find_min", {DsNumber(id)}), "b");
    Call("ds_priority_delete_value", {DsNumber(id), DsString("b")});
    EXPECT_EQ(Text("ds_priority_find_min", {DsNumber(id)}), "a");
    EXPECT_EQ(Number("ds_priority_size", {DsNumber(id)}), 1);
}

// A priority is handed back as it was stored, mark included, whereas ds_map_find_value strips the
// mark from what it returns.
TEST_F(DsPriorityBuiltins, FindPriorityKeepsMarks) {
    const double id = Number("ds_priority_create", {});
    RValue marked = make_real(3);
    marked.kind |= KIND_MARK_DS_LIST;
    Call("ds_priority_add", {DsNumber(id), DsNumber(1), marked});
    EXPECT_EQ(Kind("ds_priority_find_priority", {DsNumber(id), DsNumber(1)}), VALUE_REAL | KIND_MARK_DS_LIST);
}

// A call with too few arguments is dropped without a report, so the size is the only sign of it.
TEST_F(DsPriorityBuiltins, AnAddWithoutAPriorityAddsNothing) {
    const double id = Number("ds_priority_create", {});
    Call("ds_priority_add", {DsNumber(id), DsNumber(1)});
    EXPECT_EQ(Number("ds_priority_size", {DsNumber(id)}), 0);
    EXPECT_EQ(TakeMissingReports(), 0);
}

TEST_F(DsPriorityBuiltins, WriteAndReadCarryTheEntries) {
    const double source = Number("ds_priority_create", {});
    Call("ds_priority_add", {DsNumber(source), DsString("late"), DsNumber(9)});
    Call("ds_priority_add", {DsNumber(source), DsString("soon"), DsNumber(1)});
    const std::string text = Text("ds_priority_write", {DsNumber(source)});
    // After the tag comes the entry count, low byte first: 02000000 is 2.
    EXPECT_EQ(text.substr(0, 16), "F601000002000000");

    const double copy = Number("ds_priority_create", {});
    Call("ds_priority_read", {DsNumber(copy), DsString(text.c_str())});
    // "late" went in first, so getting "soon" here shows that the priorities were carried over and
    // not just the values.
    EXPECT_EQ(Text("ds_priority_delete_min", {DsNumber(copy)}), "soon");
    EXPECT_EQ(Text("ds_priority_find_max", {DsNumber(copy)}), "late");
}

} // namespace
