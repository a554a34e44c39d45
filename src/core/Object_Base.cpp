// The object base: slots, slot maps of property cells, named properties, the free pool of
// objects, the value pool of cells and the object registry.
#include "core/Object_Base.h"

#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Variable_Global.h"
#include "core/Variable_Names.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

bool g_ObjectBaseScriptObjectMode = false;

namespace {
uint32_t s_collectorPass = 0;
ZOObjectBase* s_objectPool = nullptr;
int32_t s_objectPoolCount = 0;

// Releases a cell's value and hands the cell back to the pool.
void FreeCell(RValue* cell) {
    RValue_Free(*cell);
    ValuePool_Free(cell);
}

void FreeSlotMap(SlotMap*& map) {
    if (map == nullptr) return;
    map->ForEach([](int32_t, RValue*& cell) { FreeCell(cell); });
    delete map;
    map = nullptr;
}

void FreeSlotValues(RValue* slots, int32_t count) {
    for (int32_t i = 0; i < count; ++i) RValue_Free(slots[i]);
}

void SetSlotKinds(RValue* slots, int32_t from, int32_t to, uint32_t kind) {
    for (int32_t i = from; i < to; ++i) {
        slots[i].i64 = 0;
        slots[i].flags = 0;
        slots[i].kind = kind;
    }
}
} // namespace

void ObjectBase_SetScriptObjectMode(bool on) {
    g_ObjectBaseScriptObjectMode = on;
}
void ObjectBase_SetCollectorPass(uint32_t pass) {
    s_collectorPass = pass;
}
uint32_t ObjectBase_CollectorPass() {
    return s_collectorPass;
}

// ---- the object ---------------------------------------------------------------------

ZOObjectBase::ZOObjectBase(int32_t slotCount, uint32_t defaultSlotKind)
    : m_slots(nullptr), m_poolNext(nullptr), m_libraryPointer(nullptr), m_prototype(nullptr),
      m_slotCount(slotCount > 0 ? slotCount : 0), m_flags(OBJECT_FLAG_EXTENSIBLE),
      m_slotCapacity(slotCount > 0 ? slotCount : 0),
      m_variables(g_ObjectBaseScriptObjectMode ? new (std::nothrow) CVariableList() : nullptr), m_libraryWord(0),
      m_collectorStamp(0), m_className(nullptr), m_registryIndex(-1), m_objectKind(OBJECT_KIND_PLAIN),
      m_libraryHook(nullptr), m_defaultSlotKind(defaultSlotKind), m_librarySlotWord(0), m_slotMap(nullptr) {}

ZOObjectBase::~ZOObjectBase() {
    if (m_registryIndex >= 0) ObjectRegistry_Remove(this);
    FreeSlotMap(m_slotMap);
    ClearSlotCache();
    if (m_slots != nullptr) FreeSlotValues(m_slots, m_slotCapacity);
    MEM_FREE(m_slots);
    m_slots = nullptr;
    delete m_variables;
    m_variables = nullptr;
    m_slotCount = 0;
    m_prototype = nullptr;
}

RValue* ZOObjectBase::MapSlotRef(int32_t n) {
    // The inline lookup tried the slot's own way; a slot whose way another slot holds may sit in
    // any way (placed below), so the ways are searched before the map.
    for (uint32_t way = 0; way < kSlotCacheWays; ++way) {
        if (m_slotCacheKey[way] == n) return m_slotCacheCell[way];
    }
    if (m_slotMap == nullptr) {
        m_slotMap = new (std::nothrow) SlotMap(8);
        if (m_slotMap == nullptr) return nullptr;
        m_librarySlotWord = 0;
    }
    RValue* cell;
    if (RValue** found = m_slotMap->Find(n)) {
        cell = *found;
    } else {
        cell = ValuePool_Alloc(m_defaultSlotKind);
        if (cell == nullptr) return nullptr;
        m_slotMap->Insert(n, cell);
    }
    // The slot's own way, else a free one (so that two slots of one way, as an object's variables
    // numbered more than the ways apart, both stay), else the own way again.
    uint32_t way = static_cast<uint32_t>(n) & (kSlotCacheWays - 1);
    if (m_slotCacheKey[way] != -1) {
        for (uint32_t free = 0; free < kSlotCacheWays; ++free) {
            if (m_slotCacheKey[free] == -1) {
                way = free;
                break;
            }
        }
    }
    m_slotCacheKey[way] = n;
    m_slotCacheCell[way] = cell;
    return cell;
}

void ZOObjectBase::ClearSlotCache() {
    for (uint32_t way = 0; way < kSlotCacheWays; ++way) {
        m_slotCacheKey[way] = -1;
        m_slotCacheCell[way] = nullptr;
    }
}

CVariableList* ZOObjectBase::EnsureVariables() {
    if (m_variables == nullptr) m_variables = new (std::nothrow) CVariableList();
    return m_variables;
}

RValue* ZOObjectBase::PeekSlotRef(int32_t n) const {
    if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(m_slotCount)) return nullptr;
    if (m_slots != nullptr) return &m_slots[n];
    const uint32_t way = static_cast<uint32_t>(n) & (kSlotCacheWays - 1);
    if (m_slotCacheKey[way] == n) return m_slotCacheCell[way];
    if (m_slotMap == nullptr) return nullptr;
    RValue** found = m_slotMap->Find(n);
    return found != nullptr ? *found : nullptr;
}

RValue* ZOObjectBase::FindNamedSlot(const char* name) {
    int32_t slot = Variable_FindSlot(this, name);
    if (slot >= 0 && slot < m_slotCount) return GetSlotRef(slot);
    CVariableList* list = EnsureVariables();
    if (list == nullptr) return nullptr;
    CVariableListNode* node = list->Find(name);
    if (node == nullptr) {
        node = CVariableList_NewNamedNode(name);
        if (node == nullptr) return nullptr;
        list->Add(node);
    }
    return &node->value;
}

template <typename Store>
void ZOObjectBase::SetNamedProperty(const char* name, uint32_t flags, Store&& store) {
    if (!IsExtensible()) return;
    RValue* cell = FindNamedSlot(name);
    if (cell == nullptr) return;
    store(*cell);
    cell->flags = flags;
}

void ZOObjectBase::AddObjectProperty(const char* name, ZOObjectBase* object, uint32_t flags) {
    SetNamedProperty(name, flags, [object](RValue& cell) {
        RValue_Free(cell);
        cell = make_object_value(VALUE_OBJECT, object);
    });
}

void ZOObjectBase::AddBoolProperty(const char* name, bool b, uint32_t flags) {
    SetNamedProperty(name, flags, [b](RValue& cell) {
        RValue_Free(cell);
        cell = make_bool(b);
    });
}

void ZOObjectBase::AddIntProperty(const char* name, int32_t i, uint32_t flags) {
    SetNamedProperty(name, flags, [i](RValue& cell) {
        RValue_Free(cell);
        cell = make_real(static_cast<double>(i));
    });
}

void ZOObjectBase::AddRealProperty(const char* name, double d, uint32_t flags) {
    SetNamedProperty(name, flags, [d](RValue& cell) {
        RValue_Free(cell);
        cell = make_real(d);
    });
}

void ZOObjectBase::AddStringProperty(const char* name, const char* text, uint32_t flags) {
    SetNamedProperty(name, flags, [text](RValue& cell) { RValue_SetString(cell, text); });
}

void ZOObjectBase::AddPointerProperty(const char* name, void* p, uint32_t flags) {
    SetNamedProperty(name, flags, [p](RValue& cell) {
        RValue_Free(cell);
        cell = make_ptr(p);
    });
}

void ZOObjectBase::AddValueProperty(const char* name, const RValue& value, uint32_t flags) {
    SetNamedProperty(name, flags, [&value](RValue& cell) { RValue_Assign(cell, value); });
}

void RValue_MarkReachable(const RValue& value, uint8_t* marks, int32_t length) {
    uint32_t kind = RValue_Kind(value);
    if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value.ptr != nullptr)
        static_cast<ZOObjectBase*>(value.ptr)->MarkReachable(marks, length);
    else if (kind == VALUE_ITERATOR && value.ptr != nullptr && Core_Hooks().scriptObjects.iteratorMarker != nullptr)
        Core_Hooks().scriptObjects.iteratorMarker(value.ptr, marks, length);
}

void ZOObjectBase::MarkReachable(uint8_t* marks, int32_t length) {
    if (m_collectorStamp >= s_collectorPass) return;
    m_collectorStamp = s_collectorPass;
    if (m_registryIndex >= 0 && m_registryIndex < length) marks[m_registryIndex] = 1;
    if (m_prototype != nullptr) m_prototype->MarkReachable(marks, length);
    if (m_slotMap != nullptr)
        m_slotMap->ForEach([&](int32_t, RValue*& cell) { RValue_MarkReachable(*cell, marks, length); });
    if (m_variables != nullptr) {
        for (CVariableListNode* node = m_variables->Head(); node != nullptr; node = node->listNext) {
            RValue_MarkReachable(node->key, marks, length);
            RValue_MarkReachable(node->value, marks, length);
        }
    }
    if (m_slots != nullptr)
        for (int32_t i = 0; i < m_slotCount; ++i) RValue_MarkReachable(m_slots[i], marks, length);
}

void ZOObjectBase::ReleaseSlots(bool keepArray) {
    if (m_slots != nullptr) {
        FreeSlotValues(m_slots, m_slotCapacity);
        if (!keepArray) {
            MEM_FREE(m_slots);
            m_slots = nullptr;
            m_slotCapacity = 0;
        }
    }
    FreeSlotMap(m_slotMap);
    ClearSlotCache();
}

// ---- creation, release and the free pool ------------------------------------------------

ZOObjectBase* ZOObjectBase_Create(int32_t slotCount, uint32_t defaultSlotKind, bool withArray) {
    if (slotCount < 0) slotCount = 0;
    ZOObjectBase* object = s_objectPool;
    if (object != nullptr) {
        s_objectPool = object->m_poolNext;
        object->m_poolNext = nullptr;
        --s_objectPoolCount;
        object->m_slotCount = slotCount;
        object->m_defaultSlotKind = defaultSlotKind;
        object->m_objectKind = OBJECT_KIND_PLAIN;
        object->m_flags = OBJECT_FLAG_EXTENSIBLE;
        // A stamp of an earlier life would make the collector take the object as visited.
        object->m_collectorStamp = 0;
        if (object->m_slots != nullptr && !withArray) {
            // Without an array the slot map (and the variable list) serve: the kept array goes.
            MEM_FREE(object->m_slots);
            object->m_slots = nullptr;
        }
        if (object->m_slots == nullptr) {
            object->m_slotCapacity = slotCount;
        } else if (object->m_slotCapacity < slotCount) {
            auto* grown = static_cast<RValue*>(MEM_REALLOC(object->m_slots, sizeof(RValue) * size_t(slotCount)));
            if (grown != nullptr) {
                object->m_slots = grown;
                object->m_slotCapacity = slotCount;
            } else {
                object->m_slotCount = object->m_slotCapacity;
            }
        }
        // Released slots hold nothing; they take the requested kind (unused capacity included).
        if (object->m_slots != nullptr) SetSlotKinds(object->m_slots, 0, object->m_slotCapacity, defaultSlotKind);
        // As a new object: a variable list in script-object mode only. A list kept from an earlier
        // life (made in the mode, or on demand) would answer reads of unset variables as a new
        // object does not.
        if (g_ObjectBaseScriptObjectMode) {
            object->EnsureVariables();
        } else {
            delete object->m_variables;
            object->m_variables = nullptr;
        }
    } else {
        object = new (std::nothrow) ZOObjectBase(slotCount, defaultSlotKind);
        if (object == nullptr) return nullptr;
    }
    if (withArray && object->m_slots == nullptr && slotCount > 0) {
        object->m_slots = static_cast<RValue*>(MEM_ALLOC_CLEAR(sizeof(RValue) * size_t(slotCount)));
        if (object->m_slots != nullptr) {
            object->m_slotCapacity = slotCount;
            SetSlotKinds(object->m_slots, 0, slotCount, defaultSlotKind);
        }
    }
    ObjectRegistry_Add(object);
    return object;
}

void ZOObjectBase_Release(ZOObjectBase* object) {
    if (object == nullptr) return;
    ObjectRegistry_Remove(object);
    object->ReleaseSlots(true);
    object->m_slotCount = 0;
    if (object->m_variables != nullptr && object->m_variables->Count() > 0) object->m_variables->Clear();
    object->m_prototype = nullptr;
    object->m_libraryPointer = nullptr;
    object->m_poolNext = s_objectPool;
    s_objectPool = object;
    ++s_objectPoolCount;
}

void ZOObjectBase_FreePool() {
    while (s_objectPool != nullptr) {
        ZOObjectBase* next = s_objectPool->m_poolNext;
        delete s_objectPool;
        s_objectPool = next;
    }
    s_objectPoolCount = 0;
}

int32_t ZOObjectBase_PoolCount() {
    return s_objectPoolCount;
}

// ---- value pool ---------------------------------------------------------------------------
//
// Pages of VALUE_POOL_PAGE_BYTES from the memory manager, filled with 0x78; a page starts with
// the link to the previous page, and its cells run from the first 16-byte boundary after the
// link to the end of the page. Free cells are chained through their first word. While the
// memory manager's pools are off (the sanitizer build) every cell is a block of its own.

namespace {
struct ValuePool {
    uint8_t* pages = nullptr; // newest page; its first word links to the previous one
    RValue* freeCells = nullptr;
    int32_t pageCount = 0;
    int64_t inUse = 0;
    int64_t free = 0;
};
ValuePool s_valuePool;

RValue* FirstCell(uint8_t* page) {
    auto start = reinterpret_cast<uintptr_t>(page) + sizeof(void*);
    start = (start + 15) & ~uintptr_t(15);
    return reinterpret_cast<RValue*>(start);
}
RValue* EndCell(uint8_t* page) {
    auto end = reinterpret_cast<uintptr_t>(page) + VALUE_POOL_PAGE_BYTES;
    RValue* first = FirstCell(page);
    size_t cells = (end - reinterpret_cast<uintptr_t>(first)) / sizeof(RValue);
    return first + cells;
}
RValue*& NextFree(RValue* cell) {
    return *reinterpret_cast<RValue**>(cell);
}

bool AddPage() {
    auto* page = static_cast<uint8_t*>(MEM_ALLOC(VALUE_POOL_PAGE_BYTES));
    if (page == nullptr) return false;
    std::memset(page, 0x78, VALUE_POOL_PAGE_BYTES);
    std::memcpy(page, &s_valuePool.pages, sizeof(void*));
    s_valuePool.pages = page;
    ++s_valuePool.pageCount;
    // Pushed in address order, so the page's last cell is handed out first.
    for (RValue* cell = FirstCell(page); cell != EndCell(page); ++cell) {
        NextFree(cell) = s_valuePool.freeCells;
        s_valuePool.freeCells = cell;
        ++s_valuePool.free;
    }
    return true;
}

// Cells made one by one while the memory manager's pools are off (the sanitizer build), so that
// a cell this pool did not make is still told apart.
std::unordered_set<const RValue*>* s_directCells = nullptr;

bool InsidePool(const RValue* cell) {
    for (uint8_t* page = s_valuePool.pages; page != nullptr;) {
        if (cell >= FirstCell(page) && cell < EndCell(page)) return true;
        uint8_t* previous;
        std::memcpy(&previous, page, sizeof(void*));
        page = previous;
    }
    return false;
}
} // namespace

RValue* ValuePool_Alloc(uint32_t kind) {
    RValue* cell;
    if (!MemoryManager::PoolsEnabled()) {
        cell = static_cast<RValue*>(MEM_ALLOC(sizeof(RValue)));
        if (cell == nullptr) return nullptr;
        if (s_directCells == nullptr) s_directCells = new std::unordered_set<const RValue*>();
        s_directCells->insert(cell);
    } else {
        if (s_valuePool.freeCells == nullptr && !AddPage()) return nullptr;
        cell = s_valuePool.freeCells;
        s_valuePool.freeCells = NextFree(cell);
        --s_valuePool.free;
    }
    ++s_valuePool.inUse;
    cell->i64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    return cell;
}

void ValuePool_Free(RValue* cell) {
    if (cell == nullptr) return;
    if (s_directCells != nullptr && s_directCells->erase(cell) != 0) {
        MEM_FREE(cell);
        --s_valuePool.inUse;
        return;
    }
    if (!InsidePool(cell)) return;
    NextFree(cell) = s_valuePool.freeCells;
    s_valuePool.freeCells = cell;
    --s_valuePool.inUse;
    ++s_valuePool.free;
}

ValuePoolStats ValuePool_Stats() {
    return {s_valuePool.pageCount, s_valuePool.inUse, s_valuePool.free};
}

// ---- registry -------------------------------------------------------------------------------

namespace {
struct Registry {
    ZOObjectBase** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t hint = 0;
    // Which entries are taken (one bit per entry) and which 64-entry words of those bits are
    // wholly taken (one bit per word), so that the search for a null entry skips full runs of the
    // registry instead of reading every entry: with many live objects and a hint inside them, a
    // plain scan made each new object cost the whole registry.
    std::vector<uint64_t> taken;
    std::vector<uint64_t> fullWords;
};
Registry s_registry;
constexpr int32_t kRegistryStartCapacity = 128;

void Registry_Mark(int32_t i, bool taken) {
    const size_t word = size_t(i) >> 6;
    const uint64_t bit = uint64_t{1} << (i & 63);
    if (taken)
        s_registry.taken[word] |= bit;
    else
        s_registry.taken[word] &= ~bit;
    const uint64_t fullBit = uint64_t{1} << (word & 63);
    if (s_registry.taken[word] == ~uint64_t{0})
        s_registry.fullWords[word >> 6] |= fullBit;
    else
        s_registry.fullWords[word >> 6] &= ~fullBit;
}

// The first null entry at index `from` or after it, below `end`; -1 when none.
int32_t Registry_FirstFree(int32_t from, int32_t end) {
    if (from >= end) return -1;
    size_t word = size_t(from) >> 6;
    // Entries below `from` in its word count as taken.
    uint64_t free = ~s_registry.taken[word] & (~uint64_t{0} << (from & 63));
    while (free == 0) {
        ++word;
        // Skip the wholly taken words through their summary bits.
        size_t summary = word >> 6;
        uint64_t open =
            summary < s_registry.fullWords.size() ? ~s_registry.fullWords[summary] & (~uint64_t{0} << (word & 63)) : 0;
        while (open == 0) {
            if (++summary >= s_registry.fullWords.size()) return -1;
            open = ~s_registry.fullWords[summary];
        }
        word = (summary << 6) + size_t(std::countr_zero(open));
        if (word >= s_registry.taken.size()) return -1;
        free = ~s_registry.taken[word];
    }
    const int64_t index = int64_t(word << 6) + std::countr_zero(free);
    return index < end ? int32_t(index) : -1;
}

bool GrowRegistry() {
    int32_t capacity = s_registry.capacity == 0 ? kRegistryStartCapacity : s_registry.capacity * 3 / 2;
    auto* items = static_cast<ZOObjectBase**>(MEM_REALLOC(s_registry.items, sizeof(ZOObjectBase*) * size_t(capacity)));
    if (items == nullptr) return false;
    std::memset(static_cast<void*>(items + s_registry.capacity), 0,
                sizeof(ZOObjectBase*) * size_t(capacity - s_registry.capacity));
    s_registry.items = items;
    s_registry.capacity = capacity;
    const size_t words = (size_t(capacity) + 63) >> 6;
    s_registry.taken.resize(words, 0);
    s_registry.fullWords.resize((words + 63) >> 6, 0);
    return true;
}
} // namespace

int32_t ObjectRegistry_Add(ZOObjectBase* object) {
    if (object == nullptr) return -1;
    if (object->m_registryIndex >= 0) return object->m_registryIndex;
    if (s_registry.count >= s_registry.capacity && !GrowRegistry()) return -1;
    int32_t capacity = s_registry.capacity;
    int32_t start = s_registry.hint < capacity ? s_registry.hint : 0;
    // The first null entry from the hint on, wrapping to the start once.
    int32_t i = Registry_FirstFree(start, capacity);
    if (i < 0) i = Registry_FirstFree(0, start);
    if (i < 0 || s_registry.items[i] != nullptr) {
        assert(false && "registry count and entries disagree");
        return -1;
    }
    s_registry.items[i] = object;
    Registry_Mark(i, true);
    s_registry.hint = i;
    ++s_registry.count;
    object->m_registryIndex = i;
    return i;
}

void ObjectRegistry_Remove(ZOObjectBase* object) {
    if (object == nullptr) return;
    int32_t i = object->m_registryIndex;
    object->m_registryIndex = -1;
    if (i < 0 || i >= s_registry.capacity || s_registry.items[i] != object) return;
    s_registry.items[i] = nullptr;
    Registry_Mark(i, false);
    --s_registry.count;
    s_registry.hint = i;
}

ZOObjectBase* ObjectRegistry_Get(int32_t index) {
    if (index < 0 || index >= s_registry.capacity) return nullptr;
    return s_registry.items[index];
}

int32_t ObjectRegistry_Count() {
    return s_registry.count;
}
int32_t ObjectRegistry_Capacity() {
    return s_registry.capacity;
}

ZOObjectBase* RValue_NewObject(RValue& value) {
    ZOObjectBase* object = ZOObjectBase_Create(Variable_InstanceNameCount(), VALUE_UNSET, false);
    RValue_Free(value);
    value = make_object_value(VALUE_OBJECT, object);
    return object;
}
