// The ds_stack_ built-ins through the function table: pushing several values, taking values
// out, copies, destroy, and the look-up report for ids that name no stack.
#include "DS_Slot_Builtins_Fixture.h"

namespace {

using DsStackBuiltins = DsSlotBuiltinsTest;

TEST_F(DsStackBuiltins, PushedValuesPopInReverseThenUndefined) {
    const double id = Number("ds_stack_create", {});
    EXPECT_EQ(id, 0);
    Call("ds_stack_push", {DsNumber(id), DsNumber(1), DsNumber(2), DsNumber(3)});
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_stack_top", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(id)}), 2);
    EXPECT_EQ(Number("ds_stack_empty", {DsNumber(id)}), 0);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(id)}), 1);
    EXPECT_EQ(Number("ds_stack_empty", {DsNumber(id)}), 1);
    EXPECT_EQ(Kind("ds_stack_pop", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(Kind("ds_stack_top", {DsNumber(id)}), VALUE_UNDEFINED);
    EXPECT_EQ(TakeMissingReports(), 0);
}

TEST_F(DsStackBuiltins, PopHandsOutACopyWithTheMarksAndTheText) {
    const double id = Number("ds_stack_create", {});
    RValue marked = make_real(4);
    marked.kind |= KIND_MARK_DS_LIST;
    Call("ds_stack_push", {DsNumber(id), DsString("text"), marked});
    EXPECT_EQ(Kind("ds_stack_pop", {DsNumber(id)}), VALUE_REAL | KIND_MARK_DS_LIST);
    EXPECT_EQ(Text("ds_stack_top", {DsNumber(id)}), "text");
    // The result replaces what the result held before.
    RValue result = Call("ds_stack_pop", {DsNumber(id)}, make_string("before"));
    EXPECT_STREQ(RValue_GetText(result), "text");
    RValue_Free(result);
}

TEST_F(DsStackBuiltins, PushWithTheIdAloneReportsAndChangesNothing) {
    const double id = Number("ds_stack_create", {});
    Call("ds_stack_push", {DsNumber(id)});
    EXPECT_EQ(TakeMissingReports(), 1);
    Call("ds_stack_push", {});
    EXPECT_EQ(TakeMissingReports(), 1);
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(id)}), 0);
}

TEST_F(DsStackBuiltins, DestroyFreesTheIdForTheNextStack) {
    EXPECT_EQ(Number("ds_stack_create", {}), 0);
    EXPECT_EQ(Number("ds_stack_create", {}), 1);
    Call("ds_stack_destroy", {DsNumber(0)});
    EXPECT_EQ(TakeMissingReports(), 0);
    Call("ds_stack_destroy", {DsNumber(0)});
    EXPECT_EQ(TakeMissingReports(), 1);
    EXPECT_EQ(Number("ds_stack_create", {}), 0);
}

TEST_F(DsStackBuiltins, CopyAndClear) {
    const double source = Number("ds_stack_create", {});
    const double destination = Number("ds_stack_create", {});
    Call("ds_stack_push", {DsNumber(source), DsNumber(1), DsNumber(2)});
    Call("ds_stack_push", {DsNumber(destination), DsNumber(9)});
    Call("ds_stack_copy", {DsNumber(destination), DsNumber(source)});
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(destination)}), 2);
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(destination)}), 2);
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(source)}), 2);

    // A missing source leaves the destination alone; the destination is looked up first.
    Call("ds_stack_copy", {DsNumber(destination), DsNumber(7)});
    EXPECT_EQ(TakeMissingReports(), 1);
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(destination)}), 1);
    Call("ds_stack_copy", {DsNumber(7), DsNumber(8)});
    EXPECT_EQ(TakeMissingReports(), 1);

    Call("ds_stack_clear", {DsNumber(source)});
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(source)}), 0);
}

TEST_F(DsStackBuiltins, FractionalIdIsTruncated) {
    Number("ds_stack_create", {});
    Number("ds_stack_create", {});
    Number("ds_stack_create", {});
    Call("ds_stack_push", {DsNumber(2.9), DsNumber(5)});
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(2)}), 1);
    EXPECT_EQ(TakeMissingReports(), 0);
}

} // namespace

namespace {

TEST_F(DsStackBuiltins, EveryLookUpReportsAnIdThatNamesNoStack) {
    const double id = Number("ds_stack_create", {});
    Call("ds_stack_push", {DsNumber(id), DsNumber(1)});
    Call("ds_stack_destroy", {DsNumber(id)});
    // A destroyed id, an id past the table and a negative id alike.
    for (const double missing : {id, 5.0, -1.0}) {
        ExpectEachReportsMissing({
            {"ds_stack_destroy", {DsNumber(missing)}},
            {"ds_stack_clear", {DsNumber(missing)}},
            {"ds_stack_copy", {DsNumber(missing), DsNumber(missing)}},
            {"ds_stack_size", {DsNumber(missing)}},
            {"ds_stack_empty", {DsNumber(missing)}},
            {"ds_stack_push", {DsNumber(missing), DsNumber(1), DsNumber(2)}},
            {"ds_stack_pop", {DsNumber(missing)}},
            {"ds_stack_top", {DsNumber(missing)}},
            {"ds_stack_write", {DsNumber(missing)}},
            {"ds_stack_read", {DsNumber(missing), DsString("6600000000000000")}},
        });
    }
}

TEST_F(DsStackBuiltins, CallsWithoutArgumentsChangeNothing) {
    for (const char* name : {"ds_stack_destroy", "ds_stack_clear", "ds_stack_copy", "ds_stack_size", "ds_stack_empty",
                             "ds_stack_pop", "ds_stack_top", "ds_stack_write", "ds_stack_read"}) {
        RValue result = Call(name, {}, make_real(77));
        EXPECT_EQ(result.real, 77) << name;
        RValue_Free(result);
    }
    EXPECT_EQ(TakeMissingReports(), 0);
}

} // namespace

namespace {

TEST_F(DsStackBuiltins, WriteAndReadCarryTheContents) {
    const double source = Number("ds_stack_create", {});
    EXPECT_EQ(Text("ds_stack_write", {DsNumber(source)}), "6600000000000000");
    Call("ds_stack_push", {DsNumber(source), DsNumber(1), DsString("ab")});
    const std::string text = Text("ds_stack_write", {DsNumber(source)});
    EXPECT_EQ(text, "660000000200000000000000000000000000F03F01000000020000006162");

    const double copy = Number("ds_stack_create", {});
    Call("ds_stack_read", {DsNumber(copy), DsString(text.c_str())});
    EXPECT_EQ(Text("ds_stack_pop", {DsNumber(copy)}), "ab");
    EXPECT_EQ(Number("ds_stack_pop", {DsNumber(copy)}), 1);

    // A text argument that holds no text leaves the stack alone.
    Call("ds_stack_push", {DsNumber(copy), DsNumber(3)});
    Call("ds_stack_read", {DsNumber(copy), make_undefined()});
    EXPECT_EQ(Number("ds_stack_size", {DsNumber(copy)}), 1);
}

// The legacy flag of ds_stack_read is an integer above 0: 0.7 truncates to 0.
TEST_F(DsStackBuiltins, ReadTakesTheLegacyFlagAsAnInteger) {
    const double id = Number("ds_stack_create", {});
    LegacyText legacy;
    legacy.Int(102).Int(1).Value(VALUE_STRING, 0, "s");
    Call("ds_stack_read", {DsNumber(id), legacy.Text(), DsNumber(1)});
    EXPECT_EQ(Text("ds_stack_top", {DsNumber(id)}), "s");
    Call("ds_stack_read", {DsNumber(id), legacy.Text(), DsNumber(0.7)});
    EXPECT_NE(Text("ds_stack_top", {DsNumber(id)}), "s");
    // A fourth argument means the flag is not read at all.
    Call("ds_stack_read", {DsNumber(id), legacy.Text(), DsNumber(1), DsNumber(1)});
    EXPECT_NE(Text("ds_stack_top", {DsNumber(id)}), "s");
}

} // namespace
