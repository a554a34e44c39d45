// The global-variable fixture: its rooms, its running rooms and the errors it records.
#include "world/Variable_Global_TestSupport.h"
#include "core/Support_Timer.h"
#include "support/Hooks_Edit.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"

namespace {

// One log for the whole file, because the error reporter is a plain function pointer and cannot
// carry a fixture with it. Tests see it through the fixture's log reference.
GlobalHookLog s_log;

void KeepError(const char* message) {
    s_log.errors.emplace_back(message);
}

} // namespace

GlobalHookLog& Global_TestLog() {
    return s_log;
}

void GlobalVariableTest::SetUp() {
    InstanceWorld::SetUp();
    objects.AddObject("obj");
    // Assigns into the existing object, so the reference held by the fixture stays valid while old
    // errors disappear.
    s_log = GlobalHookLog{};
    Variable_GlobalState_Reset();
    Error_ResetState();
    Error_SetLastText("");
    savedReporter_ = Error_SetReporter(&KeepError);
    for (int i = 0; i < 6; ++i) Room_Add();
    // Index 3 makes the last of the four rooms current, which is the one Room_Current returns
    // next.
    Run_ReplaceRooms({new CRunningRoom, new CRunningRoom, new CRunningRoom, new CRunningRoom}, 3);
    room = Room_Current();
    // The instances stay in the fixture's lists.
    Instance_SetRoomLists(&active, &deactivated);
    Instance_SetActivationApplier(nullptr);
    // The registrars must be in place before the table is initialised, since they are what fills
    // it.
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
}

void GlobalVariableTest::TearDown() {
    Variable_BuiltIn_Free();
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.variables.registerInstanceVariables = nullptr;
        core.variables.registerGlobalVariables = nullptr;
    });
    ReplaceWorldHooks(&WorldHooks::globals, GlobalVariableHooks{});
    Variable_GlobalState_Reset();
    Run_ReplaceRooms({}, -1);
    Instance_SetRoomLists(&active, &deactivated);
    Room_FreeAll();
    Run_SetGameInfo(RunGameInfo{});
    Run_SetHasGameSpeed(false);
    Run_GameSpeedTimer() = GameTimer();
    Error_SetReporter(savedReporter_);
    Error_ResetState();
    Error_SetLastText("");
    InstanceWorld::TearDown();
}

// The check does not stop the test, so an unknown name still returns its negative id to the
// caller.
int32_t GlobalVariableTest::Id(const char* name) {
    int32_t id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name;
    return id;
}

// Global variables belong to no object, hence the null target. The caller owns the result and must
// free it if it holds text or an array.
RValue GlobalVariableTest::Get(const char* name, int32_t index) {
    RValue out = make_undefined();
    EXPECT_TRUE(Variable_GetValue_Direct(nullptr, Id(name), index, out)) << name;
    return out;
}

double GlobalVariableTest::GetNumber(const char* name, int32_t index) {
    RValue out = Get(name, index);
    EXPECT_EQ(RValue_Kind(out), VALUE_REAL) << name;
    // A result of another kind must not be read as a number, so a value no test expects takes its
    // place.
    double number = RValue_Kind(out) == VALUE_REAL ? out.real : -12345.0;
    RValue_Free(out);
    return number;
}

std::string GlobalVariableTest::GetText(const char* name) {
    RValue out = Get(name);
    EXPECT_EQ(RValue_Kind(out), VALUE_STRING) << name;
    const char* text = RValue_GetText(out);
    // The text is copied before the result is freed, and a null pointer stays distinguishable from
    // an empty string.
    std::string result = text != nullptr ? text : "<null>";
    RValue_Free(out);
    return result;
}

// Hands back the setter's answer unchecked, because several tests expect a refusal.
bool GlobalVariableTest::Set(const char* name, const RValue& value, int32_t index) {
    return Variable_SetValue_Direct(nullptr, Id(name), index, value);
}

bool GlobalVariableTest::Set(const char* name, double number, int32_t index) {
    return Set(name, make_real(number), index);
}
