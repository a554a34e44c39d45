// Global variables: reads and writes by id and by slot, the variable-list fallbacks of
// script-object mode, the scope chain, flag bytes, and saving and loading the globals.
#include "core/Variable_Global.h"

#include "core/Object_Base.h"
#include "core/Value_Serialise.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/Variable_Slots.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Exercises the global variables of one object that the fixture creates and registers, normally
// with four slots. Access by slot goes straight to that object, while access by id can fall back
// to its variable list, to a hook for global functions or, with a scope chain, to objects pushed
// in front of it. Saving writes the count, the values and the flag bytes to a byte stream, and the
// load tests read it back whole, cut short or into an object with another number of slots. The
// mode switch, hooks, names and flags outlive an object, so TearDown resets them.
enum GlobalSlot : int32_t { kScore = 0, kLives = 1, kName = 2, kTable = 3, kGlobalCount = 4 };
// Set, Get and Ref take a slot; GetValue, SetValue, the scoped calls, Delete and the flag
// functions take this id. Passing one for the other names a different variable or none.
constexpr int32_t Id(int32_t slot) {
    return VARIABLE_SLOT_BASE + slot;
}

class VariableGlobal : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_SetUseGameFileTables(true);
        // Four globals and no instance slots, matching the names registered below and the object
        // made last.
        Variable_Init(kGlobalCount, 0);
        Variable_SetName("score", SCOPE_GLOBAL, kScore);
        Variable_SetName("lives", SCOPE_GLOBAL, kLives);
        Variable_SetName("name", SCOPE_GLOBAL, kName);
        Variable_SetName("table", SCOPE_GLOBAL, kTable);
        Variable_InitFlags();
        MakeGlobal(kGlobalCount, true);
    }
    void TearDown() override {
        Variable_SetGlobalObject(nullptr);
        ZOObjectBase_Release(global_);
        Variable_FreeFlags();
        Variable_Names_Clear();
        // The hook and the script-object mode are not part of the global object, so without this
        // reset they would carry over into the tests that follow.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.scriptObjects.globalFunction = nullptr; });
        ObjectBase_SetScriptObjectMode(false);
    }
    // Replaces the global object, unregistering the old one before its release so that no released
    // object stays registered. The count may differ from the four registered names, which is how
    // the load tests imitate a changed set of globals. Without an array the object has no slots
    // and depends on its variable list.
    void MakeGlobal(int32_t count, bool withArray) {
        if (global_ != nullptr) {
            Variable_SetGlobalObject(nullptr);
            ZOObjectBase_Release(global_);
        }
        global_ = ZOObjectBase_Create(count, VALUE_UNSET, withArray);
        Variable_SetGlobalObject(global_);
    }
    void FillGlobals() {
        Variable_Global_Set(kScore, make_real(1250));
        Variable_Global_Set(kLives, make_real(3));
        // The local string is freed when this function returns, so the slot needs its own hold on
        // the text for later reads to work.
        ScopedValue name(make_string("Reimu"));
        Variable_Global_Set(kName, name.v);
        RValue_ArraySet(Variable_Global_Ref(kTable), make_real(10), ArrayIndex(1, 2)); // a 2-D array
    }
    ZOObjectBase* global_ = nullptr;
    ErrorCapture errors_;
};

// Runs a save function and returns its bytes. The string is built with an explicit size because
// the data contains zero bytes, which would otherwise end it early.
std::string Saved(bool (*save)(IValueStream&)) {
    ValueByteStream stream;
    EXPECT_TRUE(save(stream));
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

} // namespace

TEST_F(VariableGlobal, ReadAndWriteBySlotAndById) {
    FillGlobals();
    EXPECT_EQ(Variable_GlobalCount(), kGlobalCount);
    EXPECT_EQ(as_real(Variable_Global_Get(kScore)), 1250);
    ScopedValue out;
    ASSERT_TRUE(Variable_Global_GetValue(Id(kName), ARRAY_INDEX_NONE, out.v));
    EXPECT_STREQ(RValue_GetText(out.v), "Reimu");
    ASSERT_TRUE(Variable_Global_GetValue(Id(kTable), ArrayIndex(1, 2), out.v));
    EXPECT_EQ(out.v.real, 10);
    EXPECT_TRUE(Variable_Global_SetValue(Id(kLives), ARRAY_INDEX_NONE, make_real(2)));
    EXPECT_EQ(as_real(Variable_Global_Get(kLives)), 2);
    EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(VariableGlobal, ANewGlobalGetsTheDefaultPropertyFlags) {
    Variable_Global_SetValue(Id(kScore), ARRAY_INDEX_NONE, make_real(1));
    // The first write to an unset slot gives it all three property flags. The second write below
    // must leave flags that were changed in between as they are.
    EXPECT_EQ(Variable_Global_Ref(kScore).flags, VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
    Variable_Global_Ref(kScore).flags = VALUE_FLAG_WRITABLE;
    Variable_Global_SetValue(Id(kScore), ARRAY_INDEX_NONE, make_real(2));
    EXPECT_EQ(Variable_Global_Ref(kScore).flags, VALUE_FLAG_WRITABLE); // kept
}

TEST_F(VariableGlobal, BadSlotsReportAndTouchNothing) {
    FillGlobals();
    // One below the range, one past its end and one far outside. A bad Set gives exactly one
    // message, and a Get of the same slot returns undefined.
    for (int32_t slot : {-1, int32_t(kGlobalCount), 1 << 20}) {
        errors_.Clear();
        Variable_Global_Set(slot, make_real(5));
        EXPECT_EQ(errors_.Only(), "Variable slot " + std::to_string(slot) + " is not one of the 4 slots of the object");
        EXPECT_EQ(Variable_Global_Get(slot).kind, VALUE_UNDEFINED);
    }
    Variable_SetGlobalObject(nullptr);
    errors_.Clear();
    EXPECT_EQ(Variable_Global_Get(kScore).kind, VALUE_UNDEFINED);
    // With no global object registered the count is taken as 0, so even slot 0 is refused with the
    // usual message.
    EXPECT_EQ(errors_.Only(), "Variable slot 0 is not one of the 0 slots of the object");
    Variable_SetGlobalObject(global_);
    EXPECT_EQ(as_real(Variable_Global_Get(kScore)), 1250);
}

TEST_F(VariableGlobal, UnsetGlobalsFallBackToTheListThenToFunctions) {
    ObjectBase_SetScriptObjectMode(true);
    // The object from SetUp was made before the mode was switched on, so a new one is needed to
    // get the variable list checked below.
    MakeGlobal(kGlobalCount, true);
    ASSERT_NE(global_->Variables(), nullptr);
    // This node carries a name and no id, so the read of the unset lives slot can only find it by
    // the variable's name.
    CVariableListNode* named = CVariableList_NewNamedNode("lives");
    named->value = make_real(9);
    global_->Variables()->Add(named);
    ScopedValue out;
    ASSERT_TRUE(Variable_Global_GetValue(Id(kLives), ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 9);
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.scriptObjects.globalFunction = [](const char* name, RValue& result) {
            // The hook answers only for "score". For "name" the slot, the list and the hook all
            // have nothing, yet the read still succeeds and gives an unset value.
            if (std::strcmp(name, "score") != 0) return false;
            RValue_Free(result);
            result = make_real(-1);
            return true;
        };
    });
    ASSERT_TRUE(Variable_Global_GetValue(Id(kScore), ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, -1);
    ASSERT_TRUE(Variable_Global_GetValue(Id(kName), ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.kind, VALUE_UNSET);

    // Without a slot array the list answers by id.
    MakeGlobal(kGlobalCount, false);
    EXPECT_TRUE(Variable_Global_SetValue(Id(kName), ARRAY_INDEX_NONE, make_real(4)));
    // The write landed in the list under the full variable id, not under the slot number.
    EXPECT_TRUE(global_->Variables()->Contains(Id(kName)));
    ASSERT_TRUE(Variable_Global_GetValue(Id(kName), ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 4);
}

TEST_F(VariableGlobal, TheScopeChainFindsTheInnermostSetVariable) {
    ObjectBase_SetScriptObjectMode(true);
    MakeGlobal(kGlobalCount, true);
    Variable_Global_Set(kScore, make_real(100));
    // The inner scope has no slots, only a list. The chain therefore mixes both kinds of storage,
    // and score is set in each: 5 here and 100 in the global object.
    ZOObjectBase* inner = ZOObjectBase_Create(0, VALUE_UNSET, false);
    inner->EnsureVariables()->SetValue(Id(kScore), ARRAY_INDEX_NONE, make_real(5));
    // Makes this entry deletable; the delete further down depends on it.
    inner->Variables()->FindNode(Id(kScore))->value.flags = VALUE_FLAG_CONFIGURABLE;
    Variable_Global_PushScope(inner);
    EXPECT_EQ(Variable_Global_ScopeHead(), inner);
    ScopedValue out;
    ASSERT_TRUE(Variable_Global_GetScoped(Id(kScore), ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 5);
    // Written where it is set; a variable set nowhere goes to the head scope.
    EXPECT_TRUE(Variable_Global_SetScoped(Id(kScore), ARRAY_INDEX_NONE, make_real(6)));
    EXPECT_EQ(as_real(Variable_Global_Get(kScore)), 100);
    EXPECT_TRUE(Variable_Global_SetScoped(Id(kLives), ARRAY_INDEX_NONE, make_real(2)));
    EXPECT_TRUE(inner->Variables()->Contains(Id(kLives)));
    // The lives slot exists in the global object but is unset, and an unset variable doesn't count
    // as found, so the write went to the head scope instead.
    EXPECT_EQ(Variable_Global_Get(kLives).kind, VALUE_UNSET);
    // Deleting: the innermost first; a non-configurable one refuses.
    EXPECT_TRUE(Variable_Global_Delete(Id(kScore)));
    ASSERT_TRUE(Variable_Global_GetScoped(Id(kScore), ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 100);
    // Leaves out the configurable flag, so the next delete must refuse. Adding the flag back lets
    // the same call succeed, after which score is set nowhere and the scoped read fails.
    Variable_Global_Ref(kScore).flags = VALUE_FLAG_WRITABLE;
    EXPECT_FALSE(Variable_Global_Delete(Id(kScore)));
    Variable_Global_Ref(kScore).flags |= VALUE_FLAG_CONFIGURABLE;
    EXPECT_TRUE(Variable_Global_Delete(Id(kScore)));
    EXPECT_FALSE(Variable_Global_GetScoped(Id(kScore), ARRAY_INDEX_NONE, out.v));
    // The chain refers to inner, so it is popped before the object is released.
    Variable_Global_PopScope();
    EXPECT_EQ(Variable_Global_ScopeHead(), global_);
    ZOObjectBase_Release(inner);
}

TEST_F(VariableGlobal, FlagBytesAreBounded) {
    Variable_SetFlags(Id(5), 1);
    EXPECT_EQ(Variable_GetFlags(Id(5)), 1);
    // 0 and 99999 lie below the slot ids, and Id(VARIABLE_FLAG_COUNT) is one past the last flag.
    // Setting such a flag does nothing, and reading it gives 0.
    for (int32_t id : {0, 99999, Id(VARIABLE_FLAG_COUNT), INT32_MAX, -1}) {
        Variable_SetFlags(id, 1);
        EXPECT_EQ(Variable_GetFlags(id), 0) << id;
    }
    Variable_FreeFlags();
    EXPECT_EQ(Variable_GetFlags(Id(5)), 0);
}

TEST_F(VariableGlobal, SaveAndLoadRoundTrip) {
    FillGlobals();
    Variable_SetFlags(Id(1), 1);
    Variable_SetFlags(Id(9999), 1);
    // With these globals the save is 4 + 24 + 10 + 52 + 4 + 40000 = 40094 bytes. The string takes
    // 4 bytes and then 6 for its five letters and the end mark.
    std::string saved = Saved(&Variable_Global_Serialise);
    // count; two numbers; a string; a 2-D array (kind, rows, empty row 0, row 1 of three
    // numbers); flag length and 10,000 flags.
    EXPECT_EQ(saved.size(), 4 + (4 + 8) * 2 + (4 + 6) + (4 + 4 + 4 + 4 + 3 * (4 + 8)) + 4 + 4 * 10000);

    // Change everything, then load.
    Variable_Global_Set(kScore, make_real(0));
    ScopedValue other(make_string("Marisa"));
    Variable_Global_Set(kName, other.v);
    Variable_Global_Set(kTable, make_real(0));
    Variable_SetFlags(Id(1), 0);
    ValueByteStream in(saved.data(), saved.size());
    ASSERT_TRUE(Variable_Global_DeSerialise(in));
    // Nothing may be left over: a wrong size for any value would shift all that follows, the flags
    // included.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(as_real(Variable_Global_Get(kScore)), 1250);
    EXPECT_EQ(as_real(Variable_Global_Get(kLives)), 3);
    EXPECT_STREQ(RValue_GetText(Variable_Global_Get(kName)), "Reimu");
    ScopedValue element;
    ASSERT_TRUE(Variable_Global_GetValue(Id(kTable), ArrayIndex(1, 2), element.v));
    EXPECT_EQ(element.v.real, 10);
    EXPECT_EQ(Variable_GetFlags(Id(1)), 1);
    EXPECT_EQ(Variable_GetFlags(Id(9999)), 1);
    EXPECT_EQ(Variable_GetFlags(Id(2)), 0);
    // Names stay with their slots: the tables were not touched by the load.
    EXPECT_EQ(Variable_Global_Find("name"), kName);
    EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(VariableGlobal, LoadingASaveWithAnotherGlobalCount) {
    FillGlobals();
    std::string saved = Saved(&Variable_Global_Serialise);
    // The save holds four globals. Loading into two slots means reading past name and table;
    // loading into six leaves the last two without a saved value.
    for (int32_t count : {2, 6}) {
        MakeGlobal(count, true);
        errors_.Clear();
        ValueByteStream in(saved.data(), saved.size());
        ASSERT_TRUE(Variable_Global_DeSerialise(in)) << count;
        EXPECT_EQ(errors_.Only(), "Save game format has changed");
        EXPECT_EQ(in.BytesLeft(), 0u); // extra saved globals are read past, not misread as flags
        EXPECT_EQ(as_real(Variable_Global_Get(kScore)), 1250);
        EXPECT_EQ(as_real(Variable_Global_Get(kLives)), 3);
        if (count == 6) {
            EXPECT_EQ(Variable_Global_Get(5).kind, VALUE_UNSET);
        }
        EXPECT_EQ(Variable_FlagCount(), VARIABLE_FLAG_COUNT);
    }
}

TEST_F(VariableGlobal, DamagedSavesFailWithoutHarm) {
    FillGlobals();
    std::string saved = Saved(&Variable_Global_Serialise);
    // The cuts fall in different parts: nothing at all, inside the count (3), inside lives (bytes
    // 16 to 27), inside the array (bytes 38 to 89) and one byte short of the last flag.
    for (size_t size : {size_t(0), size_t(3), size_t(20), size_t(60), saved.size() - 1}) {
        ValueByteStream in(saved.data(), size);
        EXPECT_FALSE(Variable_Global_DeSerialise(in)) << size;
    }
    // A flag length the rest of the input cannot hold.
    ValueByteStream lying;
    // A count of 0 globals followed by a length of 2147483647 with no bytes after it. The length
    // has to be checked against what is left before it is used.
    lying.WriteS32(0);
    lying.WriteS32(0x7FFFFFFF);
    MakeGlobal(0, true);
    errors_.Clear();
    ValueByteStream in(lying.Data(), lying.Size());
    EXPECT_FALSE(Variable_Global_DeSerialise(in));
    // A flag length of 0 frees the flags.
    ValueByteStream none;
    none.WriteS32(0);
    none.WriteS32(0);
    ValueByteStream in2(none.Data(), none.Size());
    EXPECT_TRUE(Variable_Global_DeSerialise(in2));
    EXPECT_EQ(Variable_FlagCount(), 0);
}

TEST(VariableSlots, InstanceSlotsByConstant) {
    enum InstanceSlot : int32_t { kSelf_hp = 0, kSelf_angle = 1 };
    ErrorCapture errors;
    ZOObjectBase* self = ZOObjectBase_Create(2, VALUE_UNSET, true);
    Variable_Instance_Set(self, kSelf_hp, make_real(30));
    Variable_Instance_Ref(self, kSelf_angle) = make_real(90);
    EXPECT_EQ(as_real(Variable_Instance_Get(self, kSelf_hp)), 30);
    EXPECT_EQ(as_real(Variable_Instance_Get(self, kSelf_angle)), 90);
    EXPECT_TRUE(errors.Messages().empty());
    // Slot 2 is one past the two slots, so the write is refused with the same message that the
    // globals use.
    Variable_Instance_Set(self, 2, make_real(1));
    EXPECT_EQ(errors.Only(), "Variable slot 2 is not one of the 2 slots of the object");
    ZOObjectBase_Release(self);
}
