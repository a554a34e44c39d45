// What the debugger's replies are made of: values, variable lists, data-structure entries (read
// and set), an instance's built-in variables, the summaries of the game and the state at a break,
// and the handles that stand for arrays, objects and code in them.
//
// Value: {u32 kind word (data-structure marks kept), then by kind: f64 for numbers and bools, a
// text for strings, a u64 handle for arrays, pointers and objects, s32 for int32, u64 for int64,
// nothing for the others}. A counted list is a u32 placeholder, the entries, then the count
// written into the placeholder.
#pragma once

#include "core/Value_RValue.h"
#include "devtools/Debug_Wire.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CInstance;
class ZOObjectBase;
struct VMFrame;

// ---- handles ------------------------------------------------------------------------------------

// A code address: bits 32-62 the code entry's index + 1, bits 0-31 a byte offset in its
// instruction words. 0 names nothing.
uint64_t Debug_CodeHandle(int32_t codeIndex, uint32_t offset);
// The instruction bytes a code handle names: the entry's index and the offset, when the offset
// starts an instruction of a code entry with bytecode; false otherwise.
bool Debug_CodeHandleTarget(uint64_t handle, int32_t* codeIndex, uint32_t* offset);
// The address of the game's string table in the structure packet.
constexpr uint64_t DEBUG_STRING_TABLE_HANDLE = 1ull << 62;

// Arrays, pointers and objects the replies name, per connection. An array handle keeps a
// reference to its block while the table holds it; an object is checked against the object
// registry when its handle comes back. The table keeps the most recent DEBUG_HANDLE_CAPACITY
// entries; an older handle, like any unknown number, names nothing.
constexpr uint32_t DEBUG_HANDLE_CAPACITY = 8192;
class DebugHandles {
public:
    DebugHandles() = default;
    ~DebugHandles() { Clear(); }
    DebugHandles(const DebugHandles&) = delete;
    DebugHandles& operator=(const DebugHandles&) = delete;

    uint64_t ForValue(const RValue& value);
    // The array block of a handle, or null.
    RefArray* Array(uint64_t handle) const;
    // The object of a handle (still registered), or null.
    ZOObjectBase* Object(uint64_t handle) const;
    void Clear();
    uint32_t Count() const { return m_count; }

private:
    enum class Kind : uint8_t { None, Array, Object, Pointer };
    struct Entry {
        uint64_t serial = 0;
        Kind kind = Kind::None;
        void* pointer = nullptr;
        int32_t registryIndex = -1;
        RValue held{}; // arrays: a reference to the block
    };
    const Entry* Find(uint64_t handle) const;
    uint64_t Add(Kind kind, void* pointer, const RValue& value);

    std::vector<Entry> m_entries;
    std::unordered_map<void*, uint64_t> m_serialOf;
    uint64_t m_nextSerial = 1;
    uint32_t m_count = 0;
};
// The table of the current connection.
DebugHandles& Debug_Handles();

// ---- values and lists ---------------------------------------------------------------------------

void Debug_WriteValue(DebugWriter& w, const RValue& value);
// {u32 total, u32 n}: n = total - first (at most 50) for a first of 0 or more, else all when
// there are at most 50 and none when more; n (may be negative) is returned.
int32_t Debug_WriteRange(DebugWriter& w, int32_t total, int32_t first);
// The set slots of an object as {s32 base + slot, value}, counted; empty when not requested.
void Debug_WriteSlotVariables(DebugWriter& w, ZOObjectBase* object, bool requested, int32_t base);
void Debug_WriteGlobalVariables(DebugWriter& w, bool requested);
void Debug_WriteInstanceBuiltins(DebugWriter& w, CInstance* instance);
// The named variables of an object (a script object, or an instance of script-object mode), as
// a counted list of {text name, value}: every name the object's property walk gives (its
// variable slots by the game's instance-variable names, its elements by index, its named
// properties, internal names included; no prototype), with the value the object's own property
// of that name reads (undefined when it has none). A getter runs apart from the game (see
// DebugCodeRun); one that fails answers the string "Unable to evaluate". The list stops early
// once the reply holds more than `replyCap` bytes. Empty when not requested or without an
// object.
void Debug_WriteInstanceVariables(DebugWriter& w, ZOObjectBase* object, bool requested, size_t replyCap);

// ---- data structures ----------------------------------------------------------------------------

// Kinds of the data-structure commands.
enum DebugDsKind : uint32_t {
    DEBUG_DS_LIST = 0,
    DEBUG_DS_MAP = 1,
    DEBUG_DS_STACK = 2,
    DEBUG_DS_QUEUE = 3,
    DEBUG_DS_PRIORITY = 4,
    DEBUG_DS_GRID = 5,
};
// The entries of a structure from `first` (a grid's column; negative: all); u32 0xFFFFFFFF for
// a missing structure; nothing for another kind.
void Debug_WriteDataStructure(DebugWriter& w, uint32_t kind, int32_t id, int32_t first);
// Writes one entry; false when the structure is missing or the entry outside it.
bool Debug_SetDataStructureEntry(uint32_t kind, int32_t id, int32_t index, int32_t second, const RValue& value);

// ---- summaries ----------------------------------------------------------------------------------

// Flag bits of the state command and of the break state.
enum DebugStateFlags : int32_t {
    DEBUG_STATE_INSTANCES = 1,
    DEBUG_STATE_RENDER = 2,
    DEBUG_STATE_TEXTURES = 4,
    DEBUG_STATE_GLOBALS = 8,
    DEBUG_STATE_LOCALS = 16,
    DEBUG_STATE_SELF = 32,
    DEBUG_STATE_CALL_STACK = 64,
};
void Debug_WriteGlobals(DebugWriter& w, int32_t flags);
void Debug_WriteBreakState(DebugWriter& w, int32_t flags);
void Debug_WriteCallStack(DebugWriter& w, const VMFrame* frame, bool requested);
