// The built-in variable table: registration, look-up, the 500-record limit and access by id.
#include "core/Variable_BuiltIn.h"

#include "core/Console_Output.h"
#include "core/Object_Base.h"
#include "core/Value_Convert.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_Access.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Checks how built-in variables are registered, found by name or id, limited in number and reached
// through their getters and setters. Initialising the table runs the two registrars the fixture
// installs, so in every test speed is record 0 and fps is record 1, and further additions start at
// 2. The callbacks are plain functions, so they leave what they saw in file-level variables for
// the tests to check. SetUp clears the stored messages but not the speed or the last index.
std::vector<std::string> s_messages;
// The message boxes shown: the text, after its caption when one was given.
bool KeepMessage(const char* caption, const char* message) {
    // With no caption the message is stored alone. The limit test compares the whole string, so it
    // also proves that no caption was passed.
    s_messages.emplace_back(caption != nullptr ? std::string(caption) + "\n" + message : message);
    return true;
}

double s_speed = 0;
int32_t s_lastIndex = 0;
bool GetSpeed(ZOObjectBase*, int32_t index, RValue& out) {
    // Keeps the array index it was given, so a test can prove that the index reaches the callback
    // even for a variable that is not an array.
    s_lastIndex = index;
    RValue_Free(out);
    out = make_real(s_speed);
    return true;
}
bool SetSpeed(ZOObjectBase*, int32_t index, const RValue& value) {
    s_lastIndex = index;
    s_speed = as_real(value);
    return true;
}
// Registered without a setter wherever it is used, which makes those variables read-only.
bool GetConstant(ZOObjectBase*, int32_t, RValue& out) {
    RValue_Free(out);
    out = make_real(42);
    return true;
}

void RegisterInstanceVariables() {
    Variable_BuiltIn_Add("speed", &GetSpeed, &SetSpeed);
}
void RegisterGlobalVariables() {
    Variable_BuiltIn_Add("fps", &GetConstant, nullptr);
}

class VariableBuiltIn : public ::testing::Test {
protected:
    void SetUp() override {
        s_messages.clear();
        // The hooks must be in place before Variable_BuiltIn_Init, because that call runs the
        // registrars.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = &KeepMessage; });
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = &RegisterInstanceVariables;
            core.variables.registerGlobalVariables = &RegisterGlobalVariables;
        });
        Variable_BuiltIn_Init();
    }
    void TearDown() override {
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = nullptr; });
    }
};
} // namespace

TEST_F(VariableBuiltIn, RegistrarsRunInstanceThenGlobal) {
    EXPECT_EQ(Variable_BuiltIn_Count(), 2);
    EXPECT_EQ(Variable_BuiltIn_Find("speed"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("fps"), 1);
    // Look-up by name is case-sensitive, and a null name is simply not found.
    EXPECT_EQ(Variable_BuiltIn_Find("Speed"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find(nullptr), -1);
    EXPECT_STREQ(Variable_BuiltIn_Name(0), "speed");
    EXPECT_TRUE(Variable_BuiltIn_Get(0)->canSet);
    EXPECT_FALSE(Variable_BuiltIn_Get(1)->canSet);
}

TEST_F(VariableBuiltIn, TheNameIsCopiedAtRegistration) {
    std::string name = "temporary_name";
    Variable_BuiltIn_Add(name.c_str(), &GetConstant, nullptr);
    // Overwrites the caller's buffer. Had the table kept the pointer, the look-up below would fail
    // or show the new text.
    name.assign("something_else");
    EXPECT_EQ(Variable_BuiltIn_Find("temporary_name"), 2);
    EXPECT_STREQ(Variable_BuiltIn_Name(2), "temporary_name");
}

TEST_F(VariableBuiltIn, UnknownIdsHaveNoName) {
    // 2 is the first free record, 499 the last the table can hold and 500 the first beyond it; all
    // of them give the placeholder instead of null.
    for (int32_t id : {-1, 2, 499, 500, 9999, 100000})
        EXPECT_STREQ(Variable_BuiltIn_Name(id), "<unknown built-in variable>") << id;
    EXPECT_EQ(Variable_BuiltIn_Get(2), nullptr);
    EXPECT_EQ(Variable_BuiltIn_Get(-1), nullptr);
}

TEST_F(VariableBuiltIn, TheFiveHundredAndFirstIsRefused) {
    std::vector<std::string> names;
    // Numbering starts at the current count, 2, so each name matches its record: v2 goes to 2 and
    // v499 to 499.
    for (int i = Variable_BuiltIn_Count(); i < VARIABLE_BUILTIN_MAX; ++i) names.push_back("v" + std::to_string(i));
    for (const std::string& name : names) Variable_BuiltIn_Add(name.c_str(), &GetConstant, nullptr);
    EXPECT_EQ(Variable_BuiltIn_Count(), 500);
    EXPECT_TRUE(s_messages.empty());
    Variable_BuiltIn_Add("one_too_many", &GetConstant, nullptr);
    // The refused variable must not disturb the table: the count stays at 500, and v499 in the
    // last record can still be found.
    EXPECT_EQ(Variable_BuiltIn_Count(), 500);
    EXPECT_EQ(s_messages, std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"});
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("v499"), 499);
}

TEST_F(VariableBuiltIn, DirectAccessByIdCallsGetterAndSetter) {
    ZOObjectBase* instance = ZOObjectBase_Create(1, VALUE_UNSET, true);
    ScopedValue out;
    EXPECT_TRUE(Variable_SetValue_Direct(instance, 0, ARRAY_INDEX_NONE, make_real(7.5)));
    EXPECT_EQ(s_speed, 7.5);
    EXPECT_EQ(s_lastIndex, ARRAY_INDEX_NONE);
    // The index 3 is handed to the getter as it is; the access function doesn't treat the scalar
    // speed as an array itself.
    EXPECT_TRUE(Variable_GetValue_Direct(instance, 0, 3, out.v));
    EXPECT_EQ(out.v.real, 7.5);
    EXPECT_EQ(s_lastIndex, 3);
    // Read-only: refused, nothing called.
    EXPECT_FALSE(Variable_SetValue_Direct(instance, 1, ARRAY_INDEX_NONE, make_real(1)));
    EXPECT_TRUE(Variable_GetValue_Direct(instance, 1, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 42);
    // Ids that name no registered variable, and ids between the two ranges, are refused.
    for (int32_t bad : {2, 499, 500, 9999, 10000, 99999, -1, -100000, INT32_MIN}) {
        // 2 and 499 are inside the table's range but empty, while 10000 and 99999 lie between the
        // built-in ids and the slot ids. Read and write must both refuse.
        EXPECT_FALSE(Variable_GetValue_Direct(instance, bad, ARRAY_INDEX_NONE, out.v)) << bad;
        EXPECT_FALSE(Variable_SetValue_Direct(instance, bad, ARRAY_INDEX_NONE, make_real(1))) << bad;
    }
    ZOObjectBase_Release(instance);
}

TEST_F(VariableBuiltIn, FreeEmptiesTheTableAndItsNames) {
    // TearDown frees the table a second time, so Variable_BuiltIn_Free must also work on an empty
    // one.
    Variable_BuiltIn_Free();
    EXPECT_EQ(Variable_BuiltIn_Count(), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("speed"), -1);
    EXPECT_STREQ(Variable_BuiltIn_Name(0), "<unknown built-in variable>");
}
