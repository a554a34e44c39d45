// Variable access by scope through a fake instance directory: self, other, global, an instance
// id, an object index, all and noone; reads, writes, slot reads and the messages of writes that
// find no instance.
#include "core/Variable_Access.h"

#include "core/Object_Base.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Runs variable reads and writes against six fake instances and one global to pin down which
// instances each scope reaches. Every instance's hp starts as its id minus 100000, so a value read
// back tells which instance answered, and the list of all hp values shows exactly which ones a
// write touched. The fixture installs the directory through the core hooks, and the code under
// test asks it for instances, their state and their object's parents. Directory order is the order
// of the Add calls in SetUp, and the "first usable instance" expectations depend on it.
constexpr int32_t kHp = 0;  // instance slot 0
constexpr int32_t kTag = 1; // instance slot 1
// A variable id is its slot plus VARIABLE_SLOT_BASE. Small ids belong to the built-in table, so id
// 0 means object_kind here and not hp.
constexpr int32_t kHpId = VARIABLE_SLOT_BASE + kHp;
constexpr int32_t kTagId = VARIABLE_SLOT_BASE + kTag;

// Objects: 0 player, 1 enemy, 2 boss (child of enemy), 3 empty (no instances).
class VariableAccessFakeDirectory final : public IInstanceDirectory {
public:
    // One directory entry. The two state flags don't take it off its list: the iteration methods
    // still visit marked and deactivated entries, and the code under test has to ask about them.
    struct Instance {
        ZOObjectBase* object;
        int32_t id;
        int32_t objectIndex;
        bool marked = false;
        bool deactivated = false;
        bool further = false; // on the further lists instead of the active list
    };

    // The directory owns the objects that Add creates and releases each one once, here.
    ~VariableAccessFakeDirectory() override {
        for (Instance& instance : instances) ZOObjectBase_Release(instance.object);
    }

    // The returned reference points into the vector, so the next Add may invalidate it. SetUp
    // therefore sets a flag in the same statement as the Add.
    Instance& Add(int32_t id, int32_t objectIndex, bool further = false) {
        // Two slots, hp and tag, both starting as VALUE_UNSET. Tag stays unset until a test writes
        // it, which lets a test prove that refused writes left it alone.
        ZOObjectBase* object = ZOObjectBase_Create(2, VALUE_UNSET, true);
        object->m_objectKind = OBJECT_KIND_INSTANCE;
        *object->GetVarRef(kHp) = make_real(id - 100000); // hp is the id's last digits
        instances.push_back({object, id, objectIndex, false, false, further});
        return instances.back();
    }
    // For the tests' own use: an unknown id is a mistake in the test and aborts. FindInstance
    // returns null instead, because a missing instance is an answer the code under test must cope
    // with.
    Instance& ById(int32_t id) {
        for (Instance& instance : instances)
            if (instance.id == id) return instance;
        std::abort();
    }
    ZOObjectBase* Object(int32_t id) { return ById(id).object; }

    ZOObjectBase* FindInstance(int32_t id) override {
        for (Instance& instance : instances)
            if (instance.id == id) return instance.object;
        return nullptr;
    }
    bool IsMarked(ZOObjectBase* object) override { return Of(object).marked; }
    bool IsDeactivated(ZOObjectBase* object) override { return Of(object).deactivated; }
    int32_t ObjectIndexOf(ZOObjectBase* object) override { return Of(object).objectIndex; }
    // Visits everything on the active list, usable or not, and stops as soon as the visitor
    // returns false. A read can end at its first hit this way, while a write to all keeps going.
    void ForEachActive(InstanceVisitor visit, void* context) override {
        for (Instance& instance : instances)
            if (!instance.further && !visit(instance.object, context)) return;
    }
    // Matches the object index exactly. A boss is not visited for enemy even though its parent is
    // enemy; descendants come in only through the further lists.
    void ForEachOfObject(int32_t objectIndex, InstanceVisitor visit, void* context) override {
        for (Instance& instance : instances)
            if (!instance.further && instance.objectIndex == objectIndex && !visit(instance.object, context)) return;
    }
    // Unlike ForEachOfObject this takes no object index, so the caller must pick out the entries
    // it wants, by exact index or by ancestry.
    void ForEachFurther(InstanceVisitor visit, void* context) override {
        for (Instance& instance : instances)
            if (instance.further && !visit(instance.object, context)) return;
    }
    bool IsObjectOrDescendant(int32_t objectIndex, int32_t ancestorIndex) override {
        // Climbs the parent chain: for object 2 it tries 2, then 1, then ends at -1. The count
        // test matters because parents[o] on a missing key would insert 0; object 0 would then be
        // its own parent and the loop would never end.
        for (int32_t o = objectIndex; o >= 0; o = parents.count(o) ? parents[o] : -1)
            if (o == ancestorIndex) return true;
        return false;
    }
    // Returns null for an index without a name, such as 42, which the error message shows as
    // '(null)'.
    const char* ObjectName(int32_t objectIndex) override {
        auto found = names.find(objectIndex);
        return found != names.end() ? found->second.c_str() : nullptr;
    }

    std::vector<Instance> instances;
    std::map<int32_t, int32_t> parents{{2, 1}};
    std::map<int32_t, std::string> names{{0, "obj_player"}, {1, "obj_enemy"}, {2, "obj_boss"}, {3, "obj_empty"}};

private:
    // Maps an object back to its entry by pointer. An object the directory did not create aborts
    // the test.
    Instance& Of(ZOObjectBase* object) {
        for (Instance& instance : instances)
            if (instance.object == object) return instance;
        std::abort();
    }
};

// A read-only built-in getter. It frees what out held before overwriting it, because callers reuse
// one value for several reads.
bool GetObjectKind(ZOObjectBase* instance, int32_t, RValue& out) {
    RValue_Free(out);
    out = make_real(instance != nullptr ? instance->m_objectKind : -1);
    return true;
}

class VariableAccess : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_BuiltIn_Init();
        // Must come after the table is initialised. As the first record it gets id 0, which the
        // last case of ReadsByEveryScope reads.
        Variable_BuiltIn_Add("object_kind", &GetObjectKind, nullptr);
        Variable_SetUseGameFileTables(true);
        // One global and two instance slots; the names set below must fit these counts.
        Variable_Init(1, 2);
        Variable_SetName("hp", SCOPE_SELF, kHp);
        Variable_SetName("tag", SCOPE_SELF, kTag);
        Variable_SetName("score", SCOPE_GLOBAL, 0);
        Variable_InitFlags();
        global_ = ZOObjectBase_Create(1, VALUE_UNSET, true);
        *global_->GetVarRef(0) = make_real(77);
        Variable_SetGlobalObject(global_);

        directory_.Add(100001, 0);                    // player
        directory_.Add(100002, 1);                    // enemy
        directory_.Add(100003, 1).deactivated = true; // enemy, deactivated
        directory_.Add(100004, 2);                    // boss
        directory_.Add(100005, 1).marked = true;      // enemy, destroyed
        directory_.Add(100006, 2, true);              // boss on a further list
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.variables.instanceDirectory = &directory_; });
    }
    void TearDown() override {
        // The hook points at a member of this fixture, so it is cleared before the fixture is
        // destroyed. The global object is likewise unregistered before its release.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.variables.instanceDirectory = nullptr; });
        Variable_SetGlobalObject(nullptr);
        ZOObjectBase_Release(global_);
        Variable_Names_Clear();
        Variable_BuiltIn_Free();
    }

    // hp of every instance, in directory order.
    std::vector<double> AllHp() {
        // Reads the slots straight from the objects, so the result does not depend on the access
        // functions being tested.
        std::vector<double> hp;
        for (auto& instance : directory_.instances) hp.push_back(instance.object->GetVarRef(kHp)->real);
        return hp;
    }

    VariableAccessFakeDirectory directory_;
    ZOObjectBase* global_ = nullptr;
    ErrorCapture errors_;
};

} // namespace

TEST_F(VariableAccess, ReadsByEveryScope) {
    ZOObjectBase* self = directory_.Object(100001);
    ZOObjectBase* other = directory_.Object(100002);
    struct Case {
        int32_t scope;
        int32_t id;
        bool found;
        double value;
    };
    // For objects 1 and 2 the first usable instance in directory order answers: 100002 gives 2 and
    // 100004 gives 4. SCOPE_LOCAL and SCOPE_NOONE find nothing.
    const Case cases[] = {
        {SCOPE_SELF, kHpId, true, 1},
        {SCOPE_OTHER, kHpId, true, 2},
        {SCOPE_GLOBAL, VARIABLE_SLOT_BASE, true, 77},
        {100002, kHpId, true, 2},
        {100003, kHpId, true, 3},  // deactivated, still read by its id
        {100005, kHpId, false, 0}, // destroyed
        {100099, kHpId, false, 0}, // no such instance
        {1, kHpId, true, 2},       // first usable enemy
        {2, kHpId, true, 4},
        {3, kHpId, false, 0}, // an object without instances
        {SCOPE_ALL, kHpId, true, 1},
        {SCOPE_NOONE, kHpId, false, 0},
        {SCOPE_LOCAL, kHpId, false, 0},
        {100004, 0, true, OBJECT_KIND_INSTANCE}, // a built-in id through a scope
    };
    for (const Case& c : cases) {
        ScopedValue out;
        bool ok = Variable_GetValue_Scoped(self, other, c.scope, c.id, ARRAY_INDEX_NONE, out.v);
        EXPECT_EQ(ok, c.found) << "scope " << c.scope;
        if (c.found) {
            EXPECT_EQ(out.v.real, c.value) << "scope " << c.scope;
        }
        bool scoped = c.scope != SCOPE_SELF && c.scope != SCOPE_OTHER && c.scope != SCOPE_GLOBAL;
        // Self, other and global are left out because they need no directory search. For the rest
        // the flag must follow each read: the hit on object 1 comes right after the miss on 100099
        // and has to clear it again.
        if (scoped) {
            EXPECT_EQ(g_VariableInstanceNotFound, !c.found) << "scope " << c.scope;
        }
    }
    // A read that finds no instance only returns false and sets the flag; it reports no error,
    // whereas most failed writes do.
    EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(VariableAccess, ReadsSkipUnusableInstancesInOrder) {
    // With 100003 deactivated and 100005 marked by SetUp, these two changes leave 100004 as the
    // only usable instance on the active list.
    directory_.ById(100001).deactivated = true;
    directory_.ById(100002).marked = true;
    ScopedValue out;
    ASSERT_TRUE(Variable_GetValue(SCOPE_ALL, kHpId, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 4); // the first active instance that is neither
    // Every enemy of the own list is unusable: a descendant on the further lists answers.
    ASSERT_TRUE(Variable_GetValue_Object(1, kHpId, ARRAY_INDEX_NONE, out.v));
    // 100006 is a boss, and the parent of boss is enemy, so the ancestry check accepts it for
    // object 1.
    EXPECT_EQ(out.v.real, 6);
    // Slot reads take only instances of exactly that object from the further lists, and a
    // miss leaves the not-found flag alone.
    g_VariableInstanceNotFound = false;
    // The same object as in the read by id above, but 100006 has object index 2 and not 1, so the
    // slot read misses. The flag was reset just before so that an unwanted change would show.
    EXPECT_FALSE(Variable_GetSlot_Object(1, kHp, ARRAY_INDEX_NONE, out.v));
    EXPECT_FALSE(g_VariableInstanceNotFound);
    ASSERT_TRUE(Variable_GetSlot_Object(2, kHp, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 4);
    // Deactivation doesn't hide an instance from a slot read by its own id, just as with reads by
    // variable id.
    ASSERT_TRUE(Variable_GetSlot_Instance(100003, kHp, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 3);
    ASSERT_TRUE(Variable_GetSlot(SCOPE_ALL, kHp, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 4);
    // The typed entry points refuse scopes of the other kind.
    EXPECT_FALSE(Variable_GetValue_Instance(2, kHpId, ARRAY_INDEX_NONE, out.v));
    EXPECT_FALSE(Variable_GetValue_Object(100004, kHpId, ARRAY_INDEX_NONE, out.v));
    EXPECT_FALSE(Variable_GetSlot_Instance(2, kHp, ARRAY_INDEX_NONE, out.v));
}

TEST_F(VariableAccess, WritesByEveryScope) {
    ZOObjectBase* self = directory_.Object(100001);
    ZOObjectBase* other = directory_.Object(100002);
    struct Case {
        // One write of 50 and the whole state expected after it, so that a write reaching too many
        // instances fails just like one reaching too few.
        int32_t scope;
        bool result;
        std::vector<double> hp; // of 100001..100006 after writing 50
        double global;
    };
    // Object 1 shows the rule best. 100002 is written from its own list, 100003 and 100005 are
    // unusable, and 100006 is written as a descendant on the further lists. 100004 is a boss too,
    // yet keeps its 4, because descendants on the active list are not searched.
    const Case cases[] = {
        {SCOPE_SELF, true, {50, 2, 3, 4, 5, 6}, 77},
        {SCOPE_OTHER, true, {1, 50, 3, 4, 5, 6}, 77},
        {SCOPE_GLOBAL, true, {1, 2, 3, 4, 5, 6}, 50},
        {100003, true, {1, 2, 50, 4, 5, 6}, 77},      // deactivated: written by id
        {SCOPE_ALL, true, {50, 50, 3, 50, 5, 6}, 77}, // active, usable instances only
        {1, true, {1, 50, 3, 4, 5, 50}, 77},          // own list, then descendants further on
        {2, true, {1, 2, 3, 50, 5, 50}, 77},
        {SCOPE_NOONE, false, {1, 2, 3, 4, 5, 6}, 77},
    };
    for (const Case& c : cases) {
        // Every case starts from the original values, otherwise a 50 left by an earlier case could
        // pass for this one's write.
        for (auto& instance : directory_.instances) *instance.object->GetVarRef(kHp) = make_real(instance.id - 100000);
        *global_->GetVarRef(0) = make_real(77);
        // Both arms give the same number while kHp is 0; it is the scope that decides whether the
        // id means score or hp.
        int32_t id = c.scope == SCOPE_GLOBAL ? VARIABLE_SLOT_BASE : kHpId;
        EXPECT_EQ(Variable_SetValue_Scoped(self, other, c.scope, id, ARRAY_INDEX_NONE, make_real(50)), c.result)
            << "scope " << c.scope;
        EXPECT_EQ(AllHp(), c.hp) << "scope " << c.scope;
        EXPECT_EQ(global_->GetVarRef(0)->real, c.global) << "scope " << c.scope;
    }
    // This covers the SCOPE_NOONE case too: writing to noone returns false but is not reported as
    // an error.
    EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(VariableAccess, WritesThatFindNoInstanceReport) {
    struct Case {
        int32_t scope;
        const char* message;
    };
    // Instance ids are reported by number alone. Smaller values are taken as object indexes and
    // also get a name, which is '(null)' when the directory knows none.
    const Case cases[] = {
        {100005, "Unable to find any instance for object index '100005'"}, // destroyed
        {100099, "Unable to find any instance for object index '100099'"},
        {3, "Unable to find any instance for object index '3' name 'obj_empty'"},
        {42, "Unable to find any instance for object index '42' name '(null)'"},
    };
    for (const Case& c : cases) {
        errors_.Clear();
        EXPECT_FALSE(Variable_SetValue(c.scope, kTagId, ARRAY_INDEX_NONE, make_real(1))) << c.scope;
        EXPECT_EQ(errors_.Only(), c.message);
    }
    // With every instance deactivated even SCOPE_ALL has no target, and the message shows that
    // scope as its number, -3.
    for (auto& instance : directory_.instances) instance.deactivated = true;
    errors_.Clear();
    EXPECT_FALSE(Variable_SetValue(SCOPE_ALL, kTagId, ARRAY_INDEX_NONE, make_real(1)));
    EXPECT_EQ(errors_.Only(), "Unable to find any instance for object index '-3'");
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.variables.instanceDirectory = nullptr; }); // no instance module at all
    errors_.Clear();
    EXPECT_FALSE(Variable_SetValue(100001, kTagId, ARRAY_INDEX_NONE, make_real(1)));
    EXPECT_EQ(errors_.Only(), "Unable to find any instance for object index '100001'");
    // None of the refused writes above may have reached an object, so every tag is still in the
    // state it was created with.
    for (auto& instance : directory_.instances) EXPECT_EQ(instance.object->GetVarRef(kTag)->kind, VALUE_UNSET);
}

TEST_F(VariableAccess, BadIdsAndSlotsAreRefused) {
    ZOObjectBase* self = directory_.Object(100001);
    // The first id is one past the instance's two slots, and 99999 lies just below the slot range.
    // 1 is in the built-in range, but only id 0 is registered. The extreme values check that
    // working out a slot from an id can't wrap round into a valid one.
    for (int32_t id :
         {VARIABLE_SLOT_BASE + 2, VARIABLE_SLOT_BASE + 1000000, INT32_MAX, 99999, 10000, 1, -1, INT32_MIN}) {
        ScopedValue out;
        EXPECT_FALSE(Variable_GetValue_Direct(self, id, ARRAY_INDEX_NONE, out.v)) << id;
        EXPECT_FALSE(Variable_SetValue_Direct(self, id, ARRAY_INDEX_NONE, make_real(1))) << id;
        EXPECT_FALSE(Variable_Global_GetValue(id, ARRAY_INDEX_NONE, out.v)) << id;
        EXPECT_FALSE(Variable_Global_SetValue(id, ARRAY_INDEX_NONE, make_real(1))) << id;
    }
    ScopedValue out;
    EXPECT_FALSE(Variable_GetValue_Direct(nullptr, kHpId, ARRAY_INDEX_NONE, out.v));
    // Slot reads need both bounds checked: -1 lies before the first slot and 2 is one past the
    // last.
    EXPECT_FALSE(Variable_GetSlot(100001, -1, ARRAY_INDEX_NONE, out.v));
    EXPECT_FALSE(Variable_GetSlot(100001, 2, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(AllHp(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(VariableAccess, ElementsAndTheFlagByteScope) {
    ZOObjectBase* self = directory_.Object(100001);
    // Tag was unset, so writing element 3 has to turn it into an array first.
    EXPECT_TRUE(Variable_SetValue(100002, kTagId, 3, make_real(9))); // element 3 of a new array
    ScopedValue out;
    ASSERT_TRUE(Variable_GetValue(100002, kTagId, 3, out.v));
    EXPECT_EQ(out.v.real, 9);
    EXPECT_FALSE(Variable_GetValue(100002, kTagId, 7, out.v)); // beyond the array
    // Scope -6 means global when the variable's flag byte is 1, else self.
    EXPECT_TRUE(Variable_GetValue_Scoped(self, nullptr, SCOPE_BUILTIN, VARIABLE_SLOT_BASE, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 1); // self's hp
    // Only the flag byte changes between the two reads. The same id and scope first gave hp of
    // self and now give the global score.
    Variable_SetFlags(VARIABLE_SLOT_BASE, 1);
    EXPECT_TRUE(Variable_GetValue_Scoped(self, nullptr, SCOPE_BUILTIN, VARIABLE_SLOT_BASE, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 77); // the global
}

TEST_F(VariableAccess, InstancesWithoutSlotsUseTheirVariableList) {
    // Created without a slot array, so the object keeps its variables in a list that
    // EnsureVariables makes and the access functions look up by id.
    ZOObjectBase* bare = ZOObjectBase_Create(0, VALUE_UNSET, false);
    bare->EnsureVariables();
    EXPECT_TRUE(Variable_SetValue_Direct(bare, kTagId, ARRAY_INDEX_NONE, make_real(5)));
    ScopedValue out;
    EXPECT_TRUE(Variable_GetValue_Direct(bare, kTagId, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 5);
    EXPECT_TRUE(Variable_GetValue_Direct(bare, kHpId, ARRAY_INDEX_NONE, out.v)); // missing: 0
    EXPECT_EQ(out.v.real, 0);
    // Reading the missing hp gave 0 without adding an entry; tag is still the only one.
    EXPECT_EQ(bare->Variables()->Count(), 1);
    ZOObjectBase_Release(bare);
}

TEST_F(VariableAccess, ObjectNamesForMessages) {
    struct Case {
        int32_t scope;
        const char* name;
    };
    // SCOPE_ALL takes the object of the first usable instance and 100002 the object of that
    // instance. 100005 is marked as destroyed, so it has no name to offer, although its object
    // does.
    for (Case c :
         {Case{SCOPE_ALL, "obj_player"}, Case{2, "obj_boss"}, Case{100002, "obj_enemy"},
          Case{100005, "<unknown_object>"}, Case{42, "<unknown_object>"}, Case{SCOPE_NOONE, "<unknown_object>"}})
        EXPECT_STREQ(Variable_ScopeObjectName(c.scope), c.name) << c.scope;
    // With every instance marked, the look-up for a message fails like a read does: a placeholder
    // name comes back and the not-found flag is set.
    for (auto& instance : directory_.instances) instance.marked = true;
    g_VariableInstanceNotFound = false;
    EXPECT_STREQ(Variable_ScopeObjectName(SCOPE_ALL), "<unknown_object>");
    EXPECT_TRUE(g_VariableInstanceNotFound);
}
