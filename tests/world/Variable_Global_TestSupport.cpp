// The global-variable fixture's hooks: each records its call in the shared log.
#include "world/Variable_Global_TestSupport.h"
#include "support/World_HooksEdit.h"

namespace {

GlobalHookLog s_log;

CRoom* CurrentRoom() {
    return s_log.roomRunning ? &s_log.room : nullptr;
}
int32_t RoomIndex() {
    return 3;
}
void RoomGoto(int32_t index) {
    s_log.calls.push_back("goto " + std::to_string(index));
}
int32_t RoomFirst() {
    return 0;
}
int32_t RoomLast() {
    return 5;
}
bool GameSpeedActive() {
    return s_log.gameSpeed;
}
double GameSpeedGet() {
    return s_log.gameSpeedRate;
}
void GameSpeedSet(double rate) {
    s_log.gameSpeedRate = rate;
    s_log.calls.push_back("speed " + std::to_string(rate));
}
void PerformAll(int32_t type, int32_t number) {
    s_log.calls.push_back("event " + std::to_string(type) + " " + std::to_string(number));
}
void KeepError(const char* message) {
    s_log.errors.emplace_back(message);
}

} // namespace

GlobalHookLog& Global_TestLog() {
    return s_log;
}

GlobalVariableHooks Global_TestHooks() {
    GlobalVariableHooks hooks{};
    hooks.currentRoom = &CurrentRoom;
    hooks.roomIndex = &RoomIndex;
    hooks.roomGoto = &RoomGoto;
    hooks.roomFirst = &RoomFirst;
    hooks.roomLast = &RoomLast;
    hooks.gameSpeedActive = &GameSpeedActive;
    hooks.gameSpeedGet = &GameSpeedGet;
    hooks.gameSpeedSet = &GameSpeedSet;
    hooks.performAll = &PerformAll;
    return hooks;
}

void GlobalVariableTest::SetUp() {
    InstanceWorld::SetUp();
    objects.AddObject("obj");
    s_log = GlobalHookLog{};
    Variable_GlobalState_Reset();
    Error_ResetState();
    Error_SetLastText("");
    savedReporter_ = Error_SetReporter(&KeepError);
    ReplaceWorldHooks(&WorldHooks::globals, Global_TestHooks());
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
}

void GlobalVariableTest::TearDown() {
    Variable_BuiltIn_Free();
    Variable_BuiltIn_SetRegistrars(nullptr, nullptr);
    ReplaceWorldHooks(&WorldHooks::globals, GlobalVariableHooks{});
    Variable_GlobalState_Reset();
    s_log.room = CRoom{};
    Error_SetReporter(savedReporter_);
    Error_ResetState();
    Error_SetLastText("");
    InstanceWorld::TearDown();
}

int32_t GlobalVariableTest::Id(const char* name) {
    int32_t id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name;
    return id;
}

RValue GlobalVariableTest::Get(const char* name, int32_t index) {
    RValue out = make_undefined();
    EXPECT_TRUE(Variable_GetValue_Direct(nullptr, Id(name), index, out)) << name;
    return out;
}

double GlobalVariableTest::GetNumber(const char* name, int32_t index) {
    RValue out = Get(name, index);
    EXPECT_EQ(RValue_Kind(out), VALUE_REAL) << name;
    double number = RValue_Kind(out) == VALUE_REAL ? out.real : -12345.0;
    RValue_Free(out);
    return number;
}

std::string GlobalVariableTest::GetText(const char* name) {
    RValue out = Get(name);
    EXPECT_EQ(RValue_Kind(out), VALUE_STRING) << name;
    const char* text = RValue_GetText(out);
    std::string result = text != nullptr ? text : "<null>";
    RValue_Free(out);
    return result;
}

bool GlobalVariableTest::Set(const char* name, const RValue& value, int32_t index) {
    return Variable_SetValue_Direct(nullptr, Id(name), index, value);
}

bool GlobalVariableTest::Set(const char* name, double number, int32_t index) {
    return Set(name, make_real(number), index);
}
