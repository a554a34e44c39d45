// The variable name tables: naming slots, names of ids by scope, the locals table of the game
// file, the legacy list and the look-ups built on them.
#include "core/Variable_Names.h"

#include "core/Object_Base.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

bool GetNothing(ZOObjectBase*, int32_t, RValue&) {
    return true;
}

const char* s_runningCode = nullptr;
const char* RunningCode() {
    return s_runningCode;
}

class VariableNames : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_SetUseGameFileTables(true);
        Variable_BuiltIn_Init();
        Variable_BuiltIn_Add("x", &GetNothing, nullptr);
        Variable_Init(3, 3);
        EXPECT_EQ(Variable_SetName("score", SCOPE_GLOBAL, 0), 100000);
        EXPECT_EQ(Variable_SetName("lives", SCOPE_GLOBAL, 2), 100002);
        EXPECT_EQ(Variable_SetName("hp", SCOPE_SELF, 0), 100000);
        EXPECT_EQ(Variable_SetName("target", SCOPE_SELF, 1), 100001);
    }
    void TearDown() override {
        Variable_Names_Clear();
        Variable_BuiltIn_Free();
        Variable_SetRunningCodeNameProvider(nullptr);
        Variable_SetGlobalObject(nullptr);
    }
};

// A little game file: some bytes, then a locals table for two code entries and their names.
struct LocalsFile {
    std::vector<uint8_t> bytes;
    size_t table = 0;
    void U32(uint32_t n) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(n >> (8 * i)));
    }
    uint32_t Text(const char* text) {
        uint32_t at = uint32_t(bytes.size());
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return at;
    }
    LocalsFile() {
        bytes.assign(8, 0); // offset 0 never names anything
        uint32_t step = Text("vtl_Object_enemy_Step_0"), script = Text("vtl_Script_fire");
        uint32_t i = Text("i"), angle = Text("angle"), count = Text("count");
        table = bytes.size();
        U32(2);
        U32(2), U32(step);
        U32(0), U32(i);
        U32(1), U32(angle);
        U32(2), U32(script);
        U32(0), U32(count);
        U32(1), U32(0); // a local without a name
    }
};

} // namespace

TEST_F(VariableNames, NamesOfIdsByScope) {
    LocalsFile file;
    ASSERT_TRUE(Variable_LoadLocals(file.bytes.data(), file.bytes.size(), file.table));
    const char* step = "vtl_Object_enemy_Step_0";
    struct Case {
        const char* code;
        int32_t scope;
        int32_t id;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, SCOPE_GLOBAL, 100000, "score"},
        {nullptr, SCOPE_GLOBAL, 100001, "<unknown variable>"}, // empty entry
        {nullptr, SCOPE_GLOBAL, 100003, "<unknown variable>"}, // beyond the used length
        {nullptr, SCOPE_SELF, 100001, "target"},
        {nullptr, SCOPE_STACKTOP, 100000, "hp"},
        {nullptr, SCOPE_ARGUMENT, 100000, "hp"},
        {nullptr, 100007, 100001, "target"}, // an instance id
        {nullptr, SCOPE_OTHER, 100000, "<unknown variable>"},
        {nullptr, 12, 100000, "<unknown variable>"}, // an object index
        {nullptr, SCOPE_SELF, 99999, "<unknown variable>"},
        {nullptr, SCOPE_SELF, -1, "<unknown variable>"},
        {step, SCOPE_LOCAL, 100001, "angle"},
        {step, SCOPE_STATIC, 100000, "i"},
        {step, SCOPE_LOCAL, 100002, "<unknown variable>"},              // beyond the entry's count
        {"vtl_Script_fire", SCOPE_LOCAL, 100001, "<unknown variable>"}, // no name
        {"vtl_Script_missing", SCOPE_LOCAL, 100000, "<unknown variable>"},
        {nullptr, SCOPE_LOCAL, 100000, "<unknown variable>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Variable_GetName(c.code, c.scope, c.id), c.expected) << c.scope << " " << c.id;
    EXPECT_STREQ(Variable_GetNameAny(nullptr, SCOPE_SELF, 0), "x");
    EXPECT_STREQ(Variable_GetNameAny(nullptr, SCOPE_SELF, 5), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetNameAny(nullptr, SCOPE_SELF, 100000), "hp");
    EXPECT_EQ(Variable_LocalCount(step), 2);
    EXPECT_EQ(Variable_LocalCount("vtl_Script_missing"), -1);
}

TEST_F(VariableNames, LocalsTablesThatLeaveTheFileAreRefused) {
    LocalsFile good;
    // Every truncation of the file cuts the table or a name short.
    for (size_t size = good.table; size < good.bytes.size(); ++size)
        EXPECT_FALSE(Variable_LoadLocals(good.bytes.data(), size, good.table)) << size;
    EXPECT_FALSE(Variable_LoadLocals(good.bytes.data(), good.bytes.size(), good.bytes.size()));
    EXPECT_FALSE(Variable_LoadLocals(good.bytes.data(), good.bytes.size(), size_t(-2)));
    EXPECT_FALSE(Variable_LoadLocals(nullptr, 0, 0));

    LocalsFile badOffset;
    badOffset.bytes.resize(badOffset.table + 4 + 4); // the first entry's count and code name
    badOffset.bytes[badOffset.table + 4] = 0;        // no locals
    uint32_t far = 0xFFFFFF00u;
    std::memcpy(&badOffset.bytes[badOffset.table + 8], &far, 4);
    badOffset.U32(0);
    EXPECT_FALSE(Variable_LoadLocals(badOffset.bytes.data(), badOffset.bytes.size(), badOffset.table));

    // The code name at offset 12 runs to the end of the file without a terminator.
    std::vector<uint8_t> unterminated = {1, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_FALSE(Variable_LoadLocals(unterminated.data(), unterminated.size(), 0));
    unterminated.push_back(0);
    EXPECT_TRUE(Variable_LoadLocals(unterminated.data(), unterminated.size(), 0));
    EXPECT_EQ(Variable_LocalCount("abc"), 0);

    LocalsFile hugeCount;
    hugeCount.bytes.resize(hugeCount.table);
    hugeCount.U32(0x7FFFFFFF);
    EXPECT_FALSE(Variable_LoadLocals(hugeCount.bytes.data(), hugeCount.bytes.size(), hugeCount.table));
}

TEST_F(VariableNames, RenamingASlotUpdatesTheInstanceMap) {
    std::string name = "temporary";
    Variable_SetName(name.c_str(), SCOPE_SELF, 2);
    name.assign("overwritten");
    EXPECT_EQ(Variable_Instance_Find("temporary"), 2); // the table keeps its own copy
    Variable_SetName("renamed", SCOPE_SELF, 2);
    EXPECT_EQ(Variable_Instance_Find("temporary"), -1);
    EXPECT_EQ(Variable_Instance_Find("renamed"), 2);
    EXPECT_EQ(Variable_SetName("bad", SCOPE_SELF, -1), -1);
    EXPECT_EQ(Variable_SetName("x", SCOPE_BUILTIN, 7), 0);        // a built-in: its id
    EXPECT_EQ(Variable_SetName("other", SCOPE_OTHER, 4), 100004); // stored nowhere
    EXPECT_EQ(Variable_Instance_Find("other"), -1);
}

TEST_F(VariableNames, SlotLookUpsForTheGlobalObjectAndInstances) {
    ZOObjectBase* global = ZOObjectBase_Create(3, VALUE_UNSET, true);
    ZOObjectBase* instance = ZOObjectBase_Create(3, VALUE_UNSET, true);
    Variable_SetGlobalObject(global);
    EXPECT_EQ(Variable_FindSlot(global, "lives"), 2);
    EXPECT_EQ(Variable_FindSlot(global, "hp"), -1);
    EXPECT_EQ(Variable_FindSlot(instance, "hp"), 0);
    EXPECT_EQ(Variable_FindSlot(instance, "lives"), -1);
    EXPECT_EQ(Variable_FindSlotAlloc(global, "bombs"), 1); // the first free global entry
    EXPECT_EQ(Variable_Global_Find("bombs"), 1);
    EXPECT_EQ(Variable_FindSlotAlloc(instance, "shield"), 2); // appended
    EXPECT_EQ(Variable_Instance_Find("shield"), 2);
    EXPECT_EQ(Variable_FindSlotAlloc(instance, "shield"), 2);
    ObjectBase_SetScriptObjectMode(true); // then even the global object uses instance names
    EXPECT_EQ(Variable_FindSlot(global, "hp"), 0);
    ObjectBase_SetScriptObjectMode(false);
    ZOObjectBase_Release(global);
    ZOObjectBase_Release(instance);
}

TEST_F(VariableNames, DebuggerLookUpOrder) {
    LocalsFile file;
    ASSERT_TRUE(Variable_LoadLocals(file.bytes.data(), file.bytes.size(), file.table));
    Variable_SetRunningCodeNameProvider(&RunningCode);
    s_runningCode = nullptr;
    EXPECT_EQ(Variable_FindID("x"), 0);
    EXPECT_EQ(Variable_FindID("target"), 100001);
    EXPECT_EQ(Variable_FindID("lives"), 100002);
    EXPECT_EQ(Variable_FindID("angle"), -1); // no code running
    s_runningCode = "vtl_Object_enemy_Step_0";
    EXPECT_EQ(Variable_FindID("angle"), 100001);
    EXPECT_EQ(Variable_FindID("nothing"), -1);
}

TEST_F(VariableNames, LegacyList) {
    Variable_SetUseGameFileTables(false);
    EXPECT_EQ(Variable_Find("speed2"), -1);
    EXPECT_EQ(Variable_FindAlloc("speed2"), 100000);
    EXPECT_EQ(Variable_FindAlloc("angle2"), 100001);
    EXPECT_EQ(Variable_FindAlloc("speed2"), 100000);
    EXPECT_EQ(Variable_Find("angle2"), 100001);
    EXPECT_EQ(Variable_FindAny("x"), 0);
    EXPECT_EQ(Variable_FindAny("third"), 100002);
    // The legacy list answers names whatever the scope.
    EXPECT_STREQ(Variable_GetName(nullptr, SCOPE_GLOBAL, 100001), "angle2");
    EXPECT_STREQ(Variable_GetName(nullptr, SCOPE_SELF, 100003), "<unknown variable>");
    EXPECT_EQ(Variable_FindSavedName("angle2"), 100001);
    EXPECT_EQ(Variable_FindSavedName("x"), 0);
    EXPECT_EQ(Variable_FindSavedName("hp"), -1); // game-file names are not in use
}

namespace {

// The shutdown's variables step: the names of the game just run go, the instance map with them;
// the next game's Variable_Init starts from nothing.
TEST_F(VariableNames, TheShutdownEmptiesEveryNameTable) {
    // The look-ups give slots.
    ASSERT_EQ(Variable_Global_Find("lives"), 2);
    ASSERT_EQ(Variable_Instance_Find("target"), 1);
    Variable_Shutdown();
    EXPECT_EQ(Variable_GlobalNameCount(), 0);
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
    EXPECT_LT(Variable_Global_Find("lives"), 0);
    EXPECT_LT(Variable_Instance_Find("target"), 0);
    Variable_Init(1, 1);
    EXPECT_EQ(Variable_SetName("speed", SCOPE_SELF, 0), 100000);
    EXPECT_EQ(Variable_Instance_Find("speed"), 0);
    EXPECT_LT(Variable_Instance_Find("target"), 0);
}

} // namespace
