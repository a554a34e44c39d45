// Variables from bytecode: locals, globals, built-in variables, instance variables of self,
// other and of scopes, arrays with copy on write, and the messages of reads that find nothing.
#include "core/Value_Model.h"
#include "core/Variable_BuiltIn.h"
#include "core/vm/VM_TestSupport.h"
#include "core/vm/VM_TestWorld.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <string>

using namespace vm_test;

namespace {

// Assembles small bytecode programs, runs them through RunText and compares the returned value,
// the error text and the slots left behind. The fixture registers two built-in variables, score
// backed by this number and room_width without a setter, and maps the programs' names to slots or
// built-in indexes. SetUp depends on its order: the registration hook goes in first, the built-in
// table is set up next, and the names are looked up last. Tests that need instances create a
// TestWorld.
double s_score = 0;
bool GetScore(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, s_score);
    return true;
}
bool SetScore(ZOObjectBase*, int32_t, const RValue& value) {
    s_score = as_real(value);
    return true;
}
bool GetFixed(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, 640);
    return true;
}

class Variables : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = [] {
                Variable_BuiltIn_Add("score", &GetScore, &SetScore);
                Variable_BuiltIn_Add("room_width", &GetFixed, nullptr);
            };
            core.variables.registerGlobalVariables = nullptr;
        });
        Variable_BuiltIn_Init();
        // a, b and c are slots 0, 1 and 2 in whatever scope a program names, so global.c is read
        // back with GetSlotRef(2). The built-ins must be registered by now, or Find has no index
        // to give.
        symbols.variables = {{"a", kSlot0},
                             {"b", kSlot0 + 1},
                             {"c", kSlot0 + 2},
                             {"score", Variable_BuiltIn_Find("score")},
                             {"room_width", Variable_BuiltIn_Find("room_width")}};
        // The number is static and outlives a fixture, so a score left by one test would reach the
        // next.
        s_score = 0;
    }
    void TearDown() override {
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
        VMTest::TearDown();
    }
};

} // namespace

TEST_F(Variables, InstanceVariablesOfSelfOtherAndScopes) {
    TestWorld world;
    // Ids follow creation: 100001, 100002 and 100003. The first two are of object 0, the third of
    // object 1.
    CInstance* first = world.Create(0);
    CInstance* second = world.Create(0);
    CInstance* third = world.Create(1);
    TestWorld::Slot(first, 0) = make_real(1);
    TestWorld::Slot(second, 0) = make_real(2);
    TestWorld::Slot(third, 0) = make_real(3);
    // a is 1, 2 and 3 in the three instances, and each read gets its own power of ten: 1 + 2 * 10
    // + 3 * 100 + 2 * 1000 = 2321, so a read from the wrong instance changes its digit.
    Held result(RunText(R"(
        push.v self.a
        push.v other.a
        push.d 10
        mul.d.v
        add.v.v
        push.v 1.a            ; the first instance of object 1
        push.d 100
        mul.d.v
        add.v.v
        push.v 100002.a       ; an instance id
        push.d 1000
        mul.d.v
        add.v.v
        pop.v.v self.b
        push.e 7
        conv.i.v
        pop.v.v 0.c           ; every instance of object 0
        push.d 9
        conv.d.v
        push.i 100003
        pop.v.v [stack].c     ; the scope from the stack, on top of the value
        push.v self.b
        ret.v
    )",
                        first, second));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 1 + 20 + 300 + 2000);
    EXPECT_EQ(TestWorld::Slot(first, 2).real, 7);
    EXPECT_EQ(TestWorld::Slot(second, 2).real, 7);
    EXPECT_EQ(TestWorld::Slot(third, 2).real, 9);
}

TEST_F(Variables, GlobalsLocalsAndBuiltIns) {
    // 4 goes to the global, 4 * 2 = 8 through the local into score, and 640 + 8 = 648 comes back.
    Held result(RunText(R"(
        push.d 4
        conv.d.v
        pop.v.v global.a
        push.g.v a
        push.d 2
        mul.d.v
        pop.v.v local.b
        push.l.v b
        pop.v.v builtin.score
        push.b.v room_width
        push.v builtin.score
        add.v.v
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 648);
    EXPECT_EQ(s_score, 8);
    EXPECT_EQ(global->GetSlotRef(0)->real, 4);
}

TEST_F(Variables, StoresKeepTheSourceWidth) {
    // An int stored in a variable becomes a real, a 64-bit value stays 64-bit and a bool stays a
    // bool. The third store takes its scope from the stack: -5 is the global scope and lies under
    // the value 6.
    Held result(RunText(R"(
        push.e 5
        pop.v.i global.a
        push.l 5
        pop.v.l global.b
        push.e -5
        push.l 6
        pop.i.l [stack].c     ; destination int: the value on top of the scope
        push.b 1
        pop.v.b local.a
        push.l.v a
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(RValue_Kind(*global->GetSlotRef(0)), VALUE_REAL);
    EXPECT_EQ(RValue_Kind(*global->GetSlotRef(1)), VALUE_INT64);
    // Destination int: the 64-bit value is stored as a number.
    EXPECT_EQ(RValue_Kind(*global->GetSlotRef(2)), VALUE_REAL);
    EXPECT_EQ(global->GetSlotRef(2)->real, 6);
    EXPECT_EQ(RValue_Kind(result.v), VALUE_BOOL);
}

TEST_F(Variables, ArraysAreCopiedOnWrite) {
    // a[0] = 1; a[1] = 2; b = a; b[0] = 9; return a[0] * 100 + b[0] * 10 + a[1]
    Held result(RunText(R"(
        push.e 0
        push.d 1
        conv.d.v
        pop.i.v local.a[]     ; destination int: the value on top of the index
        push.d 2
        conv.d.v
        push.e 1
        pop.v.v local.a[]
        push.l.v a
        pop.v.v local.b
        push.d 9
        conv.d.v
        push.e 0
        pop.v.v local.b[]
        push.e 0
        push.v local.a[]
        push.d 100
        mul.d.v
        push.e 0
        push.v local.b[]
        push.d 10
        mul.d.v
        add.v.v
        push.e 1
        push.v local.a[]
        add.v.v
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    // With a shared array b[0] = 9 would change a[0] too, giving 900 + 90 + 2 = 992 in place of
    // 192.
    EXPECT_EQ(result.v.real, 100 + 90 + 2);
}

TEST_F(Variables, ReadsThatFindNothingStopTheRun) {
    TestWorld world;
    CInstance* self = world.Create(0);
    struct Case {
        const char* program;
        const char* message;
    };
    // In the messages 100000, 100001 and 100002 are the variable ids of a, b and c, and
    // -2147483648 stands where a read has no array index. The last case writes its instruction as
    // raw words because the index 99 belongs to no registered name; the two built-ins make the
    // limit 2.
    const Case cases[] = {
        {"push.l.v a\nret.v", "local variable <unknown variable>(100000, -2147483648) not set before reading it."},
        {"push.g.v c\nret.v", "global variable name '<unknown variable>' index (100002) not set before reading it."},
        {"push.v self.b\nret.v", "Variable obj_a.<unknown variable>(100001, -2147483648) not set before reading it."},
        {"push.v 2.a\nret.v", "Unable to find any instance for object index '2' name 'obj_c'"},
        {"push.v noone.a\nret.v", "Unable to find any instance for object index '-4' name '<unknown_object>'"},
        {"push.e 3\npush.v global.a[]\nret.v",
         "Push :: Execution Error - Variable Index [0,3] out of range [1,2] - -5.<unknown variable>(100000,3)"},
        {"push.d 1\nconv.d.v\npush.e -1\npop.v.v global.a[]",
         "Pop :: Execution Error - Variable Index [0,-1] out of range [1,2] - -5.<unknown variable>(100000,-1)"},
        {"push.d 1\nconv.d.v\npop.v.v builtin.room_width",
         "Pop :: Execution Error - Variable set failed room_width - read only variable?"},
        {"push.d 1\nconv.d.v\npop.v.v noone.a",
         "Pop :: Execution Error - Variable references invalid object (-4).<unknown variable>"},
        {".word 0xC3050000\n.word 0xA0000063\nret.v", "DoPushBuiltin :: variable index is out of range 99 max is 2"},
    };
    // One row of two entries, which is where the range [1,2] in the messages comes from.
    RValue array = make_undefined();
    RValue_ArraySet(array, make_real(1), 0);
    RValue_ArraySet(array, make_real(2), 1);
    RValue_Assign(*global->GetSlotRef(0), array);
    RValue_Free(array);
    for (const Case& c : cases) {
        Held result(RunText(c.program, self));
        EXPECT_EQ(Error(), c.message) << c.program;
    }
}

TEST_F(Variables, ArrayIndexChecksOfBreak) {
    struct Case {
        const char* index;
        const char* message;
    };
    // The two accepted indexes follow the refused ones, so an error left from an earlier run would
    // show in them.
    const Case cases[] = {
        {"-1", "Array index must be positive"}, {"32000", "Array index must be < 32000"}, {"31999", ""}, {"0", ""}};
    for (const Case& c : cases) {
        // break -1 checks the number on top of the stack and leaves it there, hence the popz.i
        // after it. 32000 is the first refused index, 31999 the last accepted.
        Held result(RunText(std::string("push.i ") + c.index + "\nbreak -1\npopz.i\nbreak 0\nbreak 5"));
        EXPECT_EQ(Error(), c.message) << c.index;
    }
}
