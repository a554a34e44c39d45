// The garbage pass of script-object mode, the table of global built-in variable names, and the
// interpreter's built-in debug_get_callstack.
#include "core/Object_Base.h"
#include "core/Value_Model.h"
#include "core/vm/VM_CallStack.h"
#include "core/vm/VM_Garbage.h"
#include "core/vm/VM_StackTrace.h"
#include "core/vm/VM_TestSupport.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

using namespace vm_test;

namespace {

// The one extra root a test can set: the garbageRoots hook in SetUp marks from this object, so it
// survives without any global referring to it. Null means no extra root.
ZOObjectBase* s_containerHeld = nullptr;

class Garbage : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        ObjectBase_SetScriptObjectMode(true);
        s_containerHeld = nullptr;
        // The hook reads s_containerHeld when a pass runs, so a test can set the pointer after
        // SetUp.
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.vm.garbageRoots = {nullptr, [](uint8_t* marks, int32_t length) {
                                        if (s_containerHeld != nullptr) s_containerHeld->MarkReachable(marks, length);
                                    }};
        });
    }
    // The roots hook and the mode are undone before the base TearDown, so neither carries over
    // into tests of other fixtures.
    void TearDown() override {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.garbageRoots = {}; });
        ObjectBase_SetScriptObjectMode(false);
        VMTest::TearDown();
    }
    static ZOObjectBase* NewObject() { return ZOObjectBase_Create(2, VALUE_UNDEFINED, true); }
    // Writes the slot without freeing what it held, so it suits only slots of fresh objects. The
    // reference goes one way; a cycle takes two calls.
    static void Refer(ZOObjectBase* from, int32_t slot, ZOObjectBase* to) {
        from->Slots()[slot] = make_object_value(VALUE_OBJECT, to);
    }
};

} // namespace

// a and b form a cycle that no root reaches. kept hangs on a global slot, inner only on kept, and
// held only on the hook, so each way of being reachable has its object.
TEST_F(Garbage, ObjectsThatOnlyReferToEachOtherAreFreed) {
    ZOObjectBase* a = NewObject();
    ZOObjectBase* b = NewObject();
    Refer(a, 0, b);
    Refer(b, 0, a);
    ZOObjectBase* kept = NewObject();
    ZOObjectBase* inner = NewObject();
    Refer(kept, 1, inner);
    global->Slots()[3] = make_object_value(VALUE_OBJECT, kept);
    ZOObjectBase* held = NewObject();
    s_containerHeld = held;

    // Given an object, the call only answers whether it is unreachable. Given null, as further
    // down, it frees the unreachable objects and returns false; a registry index of -1 then marks
    // a freed one.
    EXPECT_TRUE(VM_CollectGarbage(a));
    EXPECT_FALSE(VM_CollectGarbage(kept));
    EXPECT_FALSE(VM_CollectGarbage(inner));
    EXPECT_FALSE(VM_CollectGarbage(held));
    EXPECT_GE(a->m_registryIndex, 0) << "asking about an object frees nothing";

    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    EXPECT_EQ(a->m_registryIndex, -1);
    EXPECT_EQ(b->m_registryIndex, -1);
    EXPECT_GE(kept->m_registryIndex, 0);
    EXPECT_GE(inner->m_registryIndex, 0);
    EXPECT_GE(held->m_registryIndex, 0);
    // The global slot is emptied first, so it does not refer to kept once that is released.
    global->Slots()[3] = make_unset();
    ZOObjectBase_Release(kept);
    ZOObjectBase_Release(inner);
    ZOObjectBase_Release(held);
}

TEST_F(Garbage, ObjectsOfRunningCodeSurviveAndOffModeDoesNothing) {
    ZOObjectBase* orphan = NewObject();
    ObjectBase_SetScriptObjectMode(false);
    // With the mode off the answer is false even for an object nothing refers to, and the pass
    // leaves it registered, so the test releases it itself.
    EXPECT_FALSE(VM_CollectGarbage(orphan));
    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    EXPECT_GE(orphan->m_registryIndex, 0);
    ZOObjectBase_Release(orphan);
}

// The match is exact and case-sensitive, and the argument names are bounded: argument7 is in the
// table, argument16 is not.
TEST(VMGlobalBuiltIns, NamesOfTheGameNotOfAnInstance) {
    for (const char* name : {"room", "score", "argument7", "view_camera", "vantrel_version", "undefined"})
        EXPECT_TRUE(Variable_IsGlobalBuiltIn(name)) << name;
    for (const char* name : {"x", "image_index", "Room", "argument16", "", "view_xview "})
        EXPECT_FALSE(Variable_IsGlobalBuiltIn(name)) << name;
    EXPECT_FALSE(Variable_IsGlobalBuiltIn(nullptr));
}

TEST_F(Garbage, CallstackListsFramesInnermostFirst) {
    const BuiltinImplList list = CallStack_Builtins();
    ASSERT_EQ(list.count, 1u);
    ASSERT_STREQ(list.rows[0].name, "debug_get_callstack");
    // Without frames: a row holding the number 0.
    RValue result = make_undefined();
    list.rows[0].function(result, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(RValue_ArrayRowLength(result, 0), 1);
    EXPECT_EQ(RValue_Kind(*RefArray_ElementPtr(result, 0)), VALUE_REAL);
    RValue_Free(result);

    AddBuiltin("debug_get_callstack", list.rows[0].function, 0);
    // The scope's line counts from zero and is listed plus one, so 4 reads ":5"; -1 leaves the
    // name without a line.
    StackTraceScope outer("vtl_Script_scr_outer", 4);
    StackTraceScope inner("vtl_Script_scr_inner", -1);
    Held stack(RunText("call.i debug_get_callstack 0\nret.v"));
    ASSERT_EQ(RValue_ArrayRowCount(stack.v), 1);
    ASSERT_EQ(RValue_ArrayRowLength(stack.v, 0), 3);
    EXPECT_EQ(TextOf(*RefArray_ElementPtr(stack.v, 0)), "debug_get_callstack");
    EXPECT_EQ(TextOf(*RefArray_ElementPtr(stack.v, 1)), "vtl_Script_scr_inner");
    EXPECT_EQ(TextOf(*RefArray_ElementPtr(stack.v, 2)), "vtl_Script_scr_outer:5");
}
