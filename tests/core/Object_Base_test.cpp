// The object base: bounded slot access through the array and the slot map, creation and reuse
// through the free pool, the registry, named properties and the collector's marking.
#include "core/Object_Base.h"

#include "core/Memory_Manager.h"

#include "core/Value_TestSupport.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

namespace {
// Releases the object into the pool at the end of a test.
struct PooledObject {
    ZOObjectBase* object;
    explicit PooledObject(ZOObjectBase* o) : object(o) {}
    ~PooledObject() { ZOObjectBase_Release(object); }
    ZOObjectBase* operator->() const { return object; }
};
} // namespace

TEST(ObjectBaseSlots, SlotsOutsideTheCountGiveNull) {
    for (bool withArray : {true, false}) {
        PooledObject object(ZOObjectBase_Create(4, VALUE_UNSET, withArray));
        EXPECT_EQ(object->HasSlotArray(), withArray);
        for (int32_t bad : {-1, 4, 5, 100000, INT32_MIN, INT32_MAX}) {
            EXPECT_EQ(object->GetSlotRef(bad), nullptr) << bad;
            EXPECT_EQ(object->GetVarRef(bad), nullptr) << bad;
        }
        for (int32_t good = 0; good < 4; ++good) {
            RValue* slot = object->GetVarRef(good);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->kind, VALUE_UNSET);
            EXPECT_EQ(object->GetVarRef(good), slot); // the same cell every time
        }
    }
    PooledObject empty(ZOObjectBase_Create(0, VALUE_UNSET, true));
    EXPECT_EQ(empty->GetVarRef(0), nullptr);
}

TEST(ObjectBaseSlots, TheSlotMapTakesCellsFromTheValuePoolAndReturnsThem) {
    ValuePoolStats before = ValuePool_Stats();
    {
        PooledObject object(ZOObjectBase_Create(50, VALUE_UNDEFINED, false));
        for (int32_t i = 0; i < 50; i += 5) {
            RValue* cell = object->GetVarRef(i);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->kind, VALUE_UNDEFINED);
            EXPECT_EQ(cell->i64, 0);
            RValue_SetString(*cell, "held by a cell");
        }
        EXPECT_EQ(ValuePool_Stats().inUse, before.inUse + 10);
        EXPECT_EQ(object->m_slotMap->Count(), 10);
    }
    EXPECT_EQ(ValuePool_Stats().inUse, before.inUse); // released with the object
}

// The slot map's cells are remembered in ways; slots of one way (numbered a multiple of the ways
// apart) and more slots than ways, read in turn in several orders, each keep the one cell the map
// holds for them, and a value written through one read shows through every later one.
TEST(ObjectBaseSlots, SlotsSharingAWayKeepTheirOwnCellsInEveryOrder) {
    constexpr int32_t kWays = static_cast<int32_t>(ZOObjectBase::kSlotCacheWays);
    const std::vector<std::vector<int32_t>> orders = {
        {5, 5 + kWays, 5, 5 + kWays, 5 + 2 * kWays, 5},
        {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 117, 120, 101, 117, 104, 120},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 33, 49, 0, 16, 32, 48, 1, 17},
    };
    for (const std::vector<int32_t>& order : orders) {
        PooledObject object(ZOObjectBase_Create(200, VALUE_UNDEFINED, false));
        std::vector<RValue*> first(200, nullptr);
        for (int32_t round = 0; round < 3; ++round) {
            for (int32_t slot : order) {
                RValue* cell = object->GetSlotRef(slot);
                ASSERT_NE(cell, nullptr) << slot;
                if (first[slot] == nullptr) {
                    first[slot] = cell;
                    cell->kind = VALUE_REAL;
                    cell->real = slot;
                }
                EXPECT_EQ(cell, first[slot]) << "slot " << slot << ", round " << round;
                EXPECT_EQ(object->PeekSlotRef(slot), cell) << slot;
                EXPECT_EQ(cell->real, slot);
            }
        }
        std::vector<RValue*> cells;
        for (RValue* cell : first) {
            if (cell != nullptr) cells.push_back(cell);
        }
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << "a cell serves two slots";
        EXPECT_EQ(object->m_slotMap->Count(), static_cast<int32_t>(cells.size()));
    }
}

TEST(ObjectBaseSlots, ValuePoolIgnoresCellsItDidNotMake) {
    // Pages of cells with the memory manager's pools on, a block per cell with them off.
    const bool saved = MemoryManager::PoolsEnabled();
    for (bool pools : {true, false}) {
        MemoryManager::SetPoolsEnabled(pools);
        RValue outside = make_real(1);
        ValuePoolStats before = ValuePool_Stats();
        ValuePool_Free(&outside);
        EXPECT_EQ(ValuePool_Stats().free, before.free);
        EXPECT_EQ(ValuePool_Stats().inUse, before.inUse);
        RValue* cell = ValuePool_Alloc(VALUE_REAL);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cell) % 16, 0u);
        EXPECT_EQ(ValuePool_Stats().inUse, before.inUse + 1);
        ValuePool_Free(cell);
        if (pools) {
            EXPECT_EQ(ValuePool_Alloc(VALUE_REAL), cell); // last freed, first handed out
            ValuePool_Free(cell);
        }
        EXPECT_EQ(ValuePool_Stats().inUse, before.inUse);
    }
    MemoryManager::SetPoolsEnabled(saved);
}

TEST(ObjectBasePool, ReusedObjectsKeepTheirLargerArray) {
    ZOObjectBase_FreePool(); // objects pooled by earlier tests would have larger arrays
    ZOObjectBase* first = ZOObjectBase_Create(10, VALUE_UNSET, true);
    RValue_SetString(*first->GetVarRef(9), "freed on release");
    first->AddRealProperty("extra", 1, 0);
    ZOObjectBase_Release(first);
    EXPECT_EQ(first->m_registryIndex, -1);

    ZOObjectBase* again = ZOObjectBase_Create(3, VALUE_UNDEFINED, true);
    ASSERT_EQ(again, first); // from the pool
    EXPECT_EQ(again->SlotCount(), 3);
    EXPECT_EQ(again->SlotCapacity(), 10);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(again->GetVarRef(i)->kind, VALUE_UNDEFINED);
    EXPECT_EQ(again->GetVarRef(3), nullptr);
    EXPECT_EQ(again->m_prototype, nullptr);
    EXPECT_TRUE(again->Variables() == nullptr || again->Variables()->Count() == 0);
    ZOObjectBase_Release(again);

    ZOObjectBase* larger = ZOObjectBase_Create(20, VALUE_UNSET, true);
    ASSERT_EQ(larger, first);
    EXPECT_EQ(larger->SlotCapacity(), 20); // the kept array grew to cover every slot
    RValue* last = larger->GetVarRef(19);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, VALUE_UNSET);
    ZOObjectBase_Release(larger);

    ZOObjectBase* mapped = ZOObjectBase_Create(5, VALUE_UNSET, false);
    ASSERT_EQ(mapped, first);
    EXPECT_FALSE(mapped->HasSlotArray()); // asked for no array: the slot map serves
    ASSERT_NE(mapped->GetVarRef(4), nullptr);
    EXPECT_EQ(mapped->GetVarRef(5), nullptr);
    ZOObjectBase_Release(mapped);
}

TEST(ObjectBaseRegistry, IndicesAreReusedAndTheTableGrowsByHalf) {
    int32_t countBefore = ObjectRegistry_Count();
    // Earlier tests of the process may have grown the table already: it never shrinks.
    const int32_t capacityBefore = ObjectRegistry_Capacity();
    std::vector<ZOObjectBase*> objects;
    for (int i = 0; i < 200; ++i) objects.push_back(ZOObjectBase_Create(0, VALUE_UNSET, false));
    EXPECT_EQ(ObjectRegistry_Count(), countBefore + 200);
    int32_t capacity = std::max(128, capacityBefore); // grows to three halves: 128, 192, 288, ...
    while (capacity < ObjectRegistry_Count()) capacity = capacity * 3 / 2;
    EXPECT_EQ(ObjectRegistry_Capacity(), capacity);
    for (ZOObjectBase* object : objects) EXPECT_EQ(ObjectRegistry_Get(object->m_registryIndex), object);
    int32_t freed = objects[50]->m_registryIndex;
    ZOObjectBase_Release(objects[50]);
    EXPECT_EQ(ObjectRegistry_Get(freed), nullptr);
    ZOObjectBase* next = ZOObjectBase_Create(0, VALUE_UNSET, false);
    EXPECT_EQ(next->m_registryIndex, freed); // the hint points at the freed entry
    objects[50] = next;
    for (ZOObjectBase* object : objects) ZOObjectBase_Release(object);
    EXPECT_EQ(ObjectRegistry_Count(), countBefore);
    EXPECT_EQ(ObjectRegistry_Get(-1), nullptr);
    EXPECT_EQ(ObjectRegistry_Get(1 << 30), nullptr);
}

// The null entry a new object takes by the rule: the first one from the hint on, else the first.
static int32_t ObjectBaseTest_NextFreeEntry(int32_t hint) {
    for (int32_t i = hint; i < ObjectRegistry_Capacity(); ++i)
        if (ObjectRegistry_Get(i) == nullptr) return i;
    for (int32_t i = 0; i < hint; ++i)
        if (ObjectRegistry_Get(i) == nullptr) return i;
    return -1;
}

TEST(ObjectBaseRegistry, ANewObjectTakesTheFirstNullEntryFromTheHintAcrossLongTakenRuns) {
    const int32_t countBefore = ObjectRegistry_Count();
    std::vector<ZOObjectBase*> objects;
    for (int i = 0; i < 10000; ++i) objects.push_back(ZOObjectBase_Create(0, VALUE_UNSET, false));
    // Holes far apart: the search from the hint passes thousands of taken entries to the next.
    const int32_t near = objects[100]->m_registryIndex;
    ZOObjectBase_Release(objects[9000]);
    ZOObjectBase_Release(objects[5000]);
    ZOObjectBase_Release(objects[100]);
    std::vector<int32_t> expected;
    std::vector<ZOObjectBase*> added;
    for (int i = 0; i < 4; ++i) {
        const int32_t hint = i == 0 ? near : added.back()->m_registryIndex;
        expected.push_back(ObjectBaseTest_NextFreeEntry(hint));
        added.push_back(ZOObjectBase_Create(0, VALUE_UNSET, false));
        EXPECT_EQ(added.back()->m_registryIndex, expected.back()) << i;
        EXPECT_EQ(ObjectRegistry_Get(expected.back()), added.back()) << i;
    }
    // The hint is the last entry let go; the next search passes the taken run after it.
    EXPECT_EQ(added[0]->m_registryIndex, near);
    objects[9000] = objects[5000] = objects[100] = nullptr;
    for (ZOObjectBase* object : added) ZOObjectBase_Release(object);
    for (ZOObjectBase* object : objects)
        if (object != nullptr) ZOObjectBase_Release(object);
    EXPECT_EQ(ObjectRegistry_Count(), countBefore);
}

class ObjectBaseProperties : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_SetUseGameFileTables(true);
        Variable_Init(2, 4);
        Variable_SetName("score", SCOPE_GLOBAL, 0);
        Variable_SetName("hp", SCOPE_SELF, 0);
        Variable_SetName("late", SCOPE_SELF, 3);
    }
    void TearDown() override { Variable_Names_Clear(); }
};

TEST_F(ObjectBaseProperties, SettersStoreTheirKindsAndFlags) {
    PooledObject object(ZOObjectBase_Create(0, VALUE_UNSET, false));
    PooledObject other(ZOObjectBase_Create(0, VALUE_UNSET, false));
    int native = 0;
    object->AddBoolProperty("b", true, 1);
    object->AddIntProperty("i", -3, 2);
    object->AddRealProperty("d", 0.25, 3);
    object->AddStringProperty("s", "text", 4);
    object->AddPointerProperty("[[Call_Cpp]]", &native, 5);
    object->AddObjectProperty("o", other.object, 6);
    ScopedValue array(make_array());
    RValue_ArraySet(array.v, make_real(8), 0);
    object->AddValueProperty("v", array.v, 7);
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t flags;
    };
    for (Case c :
         {Case{"b", VALUE_BOOL, 1}, Case{"i", VALUE_REAL, 2}, Case{"d", VALUE_REAL, 3}, Case{"s", VALUE_STRING, 4},
          Case{"[[Call_Cpp]]", VALUE_PTR, 5}, Case{"o", VALUE_OBJECT, 6}, Case{"v", VALUE_ARRAY, 7}}) {
        RValue* cell = object->FindNamedSlot(c.name);
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->kind, c.kind) << c.name;
        EXPECT_EQ(cell->flags, c.flags) << c.name;
    }
    EXPECT_EQ(object->FindNamedSlot("b")->real, 1.0);
    EXPECT_EQ(object->FindNamedSlot("i")->real, -3.0);
    EXPECT_STREQ(RValue_GetText(*object->FindNamedSlot("s")), "text");
    EXPECT_EQ(object->FindNamedSlot("[[Call_Cpp]]")->ptr, &native);
    EXPECT_EQ(object->FindNamedSlot("o")->ptr, other.object);
    EXPECT_EQ(object->FindNamedSlot("v")->arr, array.v.arr); // shared, one more reference
    EXPECT_EQ(array.v.arr->refCount, 2);
    // Replacing releases the old value (a string here; ASan would see it leak).
    object->AddRealProperty("s", 2, 0);
    EXPECT_EQ(object->FindNamedSlot("s")->kind, VALUE_REAL);
}

TEST_F(ObjectBaseProperties, NonExtensibleObjectsIgnoreSetters) {
    PooledObject object(ZOObjectBase_Create(0, VALUE_UNSET, false));
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(object->IsExtensible());
    object->AddRealProperty("d", 1, 0);
    EXPECT_TRUE(object->Variables() == nullptr || object->Variables()->Find("d") == nullptr);
}

TEST_F(ObjectBaseProperties, NamesGoToSlotsOnlyWhenTheSlotExists) {
    PooledObject instance(ZOObjectBase_Create(2, VALUE_UNSET, true));
    instance->AddRealProperty("hp", 40, 0);  // instance slot 0
    instance->AddRealProperty("late", 9, 0); // instance slot 3, beyond the 2 slots: the list
    EXPECT_EQ(instance->GetVarRef(0)->real, 40);
    ASSERT_NE(instance->Variables(), nullptr);
    ASSERT_NE(instance->Variables()->Find("late"), nullptr);
    EXPECT_EQ(instance->Variables()->Find("late")->value.real, 9);
    EXPECT_EQ(instance->GetVarRef(1)->kind, VALUE_UNSET);

    PooledObject global(ZOObjectBase_Create(2, VALUE_UNSET, true));
    Variable_SetGlobalObject(global.object);
    global->AddRealProperty("score", 100, 0); // global slot 0 for the global object
    EXPECT_EQ(global->GetVarRef(0)->real, 100);
    Variable_SetGlobalObject(nullptr);
}

TEST(ObjectBaseCollector, MarksEverythingReachableOnce) {
    ZOObjectBase* root = ZOObjectBase_Create(2, VALUE_UNSET, true);
    ZOObjectBase* prototype = ZOObjectBase_Create(0, VALUE_UNSET, false);
    ZOObjectBase* inSlot = ZOObjectBase_Create(0, VALUE_UNSET, false);
    ZOObjectBase* inMap = ZOObjectBase_Create(1, VALUE_UNSET, false);
    ZOObjectBase* inList = ZOObjectBase_Create(0, VALUE_UNSET, false);
    ZOObjectBase* unreachable = ZOObjectBase_Create(0, VALUE_UNSET, false);
    root->m_prototype = prototype;
    *root->GetVarRef(1) = make_object_value(VALUE_OBJECT, inSlot);
    inSlot->m_prototype = root; // a cycle back to the root
    CVariableListNode* node = CVariableList_NewNode(100000);
    node->value = make_object_value(VALUE_OBJECT, inMap);
    prototype->EnsureVariables()->Add(node);
    *inMap->GetVarRef(0) = make_object_value(VALUE_ACCESSOR, inList);

    std::vector<uint8_t> marks(ObjectRegistry_Capacity(), 0);
    ObjectBase_SetCollectorPass(ObjectBase_CollectorPass() + 1);
    root->MarkReachable(marks.data(), int32_t(marks.size()));
    for (ZOObjectBase* object : {root, prototype, inSlot, inMap, inList}) {
        EXPECT_EQ(marks[object->m_registryIndex], 1);
        EXPECT_EQ(object->m_collectorStamp, ObjectBase_CollectorPass());
    }
    EXPECT_EQ(marks[unreachable->m_registryIndex], 0);
    // Already stamped in this pass: not walked again (its mark is not set anew).
    marks[inSlot->m_registryIndex] = 0;
    inSlot->MarkReachable(marks.data(), int32_t(marks.size()));
    EXPECT_EQ(marks[inSlot->m_registryIndex], 0);
    // A short mark array is never written past.
    ObjectBase_SetCollectorPass(ObjectBase_CollectorPass() + 1);
    uint8_t none = 0;
    root->MarkReachable(&none, 0);
    EXPECT_EQ(none, 0);

    for (ZOObjectBase* object : {root, prototype, inSlot, inMap, inList, unreachable}) ZOObjectBase_Release(object);
}

// RValue_NewObject: the value becomes an object of kind 6 holding a new plain object with the
// game's instance-variable count of slots; what the value held before is released.
TEST_F(ObjectBaseProperties, NewObjectValuesHoldAPlainObjectOfTheStandardSlotCount) {
    RValue value = make_string("released");
    ZOObjectBase* object = RValue_NewObject(value);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(value.ptr, object);
    EXPECT_EQ(object->SlotCount(), Variable_InstanceNameCount());
    EXPECT_EQ(object->SlotCount(), 4);
    EXPECT_NE(object->GetSlotRef(3), nullptr);
    EXPECT_EQ(object->GetSlotRef(4), nullptr);
    EXPECT_EQ(object->m_objectKind, OBJECT_KIND_PLAIN);
    EXPECT_TRUE(object->IsExtensible());
    ZOObjectBase_Release(object);
}

namespace {

// A pooled object comes back as a new one would: with a variable list in script-object mode only,
// also when it was pooled in the mode or had a list made on demand.
TEST(ObjectBasePool, ReusedObjectsHaveAVariableListOnlyInScriptObjectMode) {
    const bool modeBefore = ObjectBase_ScriptObjectMode();
    ZOObjectBase_FreePool();
    ObjectBase_SetScriptObjectMode(true);
    ZOObjectBase* scripted = ZOObjectBase_Create(2, VALUE_UNSET, true);
    ASSERT_NE(scripted->Variables(), nullptr);
    ZOObjectBase_Release(scripted);
    ObjectBase_SetScriptObjectMode(false);
    ZOObjectBase* plain = ZOObjectBase_Create(2, VALUE_UNSET, true);
    EXPECT_EQ(plain, scripted);
    EXPECT_EQ(plain->Variables(), nullptr);
    ASSERT_NE(plain->EnsureVariables(), nullptr);
    ZOObjectBase_Release(plain);
    ZOObjectBase* again = ZOObjectBase_Create(2, VALUE_UNSET, true);
    EXPECT_EQ(again->Variables(), nullptr);
    ObjectBase_SetScriptObjectMode(true);
    ZOObjectBase_Release(again);
    ZOObjectBase* scriptedAgain = ZOObjectBase_Create(2, VALUE_UNSET, true);
    EXPECT_NE(scriptedAgain->Variables(), nullptr);
    ZOObjectBase_Release(scriptedAgain);
    ObjectBase_SetScriptObjectMode(modeBefore);
    ZOObjectBase_FreePool();
}

} // namespace
