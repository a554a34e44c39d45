// The ds_priority_ built-ins through the function table: finds and deletes, the different
// results of an empty queue, copies, and the look-up report for ids that name no queue.
#include "DS_Slot_Builtins_Fixture.h"

namespace {

using DsPriorityBuiltins = DsSlotBuiltinsTest;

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

TEST_F(DsPriorityBuiltins, EmptyQueueDeletesGiveZeroFindsGiveUndefined) {
    const double id = Number("ds_priority_create", {});
    EXPECT_EQ(Number("ds_priority_delete_min", {DsNumber(id)}), 0);
    EXPECT_EQ(Number("ds_priority_delete_max", {DsNumber(id)}), 0);
    EXPECT_EQ(Kind("ds_priority_find_min", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(Kind("ds_priority_find_max", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(Kind("ds_priority_find_priority", {DsNumber(id), DsNumber(3)}), VALUE_UNDEFINED);
}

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

TEST_F(DsPriorityBuiltins, FindPriorityKeepsMarks) {
    const double id = Number("ds_priority_create", {});
    RValue marked = make_real(3);
    marked.kind |= KIND_MARK_DS_LIST;
    Call("ds_priority_add", {DsNumber(id), DsNumber(1), marked});
    EXPECT_EQ(Kind("ds_priority_find_priority", {DsNumber(id), DsNumber(1)}), VALUE_REAL | KIND_MARK_DS_LIST);
}

TEST_F(DsPriorityBuiltins, CopyClearAndDestroy) {
    const double source = Number("ds_priority_create", {});
    const double destination = Number("ds_priority_create", {});
    Call("ds_priority_add", {DsNumber(source), DsNumber(10), DsNumber(2)});
    Call("ds_priority_add", {DsNumber(source), DsNumber(20), DsNumber(1)});
    Call("ds_priority_copy", {DsNumber(destination), DsNumber(source)});
    EXPECT_EQ(Number("ds_priority_delete_min", {DsNumber(destination)}), 20);
    EXPECT_EQ(Number("ds_priority_size", {DsNumber(source)}), 2);
    Call("ds_priority_clear", {DsNumber(source)});
    EXPECT_EQ(Number("ds_priority_size", {DsNumber(source)}), 0);
    Call("ds_priority_destroy", {DsNumber(source)});
    EXPECT_EQ(TakeMissingReports(), 0);
    Call("ds_priority_destroy", {DsNumber(source)});
    EXPECT_EQ(TakeMissingReports(), 1);
}

TEST_F(DsPriorityBuiltins, EveryLookUpReportsAnIdThatNamesNoQueue) {
    const double id = Number("ds_priority_create", {});
    Call("ds_priority_destroy", {DsNumber(id)});
    for (const double missing : {id, 5.0, -1.0}) {
        ExpectEachReportsMissing({
            {"ds_priority_destroy", {DsNumber(missing)}},
            {"ds_priority_clear", {DsNumber(missing)}},
            {"ds_priority_copy", {DsNumber(missing), DsNumber(missing)}},
            {"ds_priority_size", {DsNumber(missing)}},
            {"ds_priority_empty", {DsNumber(missing)}},
            {"ds_priority_add", {DsNumber(missing), DsNumber(1), DsNumber(1)}},
            {"ds_priority_change_priority", {DsNumber(missing), DsNumber(1), DsNumber(1)}},
            {"ds_priority_find_priority", {DsNumber(missing), DsNumber(1)}},
            {"ds_priority_delete_value", {DsNumber(missing), DsNumber(1)}},
            {"ds_priority_delete_min", {DsNumber(missing)}},
            {"ds_priority_find_min", {DsNumber(missing)}},
            {"ds_priority_delete_max", {DsNumber(missing)}},
            {"ds_priority_find_max", {DsNumber(missing)}},
            {"ds_priority_write", {DsNumber(missing)}},
            {"ds_priority_read", {DsNumber(missing), DsString("F601000000000000")}},
        });
    }
}

TEST_F(DsPriorityBuiltins, CallsWithTooFewArgumentsChangeNothing) {
    const double id = Number("ds_priority_create", {});
    Call("ds_priority_add", {DsNumber(id), DsNumber(1)}); // no priority
    EXPECT_EQ(Number("ds_priority_size", {DsNumber(id)}), 0);
    for (const char* name : {"ds_priority_destroy", "ds_priority_size", "ds_priority_add", "ds_priority_find_priority",
                             "ds_priority_delete_min", "ds_priority_read"}) {
        RValue result = Call(name, {}, make_real(77));
        EXPECT_EQ(result.real, 77) << name;
        RValue_Free(result);
    }
    EXPECT_EQ(TakeMissingReports(), 0);
}

} // namespace

namespace {

TEST_F(DsPriorityBuiltins, WriteAndReadCarryTheEntries) {
    const double source = Number("ds_priority_create", {});
    Call("ds_priority_add", {DsNumber(source), DsString("late"), DsNumber(9)});
    Call("ds_priority_add", {DsNumber(source), DsString("soon"), DsNumber(1)});
    const std::string text = Text("ds_priority_write", {DsNumber(source)});
    EXPECT_EQ(text.substr(0, 16), "F601000002000000");

    const double copy = Number("ds_priority_create", {});
    Call("ds_priority_read", {DsNumber(copy), DsString(text.c_str())});
    EXPECT_EQ(Text("ds_priority_delete_min", {DsNumber(copy)}), "soon");
    EXPECT_EQ(Text("ds_priority_find_max", {DsNumber(copy)}), "late");
}

// ds_priority_read reads its legacy flag as a bool: 0.7 is above 0.5 and selects it, where the
// stack and queue readers truncate 0.7 to 0.
TEST_F(DsPriorityBuiltins, ReadTakesTheLegacyFlagAsABool) {
    const double id = Number("ds_priority_create", {});
    LegacyText legacy;
    legacy.Int(502).Int(1).Value(VALUE_REAL, 3, "").Value(VALUE_STRING, 0, "l");
    Call("ds_priority_read", {DsNumber(id), legacy.Text(), DsNumber(0.7)});
    EXPECT_EQ(Text("ds_priority_find_max", {DsNumber(id)}), "l");
    EXPECT_EQ(Number("ds_priority_find_priority", {DsNumber(id), DsString("l")}), 3);
    Call("ds_priority_read", {DsNumber(id), legacy.Text(), DsNumber(0.3)});
    EXPECT_NE(Text("ds_priority_find_max", {DsNumber(id)}), "l");
}

} // namespace
