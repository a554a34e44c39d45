// Instances in script-object mode: ordinary script objects whose built-in instance variables are
// accessor properties (the global built-in variables are not), read and written through them.
#include "core/Variable_BuiltIn.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "support/Hooks_Edit.h"
#include "world/Instance_TestObjects.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

namespace {

// An instance is spawned with script-object mode on, and its built-in variables are then looked up
// as properties, read, and written through to the C++ fields. SetUp registers the variables and
// turns the mode on before a test spawns anything, and TearDown undoes this once the instances are
// gone.
class InstanceScriptObjects : public InstanceWorld {
protected:
    void SetUp() override {
        InstanceWorld::SetUp();
        objects.AddObject("obj");
        BuiltinVars_InstallRegistrars();
        Variable_BuiltIn_Init();
        JS_SetScriptObjectMode(true);
    }
    // The base class deletes the spawned instances first, while the mode and the built-in variable
    // table they were created under are still in place.
    void TearDown() override {
        InstanceWorld::TearDown();
        JS_SetScriptObjectMode(false);
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
    }
};

} // namespace

TEST_F(InstanceScriptObjects, BuiltInInstanceVariablesAreAccessorProperties) {
    CInstance* instance = Spawn(0, 10.0f, 20.0f);
    ZOObjectBase* object = instance;
    EXPECT_EQ(JS_OwnPropertyFunctionOf(object), &JS_Object_GetOwnProperty);
    const CVariableListNode* x = JS_FindNode(object, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(JS_IsAccessorPair(x->value));
    EXPECT_EQ(x->value.flags, JS_ATTR_ENUMERABLE);
    EXPECT_EQ(JS_FindNode(object, "room"), nullptr) << "a global built-in variable";
    RValue value = make_undefined();
    JS_GetValue(object, value, "x");
    EXPECT_EQ(value.real, 10);
    // The write has to reach the instance's own float field, which shows that the setter ran and
    // the accessor pair was not simply overwritten by a number.
    JS_Put(object, make_real(30), "x", false);
    EXPECT_EQ(instance->x, 30.0f);
    JS_GetValue(object, value, "y");
    EXPECT_EQ(value.real, 20);
    RValue_Free(value);
    // The pairs are shared by every instance.
    CInstance* second = Spawn(0, 1.0f, 2.0f);
    EXPECT_EQ(JS_FindNode(second, "x")->value.ptr, x->value.ptr);
}
