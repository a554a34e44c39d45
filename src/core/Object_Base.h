// ZOObjectBase: the base of every object script code can hold (instances, the global object,
// the interpreter's locals objects, script objects).
//
// An object has `slotCount` variable slots. They live either in a slot array (allocated up
// front, the fast path of compiled code) or, when there is no array, in a slot map that
// creates a property cell for a slot on first use. Variables added by name beyond the slots go
// to the object's CVariableList. Every object also has a prototype link, a collector stamp and
// a place in the ObjectRegistry (the collector marks objects by registry index).
//
// Slot numbers are checked against the slot count on every access: an out-of-range slot gives
// a null reference, never memory outside the object.
//
// Released objects go to a free pool and property cells to a paged value pool, so the
// steady state of locals objects and script objects allocates nothing.
#pragma once

#include "core/Hash_Map.h"
#include "core/Value_RValue.h"
#include "core/Variable_List.h"

#include <cstdint>

// Object kinds (`ZOObjectBase::m_objectKind`); further kinds belong to the script-object library.
constexpr int32_t OBJECT_KIND_PLAIN = 0;
constexpr int32_t OBJECT_KIND_INSTANCE = 1;
constexpr int32_t OBJECT_KIND_ACCESSOR = 2;

constexpr uint32_t OBJECT_FLAG_EXTENSIBLE = 1;
// A locals object that a function object keeps as its scope: the call that made it leaves it
// to the collector instead of releasing it.
constexpr uint32_t OBJECT_FLAG_CAPTURED = 2;
// Bits from this one up are the script-object library's own marks; nothing here reads them.
constexpr uint32_t OBJECT_FLAG_LIBRARY_FIRST = 0x100;

// The polymorphic root every object-base derives from.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    // The value of slot n, or null when n is not a slot of the object.
    virtual RValue* GetVarRef(int32_t n) = 0;
};

using SlotMap = CHashMap<int32_t, RValue*, HashMapSlotKey>;

class ZOObjectBase : public CInstanceBase {
public:
    // `slotCount` slots (none allocated yet: the slot map serves until an array is made), new
    // slots of kind `defaultSlotKind`; a variable list only in script-object mode.
    ZOObjectBase(int32_t slotCount, uint32_t defaultSlotKind);
    ~ZOObjectBase() override;
    ZOObjectBase(const ZOObjectBase&) = delete;
    ZOObjectBase& operator=(const ZOObjectBase&) = delete;

    RValue* GetVarRef(int32_t n) override { return GetSlotRef(n); }
    // The value of slot n (created in the slot map on first use), or null outside 0..count-1.
    RValue* GetSlotRef(int32_t n) {
        if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(m_slotCount)) return nullptr;
        if (m_slots != nullptr) return &m_slots[n];
        const uint32_t way = static_cast<uint32_t>(n) & (kSlotCacheWays - 1);
        if (m_slotCacheKey[way] == n) return m_slotCacheCell[way];
        return MapSlotRef(n);
    }

    // The value of slot n when it exists already (no slot-map cell is made), or null.
    RValue* PeekSlotRef(int32_t n) const;

    // The value a name refers to: the slot the variable name tables give it (Variable_FindSlot)
    // when that slot is below the slot count, else its entry in the variable list (created when
    // missing).
    RValue* FindNamedSlot(const char* name);

    // Named properties; each does nothing on an object that is not extensible. The cell's old
    // value is released, the new one stored and the cell's flags word set to `flags`.
    void AddObjectProperty(const char* name, ZOObjectBase* object, uint32_t flags);
    void AddBoolProperty(const char* name, bool b, uint32_t flags);
    void AddIntProperty(const char* name, int32_t i, uint32_t flags);
    void AddRealProperty(const char* name, double d, uint32_t flags);
    void AddStringProperty(const char* name, const char* text, uint32_t flags);
    void AddPointerProperty(const char* name, void* p, uint32_t flags);
    void AddValueProperty(const char* name, const RValue& value, uint32_t flags);

    // Collector: stamps the object with the current pass, sets its mark byte and marks what it
    // reaches (prototype, object and accessor values in slots, slot map and variable list).
    void MarkReachable(uint8_t* marks, int32_t length);

    bool IsExtensible() const { return (m_flags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    // The scope link of script-object mode: the next object a global name is looked up in when
    // this one does not hold it (the global object's link is the built-ins object); null when none.
    ZOObjectBase* ScopeLink() const { return static_cast<ZOObjectBase*>(m_libraryPointer); }
    int32_t SlotCount() const { return m_slotCount; }
    int32_t SlotCapacity() const { return m_slotCapacity; }
    bool HasSlotArray() const { return m_slots != nullptr; }
    // The slot array (null when the slot map serves).
    RValue* Slots() const { return m_slots; }
    CVariableList* Variables() const { return m_variables; }
    // The variable list, made on first use.
    CVariableList* EnsureVariables();

    // Fields, in the order the script-object library and the collector rely on.
    RValue* m_slots;
    ZOObjectBase* m_poolNext;
    void* m_libraryPointer; // script-object library (its scope link, see ScopeLink); cleared on release
    ZOObjectBase* m_prototype;
    int32_t m_slotCount;
    uint32_t m_flags;
    int32_t m_slotCapacity;
    CVariableList* m_variables;
    int32_t m_libraryWord;     // script-object library
    uint32_t m_collectorStamp; // last collector pass that reached the object
    const char* m_className;   // set by the script-object library ("Object", "Error", ...)
    int32_t m_registryIndex;   // -1 when not registered
    int32_t m_objectKind;
    void* m_libraryHook; // own-property hook of the script-object library
    uint32_t m_defaultSlotKind;
    int32_t m_librarySlotWord; // script-object library; 0 when the slot map is made
    SlotMap* m_slotMap;

    // The cells of the slot map used last (a key of -1: none). A slot goes to its own way (slot
    // modulo the ways, the one the inline lookup reads), else to a free way, else to its own way
    // again; MapSlotRef searches all ways before the map. A cell keeps its place until the slot
    // map goes, so the cache is cleared only with the map; it spares the reads of the map and its
    // entries on the repeated reads of the same variables.
    static constexpr uint32_t kSlotCacheWays = 16;
    int32_t m_slotCacheKey[kSlotCacheWays] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    RValue* m_slotCacheCell[kSlotCacheWays] = {};

private:
    void ClearSlotCache();
    RValue* MapSlotRef(int32_t n);
    template <typename Store>
    void SetNamedProperty(const char* name, uint32_t flags, Store&& store);
    friend ZOObjectBase* ZOObjectBase_Create(int32_t, uint32_t, bool);
    friend void ZOObjectBase_Release(ZOObjectBase*);
    void ReleaseSlots(bool keepArray);
};

// An object of `slotCount` slots from the free pool (or new), registered; with `withArray` its
// slots are an array, all of kind `defaultSlotKind`.
ZOObjectBase* ZOObjectBase_Create(int32_t slotCount, uint32_t defaultSlotKind, bool withArray);
// Unregisters the object, releases its values and puts it on the free pool. The slot array is
// kept (values released) so that the next use of the object allocates nothing.
void ZOObjectBase_Release(ZOObjectBase* object);
// Deletes every pooled object (end of the run).
void ZOObjectBase_FreePool();
// Releases the value and makes it an object value (kind 6) holding a new plain object with the
// standard slot count (the game's instance-variable count, in a slot map); returns the object.
ZOObjectBase* RValue_NewObject(RValue& value);
int32_t ZOObjectBase_PoolCount();

// Script-object mode (game header flag 0x8000): objects get a variable list at construction.
// (Read inline: the interpreter asks at every script call.)
void ObjectBase_SetScriptObjectMode(bool on);
extern bool g_ObjectBaseScriptObjectMode;
inline bool ObjectBase_ScriptObjectMode() {
    return g_ObjectBaseScriptObjectMode;
}

// The number of the running collector pass (objects stamped with it are not marked again).
void ObjectBase_SetCollectorPass(uint32_t pass);
uint32_t ObjectBase_CollectorPass();
// Marks the object behind a value of kind object or accessor, and what an iterator value's walk
// holds (through the script-object library's iterator marker, core's hook
// `scriptObjects.iteratorMarker`).
void RValue_MarkReachable(const RValue& value, uint8_t* marks, int32_t length);
using IteratorMarker = void (*)(void* iterator, uint8_t* marks, int32_t length);

// ---- property cells ----------------------------------------------------------------

// A cell from the value pool (a block of its own while MemoryManager::PoolsEnabled() is false):
// kind `kind`, flags 0, payload 0.
RValue* ValuePool_Alloc(uint32_t kind);
// Returns a cell to the pool (its value must be released); cells from elsewhere are ignored.
void ValuePool_Free(RValue* cell);
struct ValuePoolStats {
    int32_t pages;
    int64_t inUse;
    int64_t free;
};
ValuePoolStats ValuePool_Stats();
constexpr size_t VALUE_POOL_PAGE_BYTES = 1048592;

// ---- registry ------------------------------------------------------------------------

// Enters the object (sets its registry index); -1 when no entry can be made.
int32_t ObjectRegistry_Add(ZOObjectBase* object);
// Clears the object's entry (its registry index becomes -1).
void ObjectRegistry_Remove(ZOObjectBase* object);
// The object at an index, or null (checked).
ZOObjectBase* ObjectRegistry_Get(int32_t index);
int32_t ObjectRegistry_Count();
int32_t ObjectRegistry_Capacity();
