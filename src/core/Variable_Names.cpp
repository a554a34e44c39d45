// The game-variable name tables.
#include "core/Variable_Names.h"

#include "core/Array_Class.h"
#include "core/Byte_Reader.h"
#include "core/Hash_Map.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Static_Defaults.h"
#include "core/String_Support.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr const char* kUnknownVariable = "<unknown variable>";
// Far beyond any game's variable count; slots above it are refused rather than allocated.
constexpr int32_t kMaxSlot = 1 << 20;

// An array of name copies that frees its names.
class NameArray {
public:
    // Each stored entry is a heap copy owned by this array; Clear, Set and the destructor are what
    // free it.
    NameArray() : m_names(8) {}
    ~NameArray() { Clear(); }
    // Copying is off because two arrays holding the same pointers would each free them.
    NameArray(const NameArray&) = delete;
    NameArray& operator=(const NameArray&) = delete;

    void Clear() {
        for (int32_t i = 0; i < m_names.Capacity(); ++i) MEM_FREE(m_names.GetItem(i));
        m_names.SetLength(0);
    }
    // Only grows: a request that fits the present capacity changes nothing, so the used length can
    // stay below n and Length() need not equal the count asked for.
    void Size(int32_t n) {
        if (n > m_names.Capacity()) m_names.SetLength(n);
    }
    // Replaces the name at i with a copy; returns the stored copy (null on failure).
    char* Set(int32_t i, const char* name) {
        // The copy is made before the old entry is freed, so `name` may point at the very text
        // being replaced.
        char* copy = String_Duplicate(name);
        MEM_FREE(m_names.GetItem(i));
        m_names.SetItem(i, copy);
        return m_names.GetItem(i);
    }
    // Stores a copy in the first free entry below the used length, else appends; the index.
    int32_t Add(const char* name) { return m_names.Add(String_Duplicate(name)); }
    // Gives null both for an index outside the used length and for an unnamed entry, so callers
    // need a single test.
    const char* Get(int32_t i) const { return i >= 0 && i < m_names.Length() ? m_names.GetItem(i) : nullptr; }
    int32_t Length() const { return m_names.Length(); }
    // Linear, case-sensitive search; the first match wins when a name occurs twice. Null entries
    // are gaps left by unnamed slots and are skipped.
    int32_t IndexOf(const char* name) const {
        if (name == nullptr) return -1;
        for (int32_t i = 0; i < m_names.Length(); ++i) {
            const char* entry = m_names.GetItem(i);
            if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
        }
        return -1;
    }

private:
    cARRAY_CLASS_NO_DELETE<char> m_names;
};

// The locals of one code entry, owning its code name, the pointer array and each name in it.
// `count` says how many names have been read so far, which is also how many the destructor frees.
struct LocalsEntry {
    char* codeName = nullptr;
    int32_t count = 0;
    char** names = nullptr;
    LocalsEntry() = default;
    ~LocalsEntry() {
        for (int32_t i = 0; i < count; ++i) MEM_FREE(names[i]);
        MEM_FREE(names);
        MEM_FREE(codeName);
    }
    LocalsEntry(const LocalsEntry&) = delete;
    LocalsEntry& operator=(const LocalsEntry&) = delete;
};

struct NameTables {
    NameArray globals;
    NameArray instances;
    NameArray legacy;
    cARRAY_CLASS<LocalsEntry> locals;
    CNameHashMap* instanceMap = nullptr;
    // This body runs before the members are destroyed, so the map goes while the name copies it
    // uses as keys still exist.
    ~NameTables() { delete instanceMap; }
};
// The priority fixes when the tables are built relative to static objects in other source files,
// an order plain C++ leaves open.
[[gnu::init_priority(static_order::kVariables)]] NameTables s_tables;

// Chooses which tables Variable_GetName and Variable_FindSavedName consult; loading and the direct
// finds ignore it.
bool s_useGameFileTables = true;
const char* (*s_runningCodeName)() = nullptr;

// Creates the map on first use, so an instance slot can be named even before Variable_Init or
// after Variable_Shutdown.
CNameHashMap& InstanceMap() {
    if (s_tables.instanceMap == nullptr) s_tables.instanceMap = new CNameHashMap(128);
    return *s_tables.instanceMap;
}

// Keeps the instance table and the name map in step; instance names must be stored through here,
// or Variable_Instance_Find will miss them.
void SetInstanceName(int32_t slot, const char* name) {
    if (const char* old = s_tables.instances.Get(slot)) {
        // The map holds the table's copy as its key: drop the entry before the copy goes.
        int32_t found = InstanceMap().FindIndex(old);
        // Two slots can carry the same name while the map entry points at the other one; the entry
        // is removed only if it belongs to this slot.
        if (found >= 0 && InstanceMap().EntryAt(found).value == slot) InstanceMap().RemoveAt(found);
    }
    char* copy = s_tables.instances.Set(slot, name);
    // The key is the table's own copy, not the caller's string, which may not live as long. A
    // failed copy leaves the slot out of the map.
    if (copy != nullptr) InstanceMap().Insert(copy, slot);
}

// Linear search by code name; the earliest loaded table wins if two share a name. Null means there
// is no such table or no code name was given.
const LocalsEntry* FindLocals(const char* codeName) {
    if (codeName == nullptr) return nullptr;
    for (int32_t i = 0; i < s_tables.locals.Length(); ++i) {
        const LocalsEntry* entry = s_tables.locals.GetItem(i);
        if (entry != nullptr && entry->codeName != nullptr && std::strcmp(entry->codeName, codeName) == 0) return entry;
    }
    return nullptr;
}

// A copy of the zero-terminated name at `offset` (0: no name, out stays null); false when the
// name does not end within the file.
bool CopyName(const ByteReader& file, uint32_t offset, char*& out) {
    const char* name = nullptr;
    out = nullptr;
    if (!file.Text(offset, &name)) return false;
    // No name is a valid result, so this counts as success with `out` still null.
    if (name == nullptr) return true;
    out = String_Duplicate(name);
    // A failed allocation is reported as false as well, not just a damaged offset.
    return out != nullptr;
}
} // namespace

void Variable_SetUseGameFileTables(bool on) {
    s_useGameFileTables = on;
}
bool Variable_UseGameFileTables() {
    return s_useGameFileTables;
}

void Variable_Names_Clear() {
    // The map goes first: its keys are the copies that clearing the instance names frees.
    if (s_tables.instanceMap != nullptr) s_tables.instanceMap->Clear();
    s_tables.globals.Clear();
    s_tables.instances.Clear();
    s_tables.legacy.Clear();
    s_tables.locals.SetLength(0);
}

void Variable_Init(int32_t globalCount, int32_t instanceCount) {
    Variable_Names_Clear();
    // The clear above has already emptied the tables, so replacing the map cannot strand keys.
    delete s_tables.instanceMap;
    s_tables.instanceMap = new (std::nothrow) CNameHashMap(128);
    // Counts that are zero, negative or above kMaxSlot are ignored rather than treated as errors;
    // naming a slot later does not depend on this sizing.
    if (globalCount > 0 && globalCount <= kMaxSlot) s_tables.globals.Size(globalCount);
    if (instanceCount > 0 && instanceCount <= kMaxSlot) s_tables.instances.Size(instanceCount);
}

void Variable_Shutdown() {
    // The names of the game just run go: the next game file brings its own.
    Variable_Names_Clear();
    delete s_tables.instanceMap;
    s_tables.instanceMap = nullptr;
}

int32_t Variable_SetName(const char* name, int32_t scope, int32_t slot) {
    // Built-in names are looked up, not stored, so the slot is ignored here.
    if (scope == SCOPE_BUILTIN) return Variable_BuiltIn_Find(name);
    if (slot < 0 || slot >= kMaxSlot) return -1;
    if (scope == SCOPE_GLOBAL)
        s_tables.globals.Set(slot, name);
    else if (scope == SCOPE_SELF)
        SetInstanceName(slot, name);
    // For example, global slot 3 gives 100003. Scopes other than global and self reach this line
    // with nothing stored.
    return slot + VARIABLE_SLOT_BASE;
}

bool Variable_LoadLocals(const uint8_t* file, size_t fileSize, size_t tableOffset) {
    if (file == nullptr) return false;
    const ByteReader image(file, fileSize);
    // A count of entries of at least 8 bytes each: {local count, code name}, then that many
    // records {local index, local name}.
    uint32_t entries = 0;
    std::string damage;
    if (!image.Count(tableOffset, 8, &entries, &damage)) return false;
    // Skips the 32-bit entry count. The position is 64 bits wide so that adding record sizes
    // cannot wrap.
    uint64_t position = tableOffset + 4;
    for (uint32_t e = 0; e < entries; ++e) {
        uint32_t localCount = 0, codeNameOffset = 0;
        if (!image.U32(position, &localCount) || !image.U32(position + 4, &codeNameOffset)) return false;
        position += 8;
        // Checks all the records before allocating for them. The 64-bit product matters:
        // 0x20000000 locals times 8 would be 0 in 32 bits and pass the check.
        if (!image.Contains(position, 8ull * localCount)) return false;
        auto* entry = new (std::nothrow) LocalsEntry;
        if (entry == nullptr) return false;
        // At least one pointer is requested, so a null result means a failed allocation even for
        // an entry without locals. Clearing makes unread names null.
        entry->names = static_cast<char**>(MEM_ALLOC_CLEAR(sizeof(char*) * (localCount > 0 ? localCount : 1)));
        bool ok = entry->names != nullptr && CopyName(image, codeNameOffset, entry->codeName);
        for (uint32_t i = 0; ok && i < localCount; ++i) {
            uint32_t nameOffset = 0;
            // The local index in the first four bytes is not read: a name's place in the records
            // is its slot.
            ok = image.U32(position + 4, &nameOffset) && CopyName(image, nameOffset, entry->names[i]);
            position += 8;
            // Raised one name at a time, so that deleting a half-read entry frees exactly the
            // names stored so far.
            if (ok) entry->count = static_cast<int32_t>(i + 1);
        }
        if (!ok) {
            delete entry;
            return false;
        }
        // An entry joins the table only once its code name and all its locals have been read;
        // until then this function must delete it.
        s_tables.locals.Add(entry);
    }
    return true;
}

int32_t Variable_LocalCount(const char* codeName) {
    const LocalsEntry* entry = FindLocals(codeName);
    return entry != nullptr ? entry->count : -1;
}

const char* Variable_LocalName(const char* codeName, int32_t slot) {
    const LocalsEntry* entry = FindLocals(codeName);
    if (entry == nullptr || slot < 0 || slot >= entry->count) return nullptr;
    return entry->names[slot];
}

int32_t Variable_Find(const char* name) {
    // Searches the legacy list alone; names that came from game-file tables are not seen here.
    int32_t i = s_tables.legacy.IndexOf(name);
    return i >= 0 ? i + VARIABLE_SLOT_BASE : -1;
}

int32_t Variable_FindAlloc(const char* name) {
    if (name == nullptr) return -1;
    int32_t id = Variable_Find(name);
    if (id >= 0) return id;
    // Appending at the used length leaves the ids already handed out unchanged.
    int32_t i = s_tables.legacy.Length();
    return s_tables.legacy.Set(i, name) != nullptr ? i + VARIABLE_SLOT_BASE : -1;
}

int32_t Variable_FindAny(const char* name) {
    int32_t id = Variable_BuiltIn_Find(name);
    return id >= 0 ? id : Variable_FindAlloc(name);
}

int32_t Variable_Global_Find(const char* name) {
    return s_tables.globals.IndexOf(name);
}

int32_t Variable_Instance_Find(const char* name) {
    // Tests the pointer instead of calling InstanceMap(), so a mere lookup does not create the
    // map.
    if (name == nullptr || s_tables.instanceMap == nullptr) return -1;
    const int32_t* slot = s_tables.instanceMap->Find(name);
    return slot != nullptr ? *slot : -1;
}

int32_t Variable_GlobalNameCount() {
    return s_tables.globals.Length();
}
const char* Variable_GlobalName(int32_t slot) {
    return s_tables.globals.Get(slot);
}
const char* Variable_InstanceName(int32_t slot) {
    return s_tables.instances.Get(slot);
}
int32_t Variable_LocalTableCount() {
    return s_tables.locals.Length();
}
const char* Variable_LocalTableCodeName(int32_t table) {
    if (table < 0 || table >= s_tables.locals.Length()) return nullptr;
    const LocalsEntry* entry = s_tables.locals.GetItem(table);
    return entry != nullptr ? entry->codeName : nullptr;
}
int32_t Variable_InstanceNameCount() {
    return s_tables.instances.Length();
}

// Both slot lookups share this test, so finding and adding pick the same table. A null object
// falls to the instance names.
static bool UsesGlobalNames(ZOObjectBase* object) {
    return object != nullptr && object == Variable_GlobalObject() && !ObjectBase_ScriptObjectMode();
}

int32_t Variable_FindSlot(ZOObjectBase* object, const char* name) {
    return UsesGlobalNames(object) ? Variable_Global_Find(name) : Variable_Instance_Find(name);
}

int32_t Variable_FindSlotAlloc(ZOObjectBase* object, const char* name) {
    if (name == nullptr) return -1;
    int32_t slot = Variable_FindSlot(object, name);
    if (slot >= 0) return slot;
    // May fill a gap: with slots 0 and 2 named and 1 empty, the new name gets slot 1.
    if (UsesGlobalNames(object)) return s_tables.globals.Add(name);
    // Instance names are appended instead, and go through SetInstanceName so that the map learns
    // the new slot.
    slot = s_tables.instances.Length();
    SetInstanceName(slot, name);
    return slot;
}

void Variable_SetRunningCodeNameProvider(const char* (*provider)()) {
    s_runningCodeName = provider;
}

int32_t Variable_FindID(const char* name) {
    if (name == nullptr) return -1;
    // The order decides when names clash: a built-in hides an instance variable, which hides a
    // global, which hides a local of the running code.
    int32_t id = Variable_BuiltIn_Find(name);
    if (id >= 0) return id;
    int32_t slot = Variable_Instance_Find(name);
    if (slot >= 0) return slot + VARIABLE_SLOT_BASE;
    slot = Variable_Global_Find(name);
    if (slot >= 0) return slot + VARIABLE_SLOT_BASE;
    // Without a provider, or with no code running, the name stays null and FindLocals finds
    // nothing.
    const char* code = s_runningCodeName != nullptr ? s_runningCodeName() : nullptr;
    if (const LocalsEntry* entry = FindLocals(code)) {
        for (int32_t i = 0; i < entry->count; ++i)
            if (entry->names[i] != nullptr && std::strcmp(entry->names[i], name) == 0) return i + VARIABLE_SLOT_BASE;
    }
    return -1;
}

const char* Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
    // The slot form of the id is needed because the tables are indexed from 0; a negative result
    // is answered with the placeholder text.
    int32_t slot = Variable_SlotOf(id);
    if (slot < 0) return kUnknownVariable;
    const char* name = nullptr;
    if (!s_useGameFileTables) {
        name = s_tables.legacy.Get(slot);
    } else if (scope == SCOPE_GLOBAL) {
        name = s_tables.globals.Get(slot);
    } else if (scope == SCOPE_LOCAL || scope == SCOPE_STATIC) {
        // The only scopes for which `codeName` matters; locals and statics are looked up in the
        // same per-code table.
        name = Variable_LocalName(codeName, slot);
    } else if (scope == SCOPE_SELF || scope == SCOPE_STACKTOP || scope == SCOPE_ARGUMENT ||
               scope >= SCOPE_INSTANCE_ID_BASE) {
        // Instance names are shared by all instances, so a scope that is an instance id uses the
        // same table as self.
        name = s_tables.instances.Get(slot);
    }
    return name != nullptr ? name : kUnknownVariable;
}

const char* Variable_GetNameAny(const char* codeName, int32_t scope, int32_t id) {
    // Ids below the slot base belong to built-ins, so 99999 is looked up there while 100000 is
    // slot 0 of the scope's table.
    if (id < VARIABLE_SLOT_BASE) return Variable_BuiltIn_Name(id);
    return Variable_GetName(codeName, scope, id);
}

int32_t Variable_FindSavedName(const char* name) {
    if (name == nullptr) return -1;
    int32_t id = -1;
    if (s_useGameFileTables) {
        int32_t slot = Variable_Instance_Find(name);
        if (slot >= 0) id = slot + VARIABLE_SLOT_BASE;
    } else {
        id = Variable_Find(name);
    }
    // Built-ins come last here, unlike in Variable_FindID, so a game variable sharing a built-in's
    // name is the one found.
    return id >= 0 ? id : Variable_BuiltIn_Find(name);
}
